/*
 * Turns the text of an update manifest into an offer, and builds such a text. On the way to an
 * offer, the version text is parsed into a ReleaseVersion and compared with the installed one;
 * only a newer release gets its platform entry looked up, its address checked and its signature
 * text parsed. Malformed text ends in an empty optional or a failure with a message. The functions
 * share no state, and nothing is downloaded here.
 */
#include "shell/update_manifest.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <memory>

#include "shell/json.h"

namespace cobblestrand::shell {
namespace {

bool is_identifier_character(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A numeric part of a version: digits without a leading zero, within 64 bits.
std::optional<std::uint64_t> version_number(std::string_view text) {
    // A lone "0" passes but "01" does not. The digit test also keeps out the minus sign and
    // spaces, so from_chars below can fail only on overflow, as with 18446744073709551616.
    if (!all_digits(text) || (text.size() > 1 && text.front() == '0')) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Dot-separated identifiers, none empty; numeric ones of a pre-release have no leading zero.
std::optional<std::vector<std::string>> identifiers(std::string_view text, bool prerelease) {
    std::vector<std::string> parts;
    while (true) {
        // Without a further dot, find gives npos and the minimum turns that into the text's
        // length, which marks the last part. "rc.1" yields "rc" and "1"; "rc." leaves an empty
        // text for the second round and is refused as an empty part.
        const std::size_t dot = std::min(text.find('.'), text.size());
        const std::string_view part = text.substr(0, dot);
        if (part.empty() || !std::all_of(part.begin(), part.end(), is_identifier_character) ||
            (prerelease && all_digits(part) && part.size() > 1 && part.front() == '0')) {
            return std::nullopt;
        }
        parts.emplace_back(part);
        if (dot == text.size()) {
            return parts;
        }
        text.remove_prefix(dot + 1);
    }
}

// Numeric identifiers are compared as text because their length is not bound to 64 bits. "9" comes
// before "10" by length, "10" before "11" by digits. A numeric identifier comes before one with
// letters, so "1" is less than "alpha"; two with letters compare byte by byte.
std::strong_ordering compare_identifiers(const std::string& a, const std::string& b) {
    const bool a_numeric = all_digits(a);
    const bool b_numeric = all_digits(b);
    if (a_numeric && b_numeric) {
        // Without leading zeros, the longer number is the larger one.
        if (a.size() != b.size()) {
            return a.size() <=> b.size();
        }
        return a.compare(b) <=> 0;
    }
    if (a_numeric != b_numeric) {
        return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    return a.compare(b) <=> 0;
}

// The part is copied because libcurl allocates the text and it must be released with curl_free. A
// part that is absent or cannot be read comes back as an empty string, which
// download_address_allowed refuses for the host.
std::string url_part(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr) {
        return {};
    }
    std::string value(text);
    curl_free(text);
    return value;
}

// The pointer refers into `object` and is good only while that value lives unchanged. A missing
// key gives nullptr, so callers test for it before they look at the type.
const Json* member(const Json& object, std::string_view key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

}  // namespace

std::strong_ordering ReleaseVersion::operator<=>(const ReleaseVersion& other) const {
    if (const auto order =
            std::tie(major, minor, patch) <=> std::tie(other.major, other.minor, other.patch);
        order != 0) {
        return order;
    }
    // Reached with equal numbers. Equal sizes here mean that both lists are empty; otherwise the
    // side without a pre-release is the greater one: 1.2.0-rc.1 comes before 1.2.0.
    if (prerelease.empty() || other.prerelease.empty()) {
        return other.prerelease.size() == prerelease.size() ? std::strong_ordering::equal
               : prerelease.empty()                         ? std::strong_ordering::greater
                                                            : std::strong_ordering::less;
    }
    const std::size_t common = std::min(prerelease.size(), other.prerelease.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (const auto order = compare_identifiers(prerelease[i], other.prerelease[i]);
            order != 0) {
            return order;
        }
    }
    // All shared identifiers are equal, so the longer list wins: 1.2.0-rc comes before 1.2.0-rc.1.
    return prerelease.size() <=> other.prerelease.size();
}

std::optional<ReleaseVersion> parse_release_version(std::string_view text) {
    if (text.size() > kMaxVersionLength) {
        return std::nullopt;
    }
    // Build metadata is cut off before the hyphen is sought, since it may hold hyphens itself:
    // 1.2.0+a-b has no pre-release. It is checked for form and then dropped.
    const std::size_t plus = text.find('+');
    if (plus != std::string_view::npos && !identifiers(text.substr(plus + 1), false)) {
        return std::nullopt;
    }
    text = text.substr(0, plus);
    // Only the first hyphen separates; later ones belong to the pre-release, so 1.2.0-x-y has the
    // single identifier "x-y".
    const std::size_t hyphen = text.find('-');
    ReleaseVersion version;
    if (hyphen != std::string_view::npos) {
        auto prerelease = identifiers(text.substr(hyphen + 1), true);
        if (!prerelease) {
            return std::nullopt;
        }
        version.prerelease = std::move(*prerelease);
    }
    text = text.substr(0, hyphen);
    std::uint64_t* numbers[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t dot = i < 2 ? text.find('.') : text.size();
        if (dot == std::string_view::npos) {
            return std::nullopt;
        }
        const auto number = version_number(text.substr(0, dot));
        if (!number) {
            return std::nullopt;
        }
        *numbers[i] = *number;
        // After the third number, dot + 1 lies one past the end; removing more than the view holds
        // would be undefined.
        text.remove_prefix(std::min(dot + 1, text.size()));
    }
    return version;
}

// Chosen by the compiler's target, not by the running machine: a 32-bit x86 build calls itself
// linux-i686 on a 64-bit processor too.
std::string_view this_platform() {
#if defined(__x86_64__)
    return "linux-x86_64";
#elif defined(__aarch64__)
    return "linux-aarch64";
#elif defined(__i386__)
    return "linux-i686";
#elif defined(__arm__)
    return "linux-armv7";
#else
    return "linux-unknown";
#endif
}

std::string trusted_comment_for(std::string_view version, std::string_view platform) {
    std::string comment = "cobblestrand ";
    comment.append(version).append(" ").append(platform);
    return comment;
}

bool download_address_allowed(std::string_view url, PlainHttp plain_http) {
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
    if (!parsed ||
        curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) {
        return false;
    }
    const std::string scheme = url_part(parsed.get(), CURLUPART_SCHEME);
    const std::string host = url_part(parsed.get(), CURLUPART_HOST);
    if (host.empty()) {
        return false;
    }
    const bool plain_on_loopback = scheme == "http" && host == "127.0.0.1";
    return scheme == "https" || (plain_on_loopback && plain_http == PlainHttp::on_loopback);
}

Result<std::optional<UpdateOffer>, std::string> offer_from_manifest(std::string_view manifest,
                                                                    const ReleaseVersion& installed,
                                                                    std::string_view platform,
                                                                    PlainHttp plain_http) {
    if (manifest.size() > kMaxManifestBytes) {
        return fail(std::string("The update manifest is too large"));
    }
    // With exceptions turned off, a syntax error gives a discarded value, which is no object and
    // so fails the next test.
    const Json json = Json::parse(manifest, nullptr, false);
    if (!json.is_object()) {
        return fail(std::string("The update manifest is not a JSON object"));
    }
    const Json* version_text = member(json, "version");
    const auto version = version_text != nullptr && version_text->is_string()
                             ? parse_release_version(version_text->get_ref<const std::string&>())
                             : std::nullopt;
    if (!version) {
        return fail(std::string("The update manifest has no valid semantic version"));
    }
    const Json* platforms = member(json, "platforms");
    if (platforms == nullptr || !platforms->is_object()) {
        return fail(std::string("The update manifest has no platforms"));
    }
    // Precedence decides, so a release that differs from the installed one only in build metadata,
    // such as 1.2.0+2 against 1.2.0, is not offered. The platform's entry is examined only past
    // this point.
    if (*version <= installed) {
        return std::optional<UpdateOffer>();
    }
    const Json* package = member(*platforms, platform);
    if (package == nullptr) {
        return std::optional<UpdateOffer>();  // this release leaves this platform out
    }
    // An entry that is not an object leaves both pointers null and so shares the failure below
    // with a missing or wrongly typed member.
    const Json* url = package->is_object() ? member(*package, "url") : nullptr;
    const Json* signature = package->is_object() ? member(*package, "signature") : nullptr;
    if (url == nullptr || !url->is_string() || signature == nullptr || !signature->is_string()) {
        return fail("The update manifest's entry for " + std::string(platform) +
                    " needs a url and a signature");
    }
    if (!download_address_allowed(url->get_ref<const std::string&>(), plain_http)) {
        return fail((plain_http == PlainHttp::refused
                         ? "The update's address is not HTTPS: "
                         : "The update's address is neither HTTPS nor on 127.0.0.1: ") +
                    url->get<std::string>());
    }
    auto parsed = parse_signature(signature->get_ref<const std::string&>());
    if (!parsed.ok()) {
        return fail(std::move(parsed).error());
    }
    // The version is kept as text because ReleaseVersion holds no build metadata: 1.3.0+7 would
    // come back as 1.3.0.
    return std::optional<UpdateOffer>(UpdateOffer{
        version_text->get<std::string>(), url->get<std::string>(), std::move(parsed).value()});
}

std::string manifest_text(std::string_view version, std::string_view platform, std::string_view url,
                          std::string_view signature_text) {
    // The doubled braces make the JSON library see lists of key-value pairs and build objects;
    // with one pair fewer around `platform`, it would build an array. Bytes that are not UTF-8 are
    // replaced by dump, which would otherwise throw.
    Json manifest = {{"version", version},
                     {"platforms", {{platform, {{"url", url}, {"signature", signature_text}}}}}};
    return manifest.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace cobblestrand::shell
