// The update manifest that the release server publishes, and the versions it compares.
//
// The manifest is one JSON object:
//   {"version": "1.2.0",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "<minisign signature>"}}}
// `version` is a semantic version; each platform names the program file to download and its
// minisign signature, whose trusted comment must read "cobblestrand <version> <platform>", so that
// a signed file cannot be offered under another version or for another machine. Other members are
// ignored.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error/result.h"
#include "shell/minisign.h"

namespace cobblestrand::shell {

inline constexpr std::size_t kMaxManifestBytes = 64 * 1024;
inline constexpr std::size_t kMaxPackageBytes = 256 * 1024 * 1024;

// A semantic version: major.minor.patch, an optional pre-release after "-" and optional build
// metadata after "+", which does not take part in comparisons.
struct ReleaseVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> prerelease;  // dot-separated identifiers

    // Precedence as semantic versioning defines it: a pre-release comes before its release.
    std::strong_ordering operator<=>(const ReleaseVersion& other) const;
    bool operator==(const ReleaseVersion& other) const {
        return (*this <=> other) == std::strong_ordering::equal;
    }
};

// The longest version text read: the manifest is not signed, and the notice that offers a release
// shows its version whole.
inline constexpr std::size_t kMaxVersionLength = 64;

// Nothing when `text` is no semantic version or longer than kMaxVersionLength.
std::optional<ReleaseVersion> parse_release_version(std::string_view text);

// "linux-" and the processor of this build, as the manifest names platforms.
std::string_view this_platform();

// The text that the trusted comment of a package's signature must hold.
std::string trusted_comment_for(std::string_view version, std::string_view platform);

// Whether plain HTTP may be fetched: never by the shipped program; from 127.0.0.1 by the
// end-to-end build, whose tests run their release server on this machine.
enum class PlainHttp { refused, on_loopback };

// Whether the program may fetch from `url`: HTTPS anywhere, plain HTTP as `plain_http` says.
bool download_address_allowed(std::string_view url, PlainHttp plain_http);

struct UpdateOffer {
    std::string version;  // as the manifest writes it
    std::string url;
    MinisignSignature signature;
};

// The offer of a manifest for `platform`, or nothing when its version is not newer than
// `installed` or it has no file for `platform`. A manifest that breaks the form above, or whose
// file lies at an address that `plain_http` does not allow, fails, with plain text that says why.
Result<std::optional<UpdateOffer>, std::string> offer_from_manifest(std::string_view manifest,
                                                                    const ReleaseVersion& installed,
                                                                    std::string_view platform,
                                                                    PlainHttp plain_http);

// A manifest with one platform, as scripts/sign-update writes it.
std::string manifest_text(std::string_view version, std::string_view platform, std::string_view url,
                          std::string_view signature_text);

}  // namespace cobblestrand::shell
