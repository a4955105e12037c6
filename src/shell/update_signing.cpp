/*
 * Makes Ed25519 key pairs, writes and reads them as minisign key files, and signs content in
 * minisign's signature format. A secret key travels as a base64 line with fixed offsets:
 * secret_key_file_text lays it out without a password, and parse_secret_key takes it apart, with
 * or without one. Both rely on the same checksum, so a change to the layout or to the checksum has
 * to be made on both sides. The functions that make keys, parse them or sign start libsodium
 * themselves.
 */
#include "shell/update_signing.h"

#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace cobblestrand::shell {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
// Signature algorithm, key-derivation algorithm, checksum algorithm, salt, the derivation's
// operation and memory limits, then key id, secret key and checksum (the part that a password
// encrypts).
constexpr std::size_t kSaltBytes = 32;
constexpr std::size_t kSealedBytes = kKeyIdBytes + 64 + 32;
// With minisign's 8-byte key id the sealed part is 104 bytes and the whole 158.
constexpr std::size_t kSecretFileBytes = 2 + 2 + 2 + kSaltBytes + 8 + 8 + kSealedBytes;

// libsodium counts the terminating zero in the encoded length and needs room for it, so the string
// starts one byte too long: 3 bytes ask for 5 characters, of which 4 stay.
std::string base64(const unsigned char* bytes, std::size_t size) {
    std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1);  // the terminating zero
    return text;
}

// Reads exactly 8 bytes, the highest first, so the result does not depend on the host's byte
// order: 0, 1 and six zeros give 256.
std::uint64_t little_endian(const unsigned char* bytes) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// An unkeyed BLAKE2b hash over the algorithm mark, the key id and the 64-byte secret key, in that
// order. Another order would make existing key files look damaged.
std::array<unsigned char, 32> checksum(const MinisignSecretKey& key) {
    std::array<unsigned char, 32> sum{};
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, sum.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>("Ed"), 2);
    crypto_generichash_update(&state, key.key_id.data(), key.key_id.size());
    crypto_generichash_update(&state, key.key.data(), key.key.size());
    crypto_generichash_final(&state, sum.data(), sum.size());
    return sum;
}

}  // namespace

MinisignKeyPair new_key_pair() {
    if (sodium_init() < 0) {
        std::abort();  // without a source of randomness no key can be made
    }
    MinisignKeyPair pair;
    // The key id is random, not derived from the key, so it has to be copied into the public half;
    // it is what ties signatures and public key to each other.
    randombytes_buf(pair.secret.key_id.data(), pair.secret.key_id.size());
    crypto_sign_keypair(pair.public_key.key.data(), pair.secret.key.data());
    pair.public_key.key_id = pair.secret.key_id;
    return pair;
}

// Decodes the second line, removes the password's encryption if there is one, and accepts the key
// only if its contents agree with each other. `password` is called only for an encrypted key.
Result<MinisignSecretKey, std::string> parse_secret_key(
    std::string_view file_text, const std::function<std::optional<std::string>()>& password) {
    if (sodium_init() < 0) {
        return fail(std::string("libsodium could not start"));
    }
    // A text without a line break gets an empty body, which fails at the length check below.
    const std::size_t line_end = std::min(file_text.find('\n'), file_text.size());
    std::string_view body = file_text.substr(std::min(line_end + 1, file_text.size()));
    if (!file_text.starts_with(kUntrustedPrefix)) {
        return fail(std::string("This is not a minisign secret-key file"));
    }
    // The decoder is given no characters to skip, so a line ending left on the body would make it
    // fail.
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) {
        body.remove_suffix(1);
    }
    std::vector<unsigned char> bytes(kSecretFileBytes);
    std::size_t length = 0;
    // A longer body does not fit the buffer and fails to decode; a shorter one is caught by
    // `length`. The buffer always has its full size, so the marks can be read in either case.
    if (sodium_base642bin(bytes.data(), bytes.size(), body.data(), body.size(), nullptr, &length,
                          nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length != kSecretFileBytes || bytes[0] != 'E' || bytes[1] != 'd' || bytes[4] != 'B' ||
        bytes[5] != '2') {
        return fail(std::string("This is not a minisign Ed25519 secret key"));
    }
    // Three two-byte marks come before the salt; the sealed part follows the salt and two 8-byte
    // limits, at offset 6 + 32 + 16 = 54.
    const unsigned char* salt = bytes.data() + 6;
    unsigned char* sealed = bytes.data() + 6 + kSaltBytes + 16;
    const bool encrypted = bytes[2] == 'S' && bytes[3] == 'c';
    if (encrypted) {
        const auto given = password();
        if (!given) {
            return fail(std::string("The key is encrypted and no password was given"));
        }
        std::array<unsigned char, kSealedBytes> stream{};
        // scrypt stretches the password into as many bytes as are sealed, with the operation and
        // memory limits that the file itself names.
        if (crypto_pwhash_scryptsalsa208sha256(
                stream.data(), stream.size(), given->data(), given->size(), salt,
                little_endian(salt + kSaltBytes),
                static_cast<std::size_t>(little_endian(salt + kSaltBytes + 8))) != 0) {
            return fail(std::string("The key's password could not be applied (out of memory?)"));
        }
        // XOR with the same stream undoes the encryption in place. A wrong password raises no
        // error here: it yields random-looking bytes, which the checksum exposes.
        for (std::size_t i = 0; i < kSealedBytes; ++i) {
            sealed[i] ^= stream[i];
        }
        sodium_memzero(stream.data(), stream.size());
    } else if (bytes[2] != 0 || bytes[3] != 0) {
        return fail(std::string("The key is protected in an unknown way"));
    }
    MinisignSecretKey key;
    std::copy_n(sealed, kKeyIdBytes, key.key_id.begin());
    std::copy_n(sealed + kKeyIdBytes, key.key.size(), key.key.begin());
    const auto expected = checksum(key);
    const unsigned char* stored = sealed + kKeyIdBytes + 64;
    // minisign leaves the checksum of a key without a password empty.
    const bool unchecked =
        !encrypted && std::all_of(stored, stored + 32, [](unsigned char b) { return b == 0; });
    // The secret key carries its public half: both must belong together.
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> derived{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> rebuilt{};
    // libsodium's secret key is the 32-byte seed followed by the public key. Deriving the public
    // key anew from the seed shows whether bytes 32 to 63 belong to it, the only test left for a
    // key without a checksum. `rebuilt` is needed just for the call and holds the secret again, so
    // it is wiped.
    crypto_sign_seed_keypair(derived.data(), rebuilt.data(), key.key.data());
    const bool intact = (unchecked || sodium_memcmp(expected.data(), stored, 32) == 0) &&
                        sodium_memcmp(derived.data(), key.key.data() + 32, derived.size()) == 0;
    sodium_memzero(rebuilt.data(), rebuilt.size());
    // `stored` points into this buffer, so it can be wiped only after `intact` is known.
    sodium_memzero(bytes.data(), bytes.size());
    if (!intact) {
        sodium_memzero(key.key.data(), key.key.size());
        return fail(std::string("Wrong password for the key, or the key file is damaged"));
    }
    return key;
}

// Mark, key id and key make 2 + 8 + 32 = 42 bytes, or 56 base64 characters.
std::string public_key_file_text(const MinisignPublicKey& key) {
    std::vector<unsigned char> bytes{'E', 'd'};
    bytes.insert(bytes.end(), key.key_id.begin(), key.key_id.end());
    bytes.insert(bytes.end(), key.key.begin(), key.key.end());
    return "untrusted comment: minisign public key " + key_id_text(key.key_id) + "\n" +
           base64(bytes.data(), bytes.size()) + "\n";
}

// The two zero bytes after "Ed" say that no password applies, so the text holds the secret key
// readable by anyone who gets it. The checksum is filled in all the same, and parse_secret_key
// then verifies it.
std::string secret_key_file_text(const MinisignSecretKey& key) {
    std::vector<unsigned char> bytes{'E', 'd', 0, 0, 'B', '2'};
    // Zeros stand in for salt and limits, to keep the key id at offset 54.
    bytes.resize(bytes.size() + kSaltBytes + 16, 0);
    bytes.insert(bytes.end(), key.key_id.begin(), key.key_id.end());
    bytes.insert(bytes.end(), key.key.begin(), key.key.end());
    const auto sum = checksum(key);
    bytes.insert(bytes.end(), sum.begin(), sum.end());
    return "untrusted comment: minisign secret key\n" + base64(bytes.data(), bytes.size()) + "\n";
}

// Returns the four lines of a signature file, or an empty string if libsodium cannot start.
// `trusted_comment` must be a single line, since a line break in it would shift the lines after
// it.
std::string sign(const MinisignSecretKey& key, std::string_view content,
                 std::string_view trusted_comment, bool prehashed) {
    if (sodium_init() < 0) {
        return {};
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(content.data());
    std::array<unsigned char, kSignatureBytes> signature{};
    // Prehashed, the signature covers a 64-byte BLAKE2b digest instead of the content. The mark
    // below, "ED" or "Ed", tells the verifier which of the two was signed.
    if (prehashed) {
        std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
        crypto_generichash(digest.data(), digest.size(), bytes, content.size(), nullptr, 0);
        crypto_sign_detached(signature.data(), nullptr, digest.data(), digest.size(),
                             key.key.data());
    } else {
        crypto_sign_detached(signature.data(), nullptr, bytes, content.size(), key.key.data());
    }
    std::vector<unsigned char> line{'E', static_cast<unsigned char>(prehashed ? 'D' : 'd')};
    line.insert(line.end(), key.key_id.begin(), key.key_id.end());
    line.insert(line.end(), signature.begin(), signature.end());

    // The second signature covers the first one together with the trusted comment, so a comment
    // cannot be moved to the signature of another file. The untrusted comment is covered by
    // neither.
    std::vector<unsigned char> signed_comment(signature.begin(), signature.end());
    signed_comment.insert(signed_comment.end(), trusted_comment.begin(), trusted_comment.end());
    std::array<unsigned char, kSignatureBytes> global{};
    crypto_sign_detached(global.data(), nullptr, signed_comment.data(), signed_comment.size(),
                         key.key.data());

    return "untrusted comment: signature from cobblestrand secret key\n" +
           base64(line.data(), line.size()) + "\ntrusted comment: " + std::string(trusted_comment) +
           "\n" + base64(global.data(), global.size()) + "\n";
}

}  // namespace cobblestrand::shell
