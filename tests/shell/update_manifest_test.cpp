/*
 * Checks the decision whether a release on offer should be installed, from the version text up to
 * the whole manifest. Versions are parsed strictly and ordered by semantic precedence, and
 * addresses are filtered by scheme and host. The manifest tests then put these together: a
 * manifest text, the installed version and a platform go in, and out comes an offer, nothing, or
 * an error text. No network or file is involved, and no key is handed over, so a signature is only
 * read here, not verified.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/json.h"
#include "shell/update_manifest.h"
#include "shell/update_signing.h"

namespace cobblestrand::shell {
namespace {

// For texts that must be valid. A bad one fails the test and yields a default version, so the
// comparison after it can still run.
ReleaseVersion version(std::string_view text) {
    const auto parsed = parse_release_version(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(ReleaseVersion{});
}

TEST(ReleaseVersion, ReadsSemanticVersionsOnly) {
    struct Case {
        const char* text;
        bool valid;
    };
    // Leading zeros are refused in the three numbers and in numeric pre-release parts (1.2.3-01),
    // but allowed in build metadata (+001). The largest 64-bit number, 18446744073709551615,
    // passes and the next one fails instead of wrapping to 0. Spaces are not trimmed, and a sign
    // before the first number is refused.
    const Case cases[] = {
        {"1.1.1", true},
        {"0.0.0", true},
        {"10.20.30", true},
        {"1.2.0-beta.1", true},
        {"1.2.0-rc-1.x-y", true},
        {"1.2.0+build.5", true},
        {"1.2.0-alpha+001", true},
        {"18446744073709551615.0.0", true},
        {"18446744073709551616.0.0", false},
        {"1.2", false},
        {"1.2.3.4", false},
        {"v1.2.3", false},
        {"01.2.3", false},
        {"1.02.3", false},
        {"1.2.3-01", false},
        {"1.2.3-", false},
        {"1.2.3-a..b", false},
        {"1.2.3+", false},
        {"1.2.3-a_b", false},
        {" 1.2.3", false},
        {"1.2.3 ", false},
        {"", false},
        {"-1.2.3", false},
        {"+1.2.3", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_release_version(c.text).has_value(), c.valid) << c.text;
    }
    // The notice that offers a release shows its version whole.
    const std::string longest = "1.2.0-" + std::string(kMaxVersionLength - 6, 'a');
    // "1.2.0-" has 6 characters and 58 letters follow, which makes exactly the limit of 64.
    EXPECT_EQ(longest.size(), 64u);
    EXPECT_TRUE(parse_release_version(longest));
    EXPECT_FALSE(parse_release_version(longest + "a"));
    // Here 6 and 59 characters make 65, although the part after the plus sign plays no role in the
    // order.
    EXPECT_FALSE(parse_release_version("1.2.0+" + std::string(59, 'b'))) << "build metadata counts";
    const auto full = version("1.2.3-rc.1+x.7");
    EXPECT_EQ(full.major, 1u);
    EXPECT_EQ(full.minor, 2u);
    EXPECT_EQ(full.patch, 3u);
    // The pre-release is split at its dots and ends before the plus sign.
    EXPECT_EQ(full.prerelease, (std::vector<std::string>{"rc", "1"}));
}

// The list covers each rule of precedence. A pre-release comes before its release, and a shorter
// one before the same with more parts (alpha, alpha.1). Numeric parts compare as numbers, so
// beta.2 comes before beta.11, and they come before parts with letters, so 1.2.0-10 comes before
// 1.2.0-a.
TEST(ReleaseVersion, OrdersByPrecedence) {
    // Each one comes before the next.
    const char* ascending[] = {"0.9.9",         "1.0.0-alpha",
                               "1.0.0-alpha.1", "1.0.0-alpha.beta",
                               "1.0.0-beta",    "1.0.0-beta.2",
                               "1.0.0-beta.11", "1.0.0-rc.1",
                               "1.0.0",         "1.0.1",
                               "1.1.1",         "1.2.0-1",
                               "1.2.0-1.1",     "1.2.0-2",
                               "1.2.0-10",      "1.2.0-a",
                               "1.2.0",         "1.9.0",
                               "1.10.0",        "2.0.0",
                               "10.0.0",        "18446744073709551615.0.0"};
    // Comparing neighbours is enough for a consistent order; each pair is tried both ways round so
    // that both operators are covered.
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        EXPECT_LT(version(ascending[i]), version(ascending[i + 1]))
            << ascending[i] << " < " << ascending[i + 1];
        EXPECT_GT(version(ascending[i + 1]), version(ascending[i]));
    }
    EXPECT_EQ(version("1.2.0+a"), version("1.2.0+b")) << "build metadata does not count";
    EXPECT_EQ(version("1.2.0-x.7+a"), version("1.2.0-x.7"));
}

TEST(DownloadAddress, IsHttpsOrPlainHttpOnlyOnTheLoopbackAddressOfTheEndToEndBuild) {
    struct Case {
        const char* url;
        bool shipped;     // PlainHttp::refused
        bool end_to_end;  // PlainHttp::on_loopback
    };
    const Case cases[] = {
        {"https://releases.cobblestrand.org/latest-windows-linux.json", true, true},
        {"HTTPS://releases.cobblestrand.org/x", true, true},
        {"https://203.0.113.7:8443/x", true, true},
        {"https://127.0.0.1:8443/x", true, true},
        {"http://127.0.0.1:8080/latest.json", false, true},
        {"http://127.0.0.1/latest.json", false, true},
        {"HTTP://127.0.0.1/latest.json", false, true},
        {"http://releases.cobblestrand.org/x", false, false},
        {"http://localhost:8080/x", false, false},
        {"http://127.0.0.1.example.org/x", false, false},
        {"http://127.0.0.1@example.org/x", false, false},
        {"http://example.org/?127.0.0.1", false, false},
        {"http://[::1]:8080/x", false, false},
        {"ftp://127.0.0.1/x", false, false},
        {"file:///usr/bin/cobblestrand", false, false},
        {"https://", false, false},
        {"releases.cobblestrand.org/x", false, false},
        {"", false, false},
    };
    // Both modes are tried on each address, so a rule loosened for the end-to-end build cannot
    // slip into the shipped one unnoticed.
    for (const Case& c : cases) {
        EXPECT_EQ(download_address_allowed(c.url, PlainHttp::refused), c.shipped) << c.url;
        EXPECT_EQ(download_address_allowed(c.url, PlainHttp::on_loopback), c.end_to_end) << c.url;
    }
}

// Holds an installed version 1.1.1 on linux-x86_64 and builds manifests for that platform, so a
// test varies only the version, the address or the mode.
class Manifest : public ::testing::Test {
  protected:
    const ReleaseVersion installed = version("1.1.1");
    // Made with a key that is thrown away at once. That is enough, because reading a manifest asks
    // only for a well-formed signature.
    const std::string signature =
        sign(new_key_pair().secret, "program", "cobblestrand 1.2.0 linux-x86_64");

    Result<std::optional<UpdateOffer>, std::string> offer(
        const std::string& manifest, PlainHttp plain_http = PlainHttp::refused) const {
        return offer_from_manifest(manifest, installed, "linux-x86_64", plain_http);
    }

    // The version is passed as text, not parsed, so a test can also put an invalid one into the
    // manifest.
    std::string manifest(std::string_view version_text,
                         std::string_view url = "https://r.example/p") const {
        return manifest_text(version_text, "linux-x86_64", url, signature);
    }
};

TEST_F(Manifest, OffersOnlyANewerReleaseForThisPlatform) {
    const auto newer = offer(manifest("1.2.0"));
    // There are two layers to check: the result says whether the manifest could be read, and the
    // optional inside says whether it offers anything.
    ASSERT_TRUE(newer.ok()) << newer.error();
    ASSERT_TRUE(newer.value());
    EXPECT_EQ(newer.value()->version, "1.2.0");
    EXPECT_EQ(newer.value()->url, "https://r.example/p");
    EXPECT_EQ(newer.value()->signature.trusted_comment, "cobblestrand 1.2.0 linux-x86_64");

    // Having nothing to offer is a success, not an error. 1.1.1-rc.1 comes before 1.1.1, and
    // 1.1.1+later equals it, since build metadata does not count.
    for (const char* not_newer : {"1.1.1", "1.1.0", "0.9.0", "1.1.1-rc.1", "1.1.1+later"}) {
        const auto none = offer(manifest(not_newer));
        ASSERT_TRUE(none.ok()) << not_newer << ": " << none.error();
        EXPECT_FALSE(none.value()) << not_newer;
    }
    EXPECT_TRUE(offer(manifest("1.1.2-beta.1")).value()) << "a pre-release of a later version";

    // The version is newer, but the manifest lists only linux-x86_64 while the question is for
    // linux-aarch64.
    const auto elsewhere =
        offer_from_manifest(manifest("2.0.0"), installed, "linux-aarch64", PlainHttp::refused);
    ASSERT_TRUE(elsewhere.ok());
    EXPECT_FALSE(elsewhere.value()) << "no file for this platform";

    const auto local = offer(manifest("1.2.0", "http://127.0.0.1:4242/p"), PlainHttp::on_loopback);
    ASSERT_TRUE(local.ok()) << local.error();
    EXPECT_TRUE(local.value());

    // A version of the full 64 characters has to come through the manifest uncut.
    const std::string longest_version = "1.2.0-" + std::string(kMaxVersionLength - 6, 'a');
    const auto longest = offer(manifest(longest_version));
    ASSERT_TRUE(longest.ok()) << longest.error();
    ASSERT_TRUE(longest.value());
    EXPECT_EQ(longest.value()->version, longest_version);
}

TEST_F(Manifest, RefusesOneThatBreaksTheForm) {
    // dump puts the signature in quotes and escapes it, so it can be spliced into the JSON text
    // below.
    const std::string entry =
        R"({"url": "https://r.example/p", "signature": )" + Json(signature).dump() + "}";
    struct Case {
        const char* what;
        std::string manifest;
        std::string error;
    };
    // Apart from the first few, the cases break one rule in an otherwise usable manifest. The last
    // one is a valid manifest followed by spaces, which JSON permits, so only the check of its
    // size can refuse it. The version of 65 characters is one over the limit.
    const Case cases[] = {
        {"no JSON", "<html>", "The update manifest is not a JSON object"},
        {"a list", "[]", "The update manifest is not a JSON object"},
        {"no version", R"({"platforms": {}})", "The update manifest has no valid semantic version"},
        {"a number as version", R"({"version": 2, "platforms": {}})",
         "The update manifest has no valid semantic version"},
        {"a version with a v", R"({"version": "v2.0.0", "platforms": {}})",
         "The update manifest has no valid semantic version"},
        {"no platforms", R"({"version": "2.0.0"})", "The update manifest has no platforms"},
        {"an entry without a signature",
         R"({"version": "2.0.0", "platforms": {"linux-x86_64": {"url": "https://r.example/p"}}})",
         "The update manifest's entry for linux-x86_64 needs a url and a signature"},
        {"an entry that is a text", R"({"version": "2.0.0", "platforms": {"linux-x86_64": "x"}})",
         "The update manifest's entry for linux-x86_64 needs a url and a signature"},
        {"a version of 65 characters", manifest("1.2.0-" + std::string(59, 'a')),
         "The update manifest has no valid semantic version"},
        {"plain HTTP", manifest("2.0.0", "http://r.example/p"),
         "The update's address is not HTTPS: http://r.example/p"},
        {"plain HTTP on this machine", manifest("2.0.0", "http://127.0.0.1:4242/p"),
         "The update's address is not HTTPS: http://127.0.0.1:4242/p"},
        {"a damaged signature",
         R"({"version": "2.0.0", "platforms": {"linux-x86_64": {"url": "https://r.example/p", "signature": "x"}}})",
         "The update's signature is not a minisign signature"},
        {"more than 64 KiB", manifest("2.0.0") + std::string(kMaxManifestBytes, ' '),
         "The update manifest is too large"},
    };
    for (const Case& c : cases) {
        const auto result = offer(c.manifest);
        // Stops here on an unexpected success, because the next line reads the error.
        ASSERT_FALSE(result.ok()) << c.what;
        EXPECT_EQ(result.error(), c.error) << c.what;
    }
    // With loopback allowed, another host is still refused, and the message then names both
    // permitted forms.
    const auto elsewhere = offer(manifest("2.0.0", "http://r.example/p"), PlainHttp::on_loopback);
    ASSERT_FALSE(elsewhere.ok());
    EXPECT_EQ(elsewhere.error(),
              "The update's address is neither HTTPS nor on 127.0.0.1: http://r.example/p");
    // Members it does not know are left alone; the entries of other platforms are not read.
    const auto extended =
        offer(R"({"version": "2.0.0", "notes": "x", "platforms": {"linux-x86_64": )" + entry +
              R"(, "windows-x86_64": 7}})");
    ASSERT_TRUE(extended.ok()) << extended.error();
    EXPECT_TRUE(extended.value());
}

}  // namespace
}  // namespace cobblestrand::shell
