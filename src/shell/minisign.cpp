/*
 * Parses minisign keys and signatures into fixed arrays and checks an update against them with
 * libsodium. A key or signature text is split into lines, each base64 line is decoded to an exact
 * length, and its bytes are cut into their fields by offset. verify_signature takes the parsed
 * pair and makes two checks with the same key: the signature over the content, then the global
 * signature over signature and trusted comment. The untrusted comment is looked at only for its
 * prefix and then dropped.
 */
#include "shell/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace cobblestrand::shell {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::size_t kAlgorithmBytes = 2;

bool sodium_ready() {
    // sodium_init gives 0 the first time, 1 when it was done already and -1 on failure. The static
    // runs it once, and a failure is kept for later calls as well.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The lines of a small text file; a last line without its line feed counts, and carriage
// returns before a line feed are dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
    // The lines are views into `text` and must not outlive it. "a\r\nb\n" gives "a" and "b", with
    // no empty line after the last line feed.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

std::optional<std::vector<std::uint8_t>> base64_bytes(std::string_view text, std::size_t limit) {
    std::vector<std::uint8_t> bytes(limit);
    std::size_t length = 0;
    const char* end = nullptr;
    // Given `end`, libsodium stops at a character that is not base64 and still succeeds, so `end`
    // must be compared with the end of the text; a trailing space is refused this way. More than
    // `limit` bytes is a failure too.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                          &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& target, const std::vector<std::uint8_t>& bytes,
               std::size_t offset) {
    // Does not check the size: callers make sure first that `bytes` holds N bytes from `offset`
    // on.
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), N, target.begin());
}

}  // namespace

std::string key_id_text(const KeyId& id) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // From the last byte to the first, as the number is little-endian: 01 followed by seven 00
    // becomes "0000000000000001". The test comes before the decrement, so `i` does not wrap inside
    // the loop.
    for (std::size_t i = id.size(); i-- > 0;) {
        text.push_back(kDigits[id[i] >> 4]);
        text.push_back(kDigits[id[i] & 0x0f]);
    }
    return text;
}

Result<MinisignPublicKey, std::string> parse_public_key(std::string_view file_text) {
    auto lines = lines_of(file_text);
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    if (lines.size() != 2 || !lines[0].starts_with(kUntrustedPrefix)) {
        return fail(std::string("The update key is not a minisign public key"));
    }
    // The 42 bytes are 2 of algorithm, 8 of key id and 32 of key. A key is marked "Ed" also when
    // its signatures are prehashed.
    const auto bytes = base64_bytes(lines[1], kAlgorithmBytes + kKeyIdBytes + kPublicKeyBytes);
    if (!bytes || bytes->size() != kAlgorithmBytes + kKeyIdBytes + kPublicKeyBytes ||
        (*bytes)[0] != 'E' || (*bytes)[1] != 'd') {
        return fail(std::string("The update key is not a minisign Ed25519 public key"));
    }
    MinisignPublicKey key;
    copy_into(key.key_id, *bytes, kAlgorithmBytes);
    copy_into(key.key, *bytes, kAlgorithmBytes + kKeyIdBytes);
    return key;
}

Result<MinisignPublicKey, std::string> parse_encoded_public_key(std::string_view base64_text) {
    const auto file = base64_bytes(base64_text, base64_text.size());
    if (!file) {
        return fail(std::string("The update key is not valid base64"));
    }
    return parse_public_key(
        std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
}

Result<MinisignSignature, std::string> parse_signature(std::string_view file_text) {
    auto lines = lines_of(file_text);
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) ||
        !lines[2].starts_with(kTrustedPrefix)) {
        return fail(std::string("The update's signature is not a minisign signature"));
    }
    const auto signature = base64_bytes(lines[1], kAlgorithmBytes + kKeyIdBytes + kSignatureBytes);
    const auto global = base64_bytes(lines[3], kSignatureBytes);
    if (!signature || signature->size() != kAlgorithmBytes + kKeyIdBytes + kSignatureBytes ||
        !global || global->size() != kSignatureBytes) {
        return fail(std::string("The update's signature is damaged"));
    }
    MinisignSignature parsed;
    // Only the case of the second letter tells the forms apart, and it decides what
    // verify_signature checks the signature against.
    if ((*signature)[0] == 'E' && (*signature)[1] == 'd') {
        parsed.prehashed = false;
    } else if ((*signature)[0] == 'E' && (*signature)[1] == 'D') {
        parsed.prehashed = true;
    } else {
        return fail(std::string("The update's signature uses an unknown algorithm"));
    }
    copy_into(parsed.key_id, *signature, kAlgorithmBytes);
    copy_into(parsed.signature, *signature, kAlgorithmBytes + kKeyIdBytes);
    // Without its prefix, since the global signature covers only the text after it.
    parsed.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
    copy_into(parsed.global_signature, *global, 0);
    return parsed;
}

Result<std::string, std::string> verify_signature(const MinisignPublicKey& key,
                                                  const MinisignSignature& signature,
                                                  std::string_view content) {
    if (!sodium_ready()) {
        return fail(std::string("The signature check could not start"));
    }
    if (signature.key_id != key.key_id) {
        return fail("The update is signed with the key " + key_id_text(signature.key_id) +
                    ", not with the program's key " + key_id_text(key.key_id));
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(content.data());
    bool valid = false;
    if (signature.prehashed) {
        // The digest is unkeyed and 64 bytes long; another length would give a different digest,
        // and no prehashed signature would match.
        std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
        crypto_generichash(digest.data(), digest.size(), bytes, content.size(), nullptr, 0);
        valid = crypto_sign_verify_detached(signature.signature.data(), digest.data(),
                                            digest.size(), key.key.data()) == 0;
    } else {
        valid = crypto_sign_verify_detached(signature.signature.data(), bytes, content.size(),
                                            key.key.data()) == 0;
    }
    if (!valid) {
        return fail(std::string("The update's signature does not match the downloaded file"));
    }
    // The trusted comment counts only together with the signature it was signed with.
    std::string signed_comment(signature.signature.begin(), signature.signature.end());
    // The signed text is the 64 signature bytes followed directly by the comment: 84 bytes for a
    // comment of 20. A comment taken from another signature fails here.
    signed_comment.append(signature.trusted_comment);
    if (crypto_sign_verify_detached(signature.global_signature.data(),
                                    reinterpret_cast<const unsigned char*>(signed_comment.data()),
                                    signed_comment.size(), key.key.data()) != 0) {
        return fail(std::string("The update's trusted comment does not match its signature"));
    }
    return signature.trusted_comment;
}

}  // namespace cobblestrand::shell
