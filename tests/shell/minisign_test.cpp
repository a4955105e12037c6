/*
 * Tests the reading and checking of minisign keys and signatures, first on fixture files and then
 * on key pairs made during the run. A signature text goes through parse_signature and then
 * verify_signature, which gives back the trusted comment or an error; check joins the two. Bad
 * input comes largely from good input with one small change, so that the expected error can be
 * laid to that change. The secret key tests write a key file, alter its bytes and read it back
 * with a password callback that has no password to give.
 */
#include <gtest/gtest.h>

#include <sodium.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "config/build_settings.h"
#include "shell/minisign.h"
#include "shell/update_signing.h"

namespace cobblestrand::shell {
namespace {

std::string fixture(std::string_view name) {
    // A missing fixture reads as an empty string, so it shows up as a parse error in the test that
    // uses it.
    std::ifstream file(std::string(COBBLESTRAND_FIXTURES_DIR) + "/updates/" + std::string(name),
                       std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

MinisignPublicKey fixture_key() {
    auto key = parse_public_key(fixture("minisign.pub"));
    EXPECT_TRUE(key.ok()) << key.error();
    // The expectation above does not stop the test, so a failed parse gives an empty key here and
    // value() is not called on an error.
    return key.ok() ? key.value() : MinisignPublicKey{};
}

// The signature file with its line `line` (0 to 3) replaced.
std::string with_line(std::string signature_file, int line, std::string_view replacement) {
    std::size_t start = 0;
    for (int i = 0; i < line; ++i) {
        // The text must have the line asked for: when no line feed is left, find gives npos, and
        // npos + 1 is 0, the first line again.
        start = signature_file.find('\n', start) + 1;
    }
    const std::size_t end = signature_file.find('\n', start);
    // The line feed itself is kept, so the number of lines stays the same unless the replacement
    // brings its own.
    return signature_file.replace(start, end - start, replacement);
}

std::string line_of(const std::string& signature_file, int line) {
    std::size_t start = 0;
    for (int i = 0; i < line; ++i) {
        start = signature_file.find('\n', start) + 1;
    }
    // The last line may lack its line feed: npos minus the start is then longer than the rest, and
    // substr stops at the end of the text.
    return signature_file.substr(start, signature_file.find('\n', start) - start);
}

Result<std::string, std::string> check(const MinisignPublicKey& key, const std::string& signature,
                                       std::string_view content) {
    auto parsed = parse_signature(signature);
    if (!parsed.ok()) {
        // The prefix tells a text that does not parse from a signature that does not verify. The
        // tests that expect a verification error compare it without the prefix, so their altered
        // signatures must still parse.
        return fail("parse: " + parsed.error());
    }
    return verify_signature(key, parsed.value(), content);
}

TEST(Minisign, AcceptsWhatMinisignWritesInBothForms) {
    const auto key = fixture_key();
    for (const char* name : {"prehashed.minisig", "plain.minisig"}) {
        const auto verified = check(key, fixture(name), fixture("package.bin"));
        ASSERT_TRUE(verified.ok()) << name << ": " << verified.error();
        // What verifying gives back is the trusted comment without its "trusted comment: " prefix.
        EXPECT_EQ(verified.value(), "cobblestrand 1.2.0 linux-x86_64") << name;
    }
    EXPECT_TRUE(parse_signature(fixture("prehashed.minisig")).value().prehashed);
    EXPECT_FALSE(parse_signature(fixture("plain.minisig")).value().prehashed);
    // The id minisign names in the key's comment is the one we print.
    EXPECT_EQ(key_id_text(key.key_id), "BA33951B7B828D7C");
}

TEST(Minisign, RefusesEveryAlteredPart) {
    const auto key = fixture_key();
    const std::string content = fixture("package.bin");
    const std::string prehashed = fixture("prehashed.minisig");
    const std::string plain = fixture("plain.minisig");
    std::string one_byte_changed = content;
    one_byte_changed[3] ^= 0x01;
    // The plain signature's bytes under the prehashed tag: same key id, other form.
    std::string claims_prehashed = with_line(plain, 1, "RUR" + line_of(plain, 1).substr(3));
    // The prehashed signature's bytes with one bit flipped in the Ed25519 part.
    std::string flipped = line_of(prehashed, 1);
    // The character always changes and stays valid base64. Character 40 begins byte 30 of the
    // decoded line, behind the 2-byte tag and the 8-byte key id, so the line still parses and
    // still names the right key.
    flipped[40] = flipped[40] == 'A' ? 'B' : 'A';
    struct Case {
        const char* what;
        std::string signature;
        std::string content;
        std::string error;
    };
    // The content is right wherever the trusted comment is at fault, as a content error would
    // otherwise be the one reported. In the moved comment's case both files carry the same comment
    // text, so the refusal shows that the last line is bound to its own signature as well as to
    // the words.
    const Case cases[] = {
        {"a changed file", prehashed, one_byte_changed,
         "The update's signature does not match the downloaded file"},
        {"a changed file, plain form", plain, one_byte_changed,
         "The update's signature does not match the downloaded file"},
        {"another key", fixture("other-key.minisig"), content,
         "The update is signed with the key 292B1BFCF6E3057F, not with the program's key "
         "BA33951B7B828D7C"},
        {"a changed trusted comment",
         with_line(prehashed, 2, "trusted comment: cobblestrand 9.0.0 linux-x86_64"), content,
         "The update's trusted comment does not match its signature"},
        {"a trusted comment moved to another signature", with_line(prehashed, 3, line_of(plain, 3)),
         content, "The update's trusted comment does not match its signature"},
        {"the plain signature said to be prehashed", claims_prehashed, content,
         "The update's signature does not match the downloaded file"},
        {"a flipped signature bit", with_line(prehashed, 1, flipped), content,
         "The update's signature does not match the downloaded file"},
    };
    for (const Case& c : cases) {
        const auto verified = check(key, c.signature, c.content);
        ASSERT_FALSE(verified.ok()) << c.what;
        EXPECT_EQ(verified.error(), c.error) << c.what;
    }
}

TEST(Minisign, ReadsOnlyWellFormedSignatureFiles) {
    const std::string good = fixture("prehashed.minisig");
    const std::string untrusted = line_of(good, 0);
    const std::string signature = line_of(good, 1);
    const std::string trusted = line_of(good, 2);
    const std::string global = line_of(good, 3);
    struct Case {
        const char* what;
        std::string text;
        const char* error;  // nullptr: it parses
    };
    // The damaged lines fail for different reasons. The short signature is still whole base64, 40
    // characters for 30 bytes, and so is refused for its length, while "RUR8*" holds a character
    // outside the alphabet. The unknown algorithm keeps the length and changes the start of the
    // line only.
    const Case cases[] = {
        {"the file as written", good, nullptr},
        {"carriage returns and no last line feed",
         untrusted + "\r\n" + signature + "\r\n" + trusted + "\r\n" + global, nullptr},
        {"an empty text", "", "The update's signature is not a minisign signature"},
        {"three lines", untrusted + "\n" + signature + "\n" + trusted + "\n",
         "The update's signature is not a minisign signature"},
        {"a fifth line", good + "more\n", "The update's signature is not a minisign signature"},
        {"no untrusted comment prefix", with_line(good, 0, "comment: x"),
         "The update's signature is not a minisign signature"},
        {"no trusted comment prefix", with_line(good, 2, "cobblestrand 1.2.0 linux-x86_64"),
         "The update's signature is not a minisign signature"},
        {"a signature line that is not base64", with_line(good, 1, "RUR8*"),
         "The update's signature is damaged"},
        {"a short signature", with_line(good, 1, signature.substr(0, 40)),
         "The update's signature is damaged"},
        {"a global signature with trailing bytes", with_line(good, 3, global + "AAAA"),
         "The update's signature is damaged"},
        {"an unknown algorithm", with_line(good, 1, "RXR" + signature.substr(3)),
         "The update's signature uses an unknown algorithm"},
    };
    for (const Case& c : cases) {
        const auto parsed = parse_signature(c.text);
        // An error of nullptr has to be handled apart, since comparing a string with it is not
        // allowed.
        if (c.error == nullptr) {
            EXPECT_TRUE(parsed.ok()) << c.what << ": " << parsed.error();
        } else {
            ASSERT_FALSE(parsed.ok()) << c.what;
            EXPECT_EQ(parsed.error(), c.error) << c.what;
        }
    }
}

TEST(Minisign, ReadsThePublicKeyOfTheBuiltInConfiguration) {
    // The configured key is a whole public key file wrapped once more in base64, hence the
    // separate parse function.
    const auto key = parse_encoded_public_key(config::build_settings::kUpdaterPublicKey);
    ASSERT_TRUE(key.ok()) << key.error();
    EXPECT_EQ(key_id_text(key.value().key_id), "3254BD3D82D96FF9");

    const std::string file = fixture("minisign.pub");
    const std::string key_line = line_of(file, 1);
    // The first entry is written std::string() because the loop's list needs all its elements to
    // have one type. The key cut to 20 characters is whole base64 again, 15 bytes, and so tests
    // the length.
    for (const std::string& bad :
         {std::string(), key_line + "\n", "untrusted comment: x\n" + key_line.substr(0, 20) + "\n",
          // a signature line where the key belongs: the tag "ED" is no key algorithm
          "untrusted comment: x\n" + line_of(fixture("prehashed.minisig"), 1) + "\n",
          file + "extra\n"}) {
        EXPECT_FALSE(parse_public_key(bad).ok()) << bad;
    }
    EXPECT_FALSE(parse_encoded_public_key("not base64!").ok());
}

TEST(Minisign, SignaturesOfOurOwnSignerVerifyAndBindTheirComment) {
    const auto pair = new_key_pair();
    const auto key = parse_public_key(public_key_file_text(pair.public_key));
    ASSERT_TRUE(key.ok()) << key.error();
    // Runs both forms with one key pair: a signature must verify with its own key and content, and
    // fail when either of them is another.
    for (const bool prehashed : {true, false}) {
        const std::string signature =
            sign(pair.secret, "the program", "cobblestrand 2.0.0 linux-x86_64", prehashed);
        EXPECT_EQ(parse_signature(signature).value().prehashed, prehashed);
        const auto verified = check(key.value(), signature, "the program");
        ASSERT_TRUE(verified.ok()) << verified.error();
        EXPECT_EQ(verified.value(), "cobblestrand 2.0.0 linux-x86_64");
        EXPECT_FALSE(check(key.value(), signature, "the program!").ok());
        EXPECT_FALSE(check(fixture_key(), signature, "the program").ok());
    }
}

TEST(Minisign, ReadsTheSecretKeyFileItWrites) {
    const auto pair = new_key_pair();
    const std::string file = secret_key_file_text(pair.secret);
    bool asked = false;
    // Notes that it was called and gives no password, so that a reader which asks without need is
    // found out.
    const auto password = [&]() -> std::optional<std::string> {
        asked = true;
        return std::nullopt;
    };
    const auto read = parse_secret_key(file, password);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_FALSE(asked) << "an unencrypted key needs no password";
    EXPECT_EQ(read.value().key_id, pair.secret.key_id);
    EXPECT_EQ(read.value().key, pair.secret.key);

    // One changed character in the key's base64 breaks its checksum.
    std::string damaged = file;
    // One past the line feed the base64 starts, so this is its character 99, which holds part of
    // byte 74. The secret key takes up bytes 62 to 125 of the decoded file, so the damage lies in
    // what the checksum covers.
    const std::size_t at = damaged.find('\n') + 100;
    damaged[at] = damaged[at] == 'A' ? 'B' : 'A';
    const auto broken = parse_secret_key(damaged, password);
    ASSERT_FALSE(broken.ok());
    // One message serves both causes, because a wrong password also shows only as a checksum that
    // does not match.
    EXPECT_EQ(broken.error(), "Wrong password for the key, or the key file is damaged");
    EXPECT_FALSE(parse_secret_key(fixture("minisign.pub"), password).ok());
}

// The key-file bytes of `file` changed by `change`, written back as minisign writes them.
std::string with_key_bytes(const std::string& file,
                           const std::function<void(std::vector<unsigned char>&)>& change) {
    const std::size_t start = file.find('\n') + 1;
    const std::string encoded = file.substr(start, file.find('\n', start) - start);
    // Base64 is longer than what it encodes, so its length is room enough; the real length is set
    // after decoding.
    std::vector<unsigned char> bytes(encoded.size());
    std::size_t length = 0;
    sodium_base642bin(bytes.data(), bytes.size(), encoded.data(), encoded.size(), nullptr, &length,
                      nullptr, sodium_base64_VARIANT_ORIGINAL);
    bytes.resize(length);
    change(bytes);
    // Measured after the change, which may have resized the bytes. The length includes the closing
    // NUL that sodium_bin2base64 writes, and pop_back takes it off again.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.pop_back();
    return file.substr(0, start) + out + "\n";
}

TEST(Minisign, ReadsAKeyWithoutPasswordAsMinisignWritesIt) {
    const auto pair = new_key_pair();
    const auto no_password = []() -> std::optional<std::string> { return std::nullopt; };
    // minisign -W leaves the checksum, the last 32 bytes, empty.
    const std::string unchecked =
        with_key_bytes(secret_key_file_text(pair.secret),
                       [](auto& bytes) { std::fill(bytes.end() - 32, bytes.end(), 0); });
    // A checksum of zeros is read as no checksum at all, not as one that does not match.
    const auto read = parse_secret_key(unchecked, no_password);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value().key, pair.secret.key);

    // Without a checksum, a secret key whose public half is not its own is still found out.
    const std::string mismatched =
        with_key_bytes(unchecked, [](auto& bytes) { bytes[bytes.size() - 40] ^= 1; });
    // The decoded file is 158 bytes long, so byte 118 was changed, in the public half of the key
    // at bytes 94 to 125. Starting from the file without a checksum leaves only the comparison of
    // the two halves to notice it.
    EXPECT_FALSE(parse_secret_key(mismatched, no_password).ok());
    // A key said to be encrypted asks for its password, and fails without one.
    const std::string encrypted =
        with_key_bytes(secret_key_file_text(pair.secret), [](auto& bytes) {
            // Bytes 2 and 3 name how the key is derived from a password. Only this label changes;
            // the key behind it is not encrypted, but the reader has to ask before it can tell.
            bytes[2] = 'S';
            bytes[3] = 'c';
        });
    const auto refused = parse_secret_key(encrypted, no_password);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "The key is encrypted and no password was given");
}

}  // namespace
}  // namespace cobblestrand::shell
