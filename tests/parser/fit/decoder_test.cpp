/*
 * Feeds FIT files put together byte by byte to the decoder and checks the messages or the error
 * text that come out. The decode helper drives most tests: it asks next for one object at a time,
 * hands data messages to the message list, resets after a file CRC and moves on by the number of
 * bytes consumed. Tests then look fields up by name or number. The messages refer to the input, so
 * a test keeps its byte string alive for as long as it reads them. The last test runs real files
 * instead of built ones.
 */
#include "parser/fit/decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "parser/fit/crc.h"
#include "support/utc_time.h"
#include "test_support/fit_file_builder.h"
#include "test_support/track_builder.h"

namespace cobblestrand::parser::fit {
namespace {

using namespace base_types;
using testing::FitFileBuilder;
using testing::FitValue;
using Bytes = std::vector<std::uint8_t>;

// 0xFF00 starts the range of message numbers that FIT leaves to manufacturers. Tests of plain base
// types use it and look fields up by number, so no name or scale from the profile comes into play.
constexpr std::uint16_t kUnknownMessage = 0xFF00;

// The span is only a view: the string must outlive it and must not be changed in size while it is
// in use.
std::span<const std::uint8_t> as_input(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// Reads a chain of files as the reader does (a reset after each file CRC), decoding every data
// message into `into`. The list refers to `bytes`.
std::optional<DecodeError> decode(const std::string& bytes, MessageList& into) {
    Decoder decoder;
    std::span<const std::uint8_t> input = as_input(bytes);
    // Ends when the input is used up, so an empty string is no error. On an error it returns at
    // once, and the messages decoded up to that point stay in the list.
    while (!input.empty()) {
        auto next = decoder.next(input);
        if (!next.ok()) {
            return next.error();
        }
        // Without the reset, next would reject whatever follows a finished file, and a chain could
        // not be read.
        if (next.value().kind == ObjectKind::FileCrc) {
            decoder.reset();
        } else if (next.value().kind == ObjectKind::DataMessage) {
            // The decoder's current message is taken here, before another call to next can move on
            // to a different object.
            decoder.decode(decoder.message(), into);
        }
        input = input.subspan(next.value().consumed);
    }
    return std::nullopt;
}

// Turns success into a text too, so the tables can hold good and bad inputs in the same column.
std::string error_of(const std::string& bytes) {
    MessageList messages;
    const auto error = decode(bytes, messages);
    return error.has_value() ? error->text : "no error";
}

// Covers the first 12 bytes, which in a 14-byte header are those before its own two CRC bytes. The
// file must be at least that long.
std::uint16_t header_crc_of(const std::string& file) { return crc_of(as_input(file).first(12)); }

// The CRC is the last two bytes, low byte first. The casts to unsigned come before widening
// because a plain char may be signed, and a byte of 0x80 or more would otherwise fill the upper
// bits with ones. The file must have at least two bytes.
std::uint16_t stored_file_crc(const std::string& file) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(file[file.size() - 2]) |
                                      static_cast<std::uint8_t>(file[file.size() - 1]) << 8);
}

// An absent field and a value that is no number both become NaN. NaN equals nothing, so a
// comparison with the expected number fails without an empty optional being dereferenced.
double number_or_nan(const DecodedMessage& message, std::string_view name) {
    const auto value = message.find(name);
    return value.has_value() ? value->to_number().value_or(NAN) : NAN;
}

std::string text_of(const DecodedMessage& message, std::string_view name) {
    const auto value = message.find(name);
    return value.has_value() ? std::string(value->as_text().value_or("(not a text)")) : "(absent)";
}

TEST(FitDecoder, ChecksTheFileHeader) {
    const std::string good = FitFileBuilder().build();
    // The data type fills bytes 8 to 11, so index 9 spoils its second character while the error
    // names its start, 0x8. The change also makes the header CRC wrong, and the expected text
    // shows that the data type is reported first.
    std::string without_data_type = good;
    without_data_type[9] = 'X';
    // 0x1234 is the 4660 in the expected message; the calculated value is worked out from the same
    // bytes. An empty file is 16 bytes, 14 of header and 2 of CRC, so cutting it to 10 leaves the
    // header 4 bytes short.
    const std::string wrong_crc = FitFileBuilder().header_crc(0x1234).build();
    const struct {
        const char* name;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"12-byte header", FitFileBuilder().header_size(12).build(), "no error"},
        {"14-byte header with its CRC", good, "no error"},
        {"14-byte header with CRC 0 is not compared", FitFileBuilder().header_crc(0).build(),
         "no error"},
        {"14-byte header with a wrong CRC", wrong_crc,
         "CRC value for header did not match, expected value 4660, calculated value " +
             std::to_string(header_crc_of(wrong_crc))},
        {"header size 13", FitFileBuilder().header_size(13).build(),
         "parser error: 'invalid header size' at position: 0x0"},
        {"no .FIT data type", without_data_type,
         "parser error: 'missing .FIT data type' at position: 0x8"},
        {"header cut short", good.substr(0, 10), "parser error: requires 4 more bytes"},
        {"file CRC cut short", good.substr(0, good.size() - 1),
         "parser error: requires 1 more bytes"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of(c.bytes), c.error) << c.name;
    }
}

TEST(FitDecoder, ChecksTheFileCrcOverHeaderAndData) {
    auto file = [](std::optional<std::uint16_t> crc) {
        FitFileBuilder builder;
        builder.define(0, kUnknownMessage, {{1, 1, kUint8}}).message(0, {7});
        if (crc.has_value()) {
            builder.file_crc(*crc);
        }
        return builder.build();
    };
    // The builder's own CRC is read back from a file built without an override. Flipping its
    // lowest bit then gives a value that is sure to be wrong, whatever the right one is.
    const std::uint16_t correct = stored_file_crc(file(std::nullopt));
    EXPECT_EQ(error_of(file(correct ^ 1)), "CRC value for data did not match, expected value " +
                                               std::to_string(correct ^ 1) + ", calculated value " +
                                               std::to_string(correct));
    // A header without CRC is still covered by the file CRC.
    std::string twelve = FitFileBuilder().header_size(12).build();
    // Byte 1 is the protocol version. A 12-byte header has no CRC of its own, so only the file CRC
    // can notice the change. The comparison stops after 34 characters, just before the two
    // numbers.
    twelve[1] = 0x10;
    EXPECT_EQ(error_of(twelve).substr(0, 34), "CRC value for data did not match, ");
}

TEST(FitDecoder, NeverReadsPastTheDeclaredDataOrTheInput) {
    const std::string record = FitFileBuilder()
                                   .define(0, 20, {{253, 4, kUint32}})
                                   .message(0, {1000})
                                   .build();  // 14 + 9 + 5 + 2 bytes
    // Positions count from the start of the file, so the first byte after the header is 0xe. In
    // 0xC5 the top bit marks a compressed timestamp, the next two bits give local message 2 and
    // the low five the offset 5; the empty definition before it takes 6 bytes, hence 0x14. The raw
    // definition starting with 0x60 promises developer fields, but the declared data ends where
    // their count should be. Cutting the record file at 25 leaves 2 of the data message's 5 bytes,
    // so 3 more are required.
    const struct {
        const char* name;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"undefined local message", FitFileBuilder().raw("\x03").build(),
         "No definition found for local message number 3 at position 0xe"},
        {"undefined local message of a compressed timestamp header",
         FitFileBuilder().define(0, 20, {}).raw("\xC5").build(),
         "No definition found for local message number 2 at position 0x14"},
        {"definition whose fields pass the declared end",
         FitFileBuilder().define(0, 20, {{1, 1, kUint8}, {2, 1, kUint8}}).data_size(10).build(),
         "value error: FIT data overruns its declared length"},
        {"developer field count past the declared end",
         FitFileBuilder().raw(std::string("\x60\x00\x00\x14\x00\x00", 6)).build(),
         "value error: FIT data overruns its declared length"},
        {"data message past the declared end",
         FitFileBuilder().define(0, 20, {{253, 4, kUint32}}).message(0, {1}).data_size(12).build(),
         "value error: FIT data overruns its declared length"},
        {"data message past the input", record.substr(0, 25),
         "parser error: requires 3 more bytes"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of(c.bytes), c.error) << c.name;
    }
}

TEST(FitDecoder, ReadsTheNextFileOnlyAfterAResetWhichForgetsDefinitionsAndDescriptions) {
    // Besides local message 0, this file describes developer field 5 of developer index 0 as a
    // one-byte number. The two later files lean on exactly these two things without defining them.
    const std::string first = FitFileBuilder()
                                  .define(0, kUnknownMessage, {{1, 1, kUint8}})
                                  .message(0, {1})
                                  .define(1, messages::kFieldDescription,
                                          {{0, 1, kUint8}, {1, 1, kUint8}, {2, 1, kUint8}})
                                  .message(1, {0, 5, kUint8})
                                  .build();
    // A data message of local message 0, which only the first file defines.
    const std::string second = FitFileBuilder().raw(std::string("\x00\x02", 2)).build();
    const std::string chain = first + second;
    Decoder decoder;
    std::span<const std::uint8_t> input = as_input(chain);
    // A starting value with nothing consumed, so that the first pass through the loop skips no
    // bytes.
    Result<NextObject, DecodeError> next = NextObject{ObjectKind::FileHeader, 0};
    do {
        // The previous object is stepped over at the start of a pass, not at its end, so when the
        // loop stops the file CRC is still unconsumed and has to be skipped after it.
        input = input.subspan(next.value().consumed);
        next = decoder.next(input);
        ASSERT_TRUE(next.ok()) << next.error().text;
    } while (next.value().kind != ObjectKind::FileCrc);
    input = input.subspan(next.value().consumed);
    // No reset has been made on this decoder, so the second file counts as surplus: 14 bytes of
    // header, 2 of data and 2 of CRC, 18 in all.
    EXPECT_EQ(decoder.next(input).error().text,
              std::to_string(second.size()) + " bytes remain past expected EOF location");

    // Here the helper does reset between the files. The definition from the first one is gone, and
    // the position is counted from the start of the second.
    EXPECT_EQ(error_of(first + second),
              "No definition found for local message number 0 at position 0xe");
    const std::string uses_description =
        FitFileBuilder()
            .define(0, kUnknownMessage, {{1, 1, kUint8}}, false, {{5, 1, 0}})
            .message(0, {1, 2})
            .build();
    EXPECT_EQ(error_of(first + uses_description),
              "developer field referenced before being defined");
}

TEST(FitDecoder, SkipsDeveloperFieldsOnlyOnceTheyAreDescribed) {
    // The same record either way, with or without the description ahead of it. The developer entry
    // {7, 2, 0} gives number, size and developer index, and the description has to match it in
    // index 0 and number 7.
    auto file = [](bool described) {
        FitFileBuilder builder;
        if (described) {
            builder
                .define(1, messages::kFieldDescription,
                        {{0, 1, kUint8}, {1, 1, kUint8}, {2, 1, kUint8}, {3, 8, kString}})
                .message(1, {0, 7, kUint16, "power2"});
        }
        return builder
            .define(0, messages::kRecord, {{3, 1, kUint8}, {4, 1, kUint8}}, false, {{7, 2, 0}})
            .message(0, {120, 80, Bytes{0x34, 0x12}})
            .build();
    };
    EXPECT_EQ(error_of(file(false)), "developer field referenced before being defined");

    // Kept in a variable because the decoded messages go on referring to these bytes.
    const std::string bytes = file(true);
    MessageList messages;
    ASSERT_FALSE(decode(bytes, messages).has_value());
    // The description is a data message as well, so it takes the first place in the list and the
    // record the second.
    ASSERT_EQ(messages.size(), 2u);
    const DecodedMessage record = messages[1];
    // The developer field is not listed among the fields, but its two bytes must still be
    // consumed, or the file CRC after them would be read from the wrong place.
    ASSERT_EQ(record.fields().size(), 2u);
    EXPECT_EQ(number_or_nan(record, "heart_rate"), 120.0);
    EXPECT_EQ(number_or_nan(record, "cadence"), 80.0);
}

TEST(FitDecoder, ReadsBothByteOrdersAlike) {
    for (const bool big_endian : {false, true}) {
        // Array elements are not reordered by the builder: give them in the definition's order.
        const Bytes elements =
            big_endian ? Bytes{0x00, 0x07, 0x00, 0x08} : Bytes{0x07, 0x00, 0x08, 0x00};
        // A field whose size is a multiple of its type's size holds several elements: field 9 has
        // 4 bytes of a 2-byte type, so it must come back as an array of two, while field 1 with 2
        // bytes is a single value. The value for field 8 is above the signed range, so it is
        // passed as the signed number with the same bits. Field 10 is longer than its text, which
        // must end before the padding.
        const std::string bytes =
            FitFileBuilder()
                .define(0, kUnknownMessage,
                        {{1, 2, kUint16},
                         {2, 2, kSint16},
                         {3, 4, kUint32},
                         {4, 4, kSint32},
                         {5, 4, kFloat32},
                         {6, 8, kFloat64},
                         {7, 8, kSint64},
                         {8, 8, kUint64},
                         {9, 4, kUint16},
                         {10, 6, kString}},
                        big_endian)
                .message(0, {0x1234, -2, 0x89ABCDEF, -123456, 1.5, -2.25, -5'000'000'000,
                             static_cast<std::int64_t>(0xFEDC'BA98'7654'3210), elements, "abc"})
                .build();
        MessageList messages;
        // The error is kept in a variable so that a failure can print its text.
        const auto error = decode(bytes, messages);
        ASSERT_FALSE(error.has_value()) << error->text;
        ASSERT_EQ(messages.size(), 1u);
        const DecodedMessage message = messages[0];
        EXPECT_EQ(message.global_number(), kUnknownMessage);
        EXPECT_EQ(message.find(std::uint8_t{1})->as_unsigned(), 0x1234u) << big_endian;
        EXPECT_EQ(message.find(std::uint8_t{2})->as_signed(), -2) << big_endian;
        EXPECT_EQ(message.find(std::uint8_t{3})->as_unsigned(), 0x89ABCDEFu) << big_endian;
        EXPECT_EQ(message.find(std::uint8_t{4})->as_signed(), -123456) << big_endian;
        EXPECT_EQ(message.find(std::uint8_t{5})->to_number(), 1.5) << big_endian;
        EXPECT_EQ(message.find(std::uint8_t{6})->to_number(), -2.25) << big_endian;
        EXPECT_EQ(message.find(std::uint8_t{7})->as_signed(), -5'000'000'000) << big_endian;
        EXPECT_EQ(message.find(std::uint8_t{8})->as_unsigned(), 0xFEDC'BA98'7654'3210u)
            << big_endian;
        const auto array = message.find(std::uint8_t{9});
        ASSERT_EQ(array->kind(), ValueKind::Array);
        EXPECT_EQ(array->as_array()->size(), 2u);
        EXPECT_EQ(array->as_array()->element(0), 7.0) << big_endian;
        EXPECT_EQ(array->as_array()->element(1), 8.0) << big_endian;
        EXPECT_EQ(message.find(std::uint8_t{10})->as_text(), "abc") << big_endian;
    }
}

TEST(FitDecoder, GivesTheInvalidMarkerForEachBaseTypesInvalidValue) {
    // The bytes are in little-endian order, the builder's default. Signed types use their largest
    // value as invalid, most unsigned types all ones, and the types ending in z use zero. For
    // floats only the all-ones pattern is invalid: the valid samples are an ordinary NaN and minus
    // infinity, so a plain NaN check would not do. A kByte field counts as a whole, so one byte
    // other than 0xFF makes it valid, and a string is invalid when its first byte is zero.
    const struct {
        std::uint8_t type;
        Bytes invalid;
        Bytes valid;  // the nearest value that is not invalid
    } cases[] = {
        {kEnum, {0xFF}, {0xFE}},
        {kSint8, {0x7F}, {0x80}},
        {kUint8, {0xFF}, {0x00}},
        {kSint16, {0xFF, 0x7F}, {0xFF, 0xFF}},
        {kUint16, {0xFF, 0xFF}, {0xFE, 0xFF}},
        {kSint32, {0xFF, 0xFF, 0xFF, 0x7F}, {0x00, 0x00, 0x00, 0x80}},
        {kUint32, {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0x7F}},
        {kString, {0x00, 0x41}, {0x41, 0x00}},
        {kFloat32, {0xFF, 0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0xC0, 0x7F}},
        {kFloat64,
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {0, 0, 0, 0, 0, 0, 0xF0, 0xFF}},
        {kUint8z, {0x00}, {0xFF}},
        {kUint16z, {0x00, 0x00}, {0xFF, 0xFF}},
        {kUint32z, {0x00, 0x00, 0x00, 0x00}, {0x01, 0x00, 0x00, 0x00}},
        {kByte, {0xFF, 0xFF}, {0xFF, 0x00}},
        {kSint64, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, {0, 0, 0, 0, 0, 0, 0, 0x80}},
        {kUint64,
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}},
        {kUint64z, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 1}},
        // An array is invalid only when every element is.
        {kUint16, {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0x01, 0x00}},
    };
    for (const auto& c : cases) {
        // One size serves both fields, so the two samples in a row must have the same length.
        const auto size = static_cast<std::uint8_t>(c.invalid.size());
        const std::string bytes =
            FitFileBuilder()
                .define(0, kUnknownMessage, {{1, size, c.type}, {2, size, c.type}})
                .message(0, {c.invalid, c.valid})
                .build();
        MessageList messages;
        ASSERT_FALSE(decode(bytes, messages).has_value());
        const DecodedMessage message = messages[0];
        EXPECT_EQ(message.find(std::uint8_t{1})->kind(), ValueKind::Invalid) << int{c.type};
        EXPECT_NE(message.find(std::uint8_t{2})->kind(), ValueKind::Invalid) << int{c.type};
        // The quick lookup has to treat the marker as no number too, not return the raw bits.
        EXPECT_EQ(message.number(1), std::nullopt) << int{c.type};
    }
}

TEST(FitDecoder, CompressedTimestampsCountOnFromTheLastTimestampAndRollOver) {
    // A compressed header carries only the low five bits of the time. With 30 in the base, 31 is
    // one second later. The following 2 is smaller than 31, so the count has rolled over and the
    // time is base - 30 + 32 + 2, or base + 4. A repeated 2 is the same second, not another 32.
    const std::int64_t base = 1'000'000'000 - 1'000'000'000 % 32 + 30;  // low five bits: 30
    const std::string bytes = FitFileBuilder()
                                  .define(0, messages::kRecord, {{253, 4, kUint32}, {3, 1, kUint8}})
                                  .define(1, messages::kRecord, {{3, 1, kUint8}})
                                  .message(0, {base, 100})
                                  .compressed(1, 31, {101})
                                  .compressed(1, 2, {102})
                                  .compressed(1, 2, {103})
                                  .message(0, {base + 100, 104})
                                  .compressed(1, 0, {105})
                                  .build();
    MessageList messages;
    ASSERT_FALSE(decode(bytes, messages).has_value());
    // The full timestamp base + 100 sets a new reference whose low five bits are 2. The offset 0
    // after it lies below that, so it means the next multiple of 32, which is base + 130.
    const std::int64_t expected[] = {base,     base + 1,   base + 4,
                                     base + 4, base + 100, base + 100 - (base + 100) % 32 + 32};
    ASSERT_EQ(messages.size(), std::size(expected));
    for (std::size_t i = 0; i < messages.size(); ++i) {
        // Local message 1 defines no timestamp field, so for its messages this value can come only
        // from the compressed header.
        const auto time = messages[i].find("timestamp")->as_date_time();
        ASSERT_TRUE(time.has_value()) << i;
        // FIT times count seconds from this moment, so the difference gives back the raw number.
        EXPECT_EQ(support::whole_seconds_between(testing::utc("1989-12-31T00:00:00Z"), *time),
                  expected[i])
            << i;
        EXPECT_EQ(number_or_nan(messages[i], "heart_rate"), 100.0 + static_cast<double>(i)) << i;
    }
}

TEST(FitDecoder, AppliesTheProfilesNamesScalesAndEnumerations) {
    // The second file_id holds values the profile has no names for, plus an invalid time and an
    // empty text. In the record, distance 12345 is in hundredths of a metre, and altitude 2600 is
    // divided by 5 and lowered by 500, which gives 20. Field 200 is not in the profile.
    const std::string bytes =
        FitFileBuilder()
            .define(0, messages::kFileId,
                    {{0, 1, kEnum}, {1, 2, kUint16}, {4, 4, kUint32}, {8, 6, kString}})
            .message(0, {4, 255, testing::fit_time("2024-05-01T10:00:00Z"), "Edge"})
            .message(0, {99, 9999, 0xFFFFFFFF, ""})
            .define(1, messages::kRecord, {{5, 4, kUint32}, {2, 2, kUint16}, {200, 1, kUint8}})
            .message(1, {12345, 2600, 9})
            .build();
    MessageList messages;
    ASSERT_FALSE(decode(bytes, messages).has_value());
    EXPECT_EQ(text_of(messages[0], "type"), "activity");
    EXPECT_EQ(text_of(messages[0], "manufacturer"), "development");
    EXPECT_EQ(messages[0].find("time_created")->as_date_time(),
              testing::utc("2024-05-01T10:00:00Z"));
    EXPECT_EQ(text_of(messages[0], "product_name"), "Edge");
    // An unlisted number keeps its value in the text, so it is not lost and not taken for an
    // invalid field.
    EXPECT_EQ(text_of(messages[1], "type"), "unknown_variant_99");
    EXPECT_EQ(text_of(messages[1], "manufacturer"), "unknown_variant_9999");
    EXPECT_EQ(messages[1].find("time_created")->kind(), ValueKind::Invalid);
    EXPECT_EQ(messages[1].find("product_name")->kind(), ValueKind::Invalid);

    const DecodedMessage record = messages[2];
    EXPECT_DOUBLE_EQ(number_or_nan(record, "distance"), 123.45);
    EXPECT_DOUBLE_EQ(number_or_nan(record, "altitude"), 20.0);
    EXPECT_DOUBLE_EQ(number_or_nan(record, "enhanced_altitude"), 20.0);
    // The three stored fields come first in the order of the definition, and the expanded
    // enhanced_altitude follows them. A field unknown to the profile stays in the list with its
    // number and raw value and an empty name.
    const auto fields = record.fields();
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[2].number, 200);
    EXPECT_EQ(fields[2].name, "");
    EXPECT_EQ(fields[2].value.as_unsigned(), 9u);
    EXPECT_EQ(fields[3].name, "enhanced_altitude");
}

TEST(FitDecoder, NeverExpandsAComponentFromAnInvalidValue) {
    // With valid values these three fields would expand into the names looked up below. Expanding
    // an all-ones value would instead produce a plausible but false altitude, speed or distance.
    const std::string bytes =
        FitFileBuilder()
            .define(0, messages::kRecord, {{2, 2, kUint16}, {6, 2, kUint16}, {8, 3, kByte}})
            .message(0, {0xFFFF, 0xFFFF, Bytes{0xFF, 0xFF, 0xFF}})
            .build();
    MessageList messages;
    ASSERT_FALSE(decode(bytes, messages).has_value());
    const DecodedMessage record = messages[0];
    EXPECT_EQ(record.find("altitude")->kind(), ValueKind::Invalid);
    for (const char* expanded : {"enhanced_altitude", "enhanced_speed", "distance"}) {
        EXPECT_FALSE(record.find(expanded).has_value()) << expanded;
    }
    // Only the stored fields are left: they remain listed although their values are invalid.
    EXPECT_EQ(record.fields().size(), 3u);
}

TEST(FitDecoder, ExpandsPackedSpeedAndDistanceAndAccumulatesTheDistance) {
    // Two 12-bit numbers share three bytes: the speed takes the first byte and the low half of the
    // second, the distance the rest. Speed 354 (0x162) and distance 4000 (0xFA0) become 0x62,
    // 0x01, 0xFA.
    auto packed = [](unsigned speed, unsigned distance) {
        return Bytes{static_cast<std::uint8_t>(speed & 0xFF),
                     static_cast<std::uint8_t>((speed >> 8) | ((distance & 0x0F) << 4)),
                     static_cast<std::uint8_t>(distance >> 4)};
    };
    const std::string bytes = FitFileBuilder()
                                  .define(0, messages::kRecord, {{8, 3, kByte}})
                                  .message(0, {packed(354, 4000)})
                                  .message(0, {packed(355, 4090)})
                                  .message(0, {packed(0, 10)})  // the 12 bits rolled over
                                  .build();
    MessageList messages;
    ASSERT_FALSE(decode(bytes, messages).has_value());
    const double speeds[] = {3.54, 3.55, 0.0};
    // The distance has 12 bits and starts again after 4095. Going from 4090 to 10 is therefore a
    // step of 16, and the running total becomes 4106 sixteenths of a metre, not 10.
    const double distances[] = {4000 / 16.0, 4090 / 16.0, 4106 / 16.0};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(number_or_nan(messages[i], "speed"), speeds[i]) << i;
        // Expansion goes on through a second step: the packed field gives speed, and speed in turn
        // gives enhanced_speed.
        EXPECT_DOUBLE_EQ(number_or_nan(messages[i], "enhanced_speed"), speeds[i]) << i;
        EXPECT_DOUBLE_EQ(number_or_nan(messages[i], "distance"), distances[i]) << i;
    }
}

TEST(FitDecoder, RepairsTextsAndEndsThemAtTheFirstZeroByte) {
    // The length 13 is given because the text contains a zero byte, which would otherwise end the
    // literal before "junk". The byte 0xE9 followed by a space is not valid UTF-8, so one
    // replacement character has to take its place.
    const std::string bytes = FitFileBuilder()
                                  .define(0, messages::kSport, {{3, 16, kString}})
                                  .message(0, {std::string("Caf\xE9 run\0junk", 13)})
                                  .build();
    MessageList messages;
    ASSERT_FALSE(decode(bytes, messages).has_value());
    EXPECT_EQ(text_of(messages[0], "name"), "Caf\uFFFD run");
}

TEST(FitDecoder, ANewDefinitionOfALocalMessageReplacesTheOldOne) {
    const std::string bytes = FitFileBuilder()
                                  .define(0, messages::kRecord, {{3, 1, kUint8}})
                                  .message(0, {150})
                                  .define(0, messages::kEvent, {{0, 1, kEnum}, {1, 1, kEnum}})
                                  .message(0, {0, 4})
                                  .build();
    // The fields are looked up after the whole file has been read, so the first message must still
    // be interpreted by the definition in force when it was read, although local message 0 has
    // since become an event.
    MessageList messages;
    ASSERT_FALSE(decode(bytes, messages).has_value());
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].global_number(), messages::kRecord);
    EXPECT_EQ(number_or_nan(messages[0], "heart_rate"), 150.0);
    EXPECT_EQ(messages[1].global_number(), messages::kEvent);
    EXPECT_EQ(text_of(messages[1], "event"), "timer");
    EXPECT_EQ(text_of(messages[1], "event_type"), "stop_all");
}

// number() skips building values; over every field of the real files it must give what the
// decoded value converts to.
TEST(FitDecoder, QuickNumbersAgreeWithDecodedValuesOnRealFiles) {
    const std::filesystem::path folder =
        std::filesystem::path(COBBLESTRAND_FIXTURES_DIR) / "real/fit";
    // Counts compared fields over the whole folder, so that the check at the end can tell a real
    // comparison from a run that found little or nothing to compare.
    std::size_t compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        MessageList messages;
        // A file that does not decode is left out; this test is about numbers, not about which
        // files are accepted.
        if (decode(bytes, messages).has_value()) {
            continue;
        }
        for (std::size_t i = 0; i < messages.size(); ++i) {
            for (const auto& field : messages[i].fields()) {
                const auto expected = messages[i].find(field.number)->to_number();
                const auto quick = messages[i].number(field.number);
                // Presence has to agree first, invalid and non-numeric fields included. The values
                // are then compared exactly, except for NaN, which would differ even from itself.
                ASSERT_EQ(quick.has_value(), expected.has_value()) << entry.path() << " " << i;
                if (expected.has_value() && !std::isnan(*expected)) {
                    ASSERT_EQ(*quick, *expected) << entry.path() << " " << i;
                }
                ++compared;
            }
        }
    }
    // Without this floor the test would pass on an empty folder, or if the files stopped decoding
    // and were skipped.
    EXPECT_GT(compared, 100'000u);
}

}  // namespace
}  // namespace cobblestrand::parser::fit
