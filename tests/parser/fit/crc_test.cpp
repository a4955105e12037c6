/*
 * Compares the table-free definition of the checksum, worked out bit by bit, with crc_of and
 * update_crc over many lengths and split points.
 */
#include "parser/fit/crc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace cobblestrand::parser::fit {
namespace {

// The reference version: a byte enters at the low end, and each of the eight shifts to the right
// folds in 0xA001, the reflected polynomial, when a 1 drops out.
std::uint16_t bitwise_crc(const std::vector<std::uint8_t>& bytes) {
    std::uint16_t crc = 0;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                                 : static_cast<std::uint16_t>(crc >> 1);
        }
    }
    return crc;
}

TEST(FitCrc, IsCrc16ArcOverEveryLengthAndAppendingItGivesZero) {
    const std::vector<std::uint8_t> check = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(crc_of(check), 0xBB3D);

    // Lengths around the four-byte steps, split at every point, against the bit-by-bit definition.
    std::vector<std::uint8_t> bytes;
    // One byte is added at the end of a pass, so bytes holds exactly length bytes here, starting
    // with none.
    for (std::size_t length = 0; length < 40; ++length) {
        for (std::size_t split = 0; split <= length; ++split) {
            const std::span<const std::uint8_t> all(bytes);
            const std::uint16_t crc = update_crc(crc_of(all.first(split)), all.subspan(split));
            ASSERT_EQ(crc, bitwise_crc(bytes)) << length << " split at " << split;
        }
        std::vector<std::uint8_t> with_crc = bytes;
        // The low byte goes first; in the other order the checksum over the whole would not come
        // to zero in general.
        with_crc.push_back(static_cast<std::uint8_t>(crc_of(bytes) & 0xFF));
        with_crc.push_back(static_cast<std::uint8_t>(crc_of(bytes) >> 8));
        EXPECT_EQ(crc_of(with_crc), 0) << length;
        bytes.push_back(static_cast<std::uint8_t>(length * 37 + 11));
    }
}

}  // namespace
}  // namespace cobblestrand::parser::fit
