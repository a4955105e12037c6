// Signing updates in the minisign format, for scripts/sign-update and the tests; the program
// itself only verifies (shell/minisign.h).
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "error/result.h"
#include "shell/minisign.h"

namespace cobblestrand::shell {

struct MinisignSecretKey {
    KeyId key_id{};
    std::array<std::uint8_t, 64> key{};  // Ed25519 secret key with its public half
};

struct MinisignKeyPair {
    MinisignSecretKey secret;
    MinisignPublicKey public_key;
};

// A new random key pair.
MinisignKeyPair new_key_pair();

// The text of a minisign secret-key file, as minisign -G writes it. `password` is asked for only
// when the key is encrypted; nothing means the user gave none.
Result<MinisignSecretKey, std::string> parse_secret_key(
    std::string_view file_text, const std::function<std::optional<std::string>()>& password);

// The public-key file and the (unencrypted) secret-key file of a key pair.
std::string public_key_file_text(const MinisignPublicKey& key);
std::string secret_key_file_text(const MinisignSecretKey& key);

// A signature file over `content`: prehashed unless `prehashed` is false, with the trusted
// comment signed along. Empty when libsodium cannot start.
std::string sign(const MinisignSecretKey& key, std::string_view content,
                 std::string_view trusted_comment, bool prehashed = true);

}  // namespace cobblestrand::shell
