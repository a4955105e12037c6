/*
 * Checks how a temporary file name is built from a target name, a tag and a byte limit: a dot, the
 * name cut to fit, then the tag and ".tmp". The table walks the cut across one-, two- and
 * three-byte characters and bytes that are not UTF-8.
 */
#include "support/temporary_name.h"

#include <gtest/gtest.h>

#include "support/utf8.h"

namespace cobblestrand::support {
namespace {

TEST(TemporaryName, FitsTheLimitAndCutsOnlyBetweenCharacters) {
    const std::string ascii_250 = std::string(246, 'a') + ".gpx";
    std::string accented_250;  // 125 times é
    for (int i = 0; i < 125; ++i) {
        accented_250 += "\xC3\xA9";
    }
    const std::string three_byte = "\xE2\x82\xAC";  // €
    // With the tag "42" the added parts take 8 bytes, so the name gets limit - 8. For limit 15
    // that is 7 bytes, "ride.gp". For limit 11 it is 3, which would split the three-byte character
    // after "ab", so that character is dropped whole.
    const struct {
        const char* label;
        std::string name;
        std::size_t limit;
        std::string expected;
    } cases[] = {
        {"short name, kept whole", "ride.gpx", 255, ".ride.gpx.42.tmp"},
        {"exactly at the limit", "ride.gpx", 16, ".ride.gpx.42.tmp"},
        {"one byte over", "ride.gpx", 15, ".ride.gp.42.tmp"},
        {"250 bytes of ASCII", ascii_250, 255, "." + ascii_250.substr(0, 247) + ".42.tmp"},
        // 247 bytes of room: 123 whole characters, not 123 and a half.
        {"250 bytes of two-byte characters", accented_250, 255,
         "." + accented_250.substr(0, 246) + ".42.tmp"},
        {"a three-byte character across the cut", "ab" + three_byte + "cd", 11, ".ab.42.tmp"},
        {"a three-byte character just fitting", "ab" + three_byte + "cd", 13,
         ".ab" + three_byte + ".42.tmp"},
        // Bytes that start no character are single units of the name.
        {"invalid bytes",
         "a\xFF\xFE"
         "b",
         10, ".a\xFF.42.tmp"},
        {"no room at all", "ride.gpx", 4, "..42.tmp"},
    };
    for (const auto& c : cases) {
        const std::string name = temporary_name_beside(c.name, "42", c.limit);
        EXPECT_EQ(name, c.expected) << c.label;
        // Below 8 the added parts alone exceed the limit, as in the last case, where 8 bytes come
        // out for a limit of 4.
        if (c.limit >= 8) {
            EXPECT_LE(name.size(), c.limit) << c.label;
        }
        // Validity can be asked of the result only when the input had it; invalid bytes are
        // carried over as they are.
        if (is_valid_utf8(c.name)) {
            EXPECT_TRUE(is_valid_utf8(name)) << c.label;
        }
    }
}

}  // namespace
}  // namespace cobblestrand::support
