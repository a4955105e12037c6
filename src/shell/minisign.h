// Signatures in the minisign format over Ed25519: the public key of the built-in configuration and
// the signature of a downloaded update. Both the plain form ("Ed", the file itself is signed) and
// the prehashed one ("ED", its BLAKE2b-512 digest is signed) are accepted; the trusted comment is
// bound to the signature by the global signature over both.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "error/result.h"

namespace cobblestrand::shell {

inline constexpr std::size_t kKeyIdBytes = 8;
inline constexpr std::size_t kPublicKeyBytes = 32;
inline constexpr std::size_t kSignatureBytes = 64;

using KeyId = std::array<std::uint8_t, kKeyIdBytes>;

struct MinisignPublicKey {
    KeyId key_id{};
    std::array<std::uint8_t, kPublicKeyBytes> key{};
};

struct MinisignSignature {
    bool prehashed = false;
    KeyId key_id{};
    std::array<std::uint8_t, kSignatureBytes> signature{};
    std::string trusted_comment;
    std::array<std::uint8_t, kSignatureBytes> global_signature{};
};

// The key id as minisign prints it: 16 upper-case hexadecimal digits of the id read as a
// little-endian number.
std::string key_id_text(const KeyId& id);

// The text of a public-key file: an untrusted comment line, then the base64 of the 42-byte key.
Result<MinisignPublicKey, std::string> parse_public_key(std::string_view file_text);
// The same file, base64-encoded once more, as the built-in configuration holds it.
Result<MinisignPublicKey, std::string> parse_encoded_public_key(std::string_view base64_text);

// The text of a signature file: untrusted comment, signature, trusted comment, global signature.
Result<MinisignSignature, std::string> parse_signature(std::string_view file_text);

// Whether `signature` was made over `content` by `key`; on success the trusted comment. The key
// id is checked first, so that a file signed by another key says so.
Result<std::string, std::string> verify_signature(const MinisignPublicKey& key,
                                                  const MinisignSignature& signature,
                                                  std::string_view content);

}  // namespace cobblestrand::shell
