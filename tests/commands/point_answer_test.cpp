/*
 * Checks that an answer made of point lists says the same as packed binary columns and as JSON
 * text. ColumnReader decodes the columns with one offset that moves from front to back and
 * rebuilds the JSON text, which is then compared with the text the answer writes itself. Each read
 * starts where the last one ended, so the reads must keep the exact order of the layout. The later
 * tests pin the JSON text by hand and check at which point count the dispatcher goes over to
 * columns.
 */
#include "commands/point_answer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "commands/command_scenarios.h"
#include "support/json_writer.h"
#include "support/number_text.h"
#include "support/utc_time.h"

namespace cobblestrand::commands {
namespace {

// Reads the columns back into the JSON text that the page's bridge builds its value as: the
// skeleton with each {"$points":k} replaced by list k, every point with the nine members.
class ColumnReader {
  public:
    // The reader only views the bytes, so the string behind `columns` must outlive it.
    explicit ColumnReader(std::string_view columns) : in_(columns) {}

    // The header takes 16 bytes: magic, version, skeleton length and list count, 4 bytes each. The
    // skeleton follows, then padding, then the lists. A 13-byte skeleton ends at offset 29, so the
    // first list starts at 32.
    std::string json() {
        EXPECT_EQ(in_.substr(0, 4), kPointColumnsMagic);
        at_ = 4;
        EXPECT_EQ(u32(), kPointColumnsVersion);
        const std::uint32_t skeleton_length = u32();
        const std::uint32_t lists = u32();
        const std::string skeleton(in_.substr(at_, skeleton_length));
        at_ += skeleton_length;
        align();
        std::vector<std::string> texts;
        for (std::uint32_t i = 0; i < lists; ++i) {
            texts.push_back(list());
        }
        EXPECT_EQ(at_, in_.size()) << "bytes after the last list";
        std::string out = skeleton;
        for (std::uint32_t i = 0; i < lists; ++i) {
            // The closing brace is part of the search text, so that list 1 cannot match the start
            // of the placeholder of list 10.
            std::string placeholder = "{\"$points\":";
            support::append_integer(placeholder, static_cast<std::uint64_t>(i));
            placeholder += "}";
            const auto found = out.find(placeholder);
            EXPECT_NE(found, std::string::npos) << placeholder;
            out.replace(found, placeholder.size(), texts[i]);
        }
        return out;
    }

  private:
    // Reads n packed values and skips the padding behind them: 7 values of 2 bytes take 14 bytes,
    // and the next column starts 16 bytes on. The bytes are copied because the view promises no
    // alignment for T.
    template <typename T>
    std::vector<T> column(std::size_t n) {
        std::vector<T> values(n);
        EXPECT_EQ(at_ % 8, 0u) << "a column not on a multiple of 8";
        if (n > 0) {
            std::memcpy(values.data(), in_.data() + at_, n * sizeof(T));
        }
        at_ += n * sizeof(T);
        align();
        return values;
    }
    std::uint32_t u32() {
        std::uint32_t value = 0;
        std::memcpy(&value, in_.data() + at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    // The outer remainder keeps an offset that is already a multiple of 8 where it is; without it
    // 16 would move to 24.
    void align() { at_ += (8 - at_ % 8) % 8; }

    // A list starts with its point count and a bit mask of the channels it carries. Latitude and
    // longitude are present in any case; a channel whose bit is clear has no bytes at all, so its
    // vector stays empty and its member reads as null.
    std::string list() {
        const std::size_t n = u32();
        const std::uint32_t channels = u32();
        const auto lat = column<double>(n);
        const auto lon = column<double>(n);
        std::vector<double> reals[3];  // elevation, speed, temperature
        // The columns are stored by kind, not by bit number: the reals with bits 0, 4 and 5 come
        // before the counts with bits 1, 2 and 3.
        const int real_bits[] = {0, 4, 5};
        for (int i = 0; i < 3; ++i) {
            if (channels & (1u << real_bits[i])) reals[i] = column<double>(n);
        }
        // A missing count needs a presence column of its own, since every 16-bit value, 0
        // included, can be a real reading.
        std::vector<std::uint16_t> counts[3];  // heart rate, cadence, power
        std::vector<std::uint8_t> present[3];
        for (int i = 0; i < 3; ++i) {
            if (channels & (1u << (i + 1))) {
                counts[i] = column<std::uint16_t>(n);
                present[i] = column<std::uint8_t>(n);
            }
        }
        // Timestamps are one run of text plus the end offset of each. A 20-byte text, a missing
        // one and a 30-byte text give the ends 20, 20, 50; an end equal to the one before means
        // null.
        std::vector<std::uint32_t> ends;
        std::string_view texts;
        if (channels & (1u << 6)) {
            ends = column<std::uint32_t>(n);
            // An empty list has no last end to ask for, and back() on an empty vector is
            // undefined.
            texts = in_.substr(at_, n == 0 ? 0 : ends.back());
            at_ += texts.size();
            align();
        }
        std::string out = "[";
        // For reals, NaN within a present column marks the missing value, so no presence column is
        // needed.
        auto real = [&out](const std::vector<double>& values, std::size_t i) {
            if (values.empty() || std::isnan(values[i])) {
                out += "null";
            } else {
                support::append_json_float(out, values[i]);
            }
        };
        auto count = [&](int which, std::size_t i) {
            if (counts[which].empty() || !present[which][i]) {
                out += "null";
            } else {
                support::append_integer(out, static_cast<std::uint64_t>(counts[which][i]));
            }
        };
        for (std::size_t i = 0; i < n; ++i) {
            out += i == 0 ? "{\"lat\":" : ",{\"lat\":";
            real(lat, i);
            out += ",\"lon\":";
            real(lon, i);
            out += ",\"elevation\":";
            real(reals[0], i);
            out += ",\"heart_rate\":";
            count(0, i);
            out += ",\"cadence\":";
            count(1, i);
            out += ",\"power\":";
            count(2, i);
            out += ",\"speed\":";
            real(reals[1], i);
            out += ",\"temperature\":";
            real(reals[2], i);
            out += ",\"timestamp\":";
            const std::uint32_t begin = i == 0 ? 0 : (ends.empty() ? 0 : ends[i - 1]);
            if (ends.empty() || ends[i] == begin) {
                out += "null";
            } else {
                out += "\"" + std::string(texts.substr(begin, ends[i] - begin)) + "\"";
            }
            out += "}";
        }
        return out + "]";
    }

    std::string_view in_;
    std::size_t at_ = 0;
};

// The optional members stay unset and are written as null.
TrackPointData point_at(double lat, double lon) {
    TrackPointData point;
    point.lat = lat;
    point.lon = lon;
    return point;
}

TrackPointData full_point(int i) {
    TrackPointData point = point_at(46.0 + i * 1e-5, 14.0 - i * 1e-5);
    point.elevation = 300.5 + i;
    point.heart_rate = static_cast<std::uint16_t>(120 + i);
    // Alternates between the two ends of the 16-bit range, so neither can serve as a mark for a
    // missing value.
    point.cadence = static_cast<std::uint16_t>(i % 2 == 0 ? 0 : 65535);
    point.power = static_cast<std::uint16_t>(200 + i);
    point.speed = 4.25 * i;
    point.temperature = -3.5 + i;
    // Mixes whole seconds with nanoseconds, so the timestamp texts differ in length and the end
    // offsets are not evenly spaced.
    point.timestamp = *support::parse_rfc3339(i % 3 == 0 ? "2024-05-01T10:00:00Z"
                                                         : "2024-05-01T10:00:00.123456789Z");
    return point;
}

TEST(PointAnswer, ColumnsReadBackAsTheJsonTextOfTheAnswer) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    std::vector<TrackPointData> mixed{full_point(0), point_at(-0.0, kNaN), full_point(2),
                                      point_at(kInfinity, 1)};
    // Point 1 has a heart rate of 0 while point 3 has none: the first must read back as 0, the
    // second as null.
    mixed[1].elevation = -kInfinity;
    mixed[1].heart_rate = 0;
    std::vector<TrackPointData> every_channel;
    // Seven points leave the 1, 2 and 4 byte columns short of a multiple of 8, so each of them
    // needs padding.
    for (int i = 0; i < 7; ++i)
        every_channel.push_back(full_point(i));
    const struct {
        const char* name;
        std::vector<std::vector<TrackPointData>> lists;
    } cases[] = {
        {"no point", {{}}},
        {"no channel", {{point_at(1, 2), point_at(3.25, -4)}}},
        {"every channel", {every_channel}},
        {"channels on some points, numbers that are not finite", {mixed}},
        {"lists of every size", {every_channel, {}, mixed}},
    };
    for (const auto& c : cases) {
        PointAnswer answer;
        answer.lists = c.lists;
        // There is one piece more than there are lists, as the pieces stand before, between and
        // after them: two for one list, four for three.
        if (answer.lists.size() == 1) {
            answer.pieces = {"", ""};
        } else {
            // The last piece holds "$points" as a plain string and an object of its own, neither
            // of which may be taken for a placeholder.
            answer.pieces = {R"({"a":)", R"(,"b":)", R"(,"c":)", R"(,"rest":["$points",{"x":1}]})"};
        }
        const std::string columns = answer.columns();
        EXPECT_EQ(columns.size() % 8, 0u) << c.name;
        EXPECT_EQ(ColumnReader(columns).json(), answer.json()) << c.name;
    }
}

TEST(PointAnswer, TheJsonTextIsThatOfTheListOrOfThePiecesAroundIt) {
    auto single = PointAnswer::of_list({point_at(1, 2)});
    EXPECT_EQ(single.json(),
              R"([{"lat":1.0,"lon":2.0,"elevation":null,"heart_rate":null,"cadence":null,)"
              R"("power":null,"speed":null,"temperature":null,"timestamp":null}])");
    PointAnswer empty;
    empty.pieces = {"{\"a\":", ",\"b\":", "}"};
    // Both lists are empty, yet each must still appear as [] between its pieces.
    empty.lists = {{}, {}};
    EXPECT_EQ(empty.json(), R"({"a":[],"b":[]})");
    EXPECT_EQ(empty.point_count(), 0u);
}

// The dispatcher writes an answer of point lists as columns from the size it was told, else
// as JSON text; the columns carry the answer itself for its JSON text.
TEST(PointAnswer, TheDispatcherAnswersColumnsFromTheSizeItWasTold) {
    testing::TempFolder folder;
    testing::CommandCaller caller;
    const std::string id = testing::import_text(caller, folder, "loop.gpx", testing::kLakeLoopGpx);
    const std::string args = R"({"trackId":)" + testing::json_text(id) + "}";
    // No size has been set yet, so this reply shows the default and serves as the reference for
    // the rest.
    const Reply text = caller.call("get_track_data", args);
    EXPECT_EQ(text.kind, ReplyKind::Value);
    EXPECT_EQ(text.points, nullptr);

    // The loop has five points, one fewer than the size, so the reply stays text.
    caller.dispatcher().answer_point_lists_as_columns(6);
    EXPECT_EQ(caller.call("get_track_data", args), text);

    // The size itself counts: five points are enough for a size of 5.
    caller.dispatcher().answer_point_lists_as_columns(5);
    const Reply columns = caller.call("get_track_data", args);
    ASSERT_EQ(columns.kind, ReplyKind::PointColumns);
    ASSERT_NE(columns.points, nullptr);
    EXPECT_EQ(columns.points->json(), text.body);
    EXPECT_EQ(ColumnReader(columns.body).json(), text.body);

    // Without a size the dispatcher goes back to text for any answer.
    caller.dispatcher().answer_point_lists_as_columns(std::nullopt);
    EXPECT_EQ(caller.call("get_track_data", args), text);
}

}  // namespace
}  // namespace cobblestrand::commands
