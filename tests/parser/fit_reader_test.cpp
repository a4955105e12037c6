/*
 * Builds small FIT files in memory, runs them through the reader and checks the resulting track or
 * the exact error text. ActivityFile appends messages in the order of its calls, and that order is
 * part of what many tests check, since it decides where segments split and which name wins. Its
 * records share a clock that moves on one second per record. The bytes then go to read, which
 * expects success, or to error_of, which yields the message. Tests that need other field layouts
 * use FitFileBuilder directly, and the test of number runs the decoder without the reader.
 */
#include "parser/fit_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "parser/fit/decoder.h"
#include "test_support/fit_file_builder.h"
#include "test_support/track_builder.h"

namespace cobblestrand::parser::fit_reader {
namespace {

using namespace fit::base_types;
using testing::FitField;
using testing::FitFileBuilder;
using testing::FitValue;
using testing::semicircles;

// The largest signed 32-bit value marks a sint32 field as having no value. For enum and uint8
// fields the marker is 0xFF.
constexpr std::int64_t kNoPosition = 0x7FFF'FFFF;
constexpr std::int64_t kNone8 = 0xFF;
// A field is given as its number, its size in bytes and its base type. The size must agree with
// the values written for it, as the reader finds each field by adding up the sizes before it.
constexpr FitField kTimestamp{253, 4, kUint32};
constexpr FitField kLatitude{0, 4, kSint32};
constexpr FitField kLongitude{1, 4, kSint32};

// Local numbers tie each data message to the definition last written under the same number. They
// have meaning only inside the file and are distinct here so that the definitions don't replace
// one another.
enum Local : std::uint8_t {
    kFileIdLocal,
    kRecordLocal,
    kEventLocal,
    kSessionLocal,
    kSportLocal,
    kCourseLocal
};

// Enumeration values of the FIT profile used below.
constexpr std::int64_t kTimer = 0, kLap = 9;
// Of these types, the three stops split a track when they belong to a timer event, while a start
// alone does not.
constexpr std::int64_t kStart = 0, kStop = 1, kStopAll = 4, kStopDisableAll = 9;

// The first record of each ActivityFile has this time, so in a chain of two such files the second
// goes back to it.
constexpr std::string_view kFirstTime = "2024-05-01T10:00:00Z";

// An activity file with the common messages defined: records of time and position, timer
// events, sessions, sport messages with a name, and course messages.
class ActivityFile {
  public:
    // Definitions have to precede the messages that use them, so they are written up front. The
    // one for file_id is left to file_id(), which lets a test build a file without that message or
    // put it after the records.
    ActivityFile() {
        builder_.define(kRecordLocal, fit::messages::kRecord, {kTimestamp, kLatitude, kLongitude})
            .define(kEventLocal, fit::messages::kEvent, {kTimestamp, {0, 1, kEnum}, {1, 1, kEnum}})
            .define(kSessionLocal, fit::messages::kSession, {{5, 1, kEnum}, {6, 1, kEnum}})
            .define(kSportLocal, fit::messages::kSport,
                    {{0, 1, kEnum}, {1, 1, kEnum}, {3, 16, kString}})
            .define(kCourseLocal, fit::messages::kCourse, {{4, 1, kEnum}, {5, 16, kString}});
    }

    // The defaults are the invalid markers of uint16 and uint32, so file_id(4) gives a file type
    // but neither a manufacturer nor a creation time.
    ActivityFile& file_id(std::int64_t type, std::int64_t manufacturer = 0xFFFF,
                          std::int64_t time_created = 0xFFFF'FFFF) {
        builder_
            .define(kFileIdLocal, fit::messages::kFileId,
                    {{0, 1, kEnum}, {1, 2, kUint16}, {4, 4, kUint32}})
            .message(kFileIdLocal, {type, manufacturer, time_created});
        return *this;
    }
    // A record one second after the previous one.
    ActivityFile& point(double lat = 46.0, double lon = 14.0) {
        return record(semicircles(lat), semicircles(lon));
    }
    ActivityFile& record(std::int64_t lat, std::int64_t lon) {
        builder_.message(kRecordLocal, {next_time(), lat, lon});
        return *this;
    }
    // Only the latitude is missing. One absent coordinate is enough for the record to be skipped,
    // and the clock still moves on.
    ActivityFile& unpositioned() { return record(kNoPosition, semicircles(14.0)); }
    // The event takes the current second without using it up, so it has the same time as the
    // record that follows. After one point, both are at 10:00:01.
    ActivityFile& event(std::int64_t event, std::int64_t type) {
        builder_.message(kEventLocal, {testing::fit_time(kFirstTime) + seconds_, event, type});
        return *this;
    }
    ActivityFile& session(std::int64_t sport, std::int64_t sub_sport = kNone8) {
        builder_.message(kSessionLocal, {sport, sub_sport});
        return *this;
    }
    // The sub-sport is marked as absent, so a label can only come from the sport number.
    ActivityFile& sport(std::int64_t sport, std::string name = "") {
        builder_.message(kSportLocal, {sport, kNone8, std::move(name)});
        return *this;
    }
    ActivityFile& course(std::string name) {
        builder_.message(kCourseLocal, {kNone8, std::move(name)});
        return *this;
    }
    // Gives access to header and checksum overrides. On a temporary ActivityFile the reference is
    // valid only until the end of the full expression, so build() has to be called in the same
    // chain.
    FitFileBuilder& builder() { return builder_; }
    std::string build() const { return builder_.build(); }

  private:
    // The increment comes after the value is taken, so the first record is at kFirstTime itself
    // and the next one a second later.
    std::int64_t next_time() { return testing::fit_time(kFirstTime) + seconds_++; }

    FitFileBuilder builder_;
    std::int64_t seconds_ = 0;
};

// A file that reads gives "no error", so accepted and refused files can share one table.
std::string error_of(const std::string& bytes) {
    const auto track = parse_fit(bytes);
    return track.ok() ? "no error" : track.error().message;
}

std::vector<std::size_t> segment_sizes(const model::UnifiedTrack& track) {
    std::vector<std::size_t> sizes;
    for (const auto& segment : track.segments) {
        sizes.push_back(segment.points.size());
    }
    return sizes;
}

// For files that must read. A refusal is recorded with its message and an empty track is returned,
// so the test goes on and its later checks see no segments.
model::UnifiedTrack read(const std::string& bytes) {
    auto track = parse_fit(bytes);
    if (!track.ok()) {
        ADD_FAILURE() << track.error().message;
        return {};
    }
    return std::move(track).value();
}

TEST(FitReader, ChecksTheChainOfFilesBeforeDecoding) {
    const std::string one = ActivityFile().point().build();
    std::string no_data_type = one;
    // The signature .FIT takes bytes 8 to 11 of the header, so this turns it into .FxT and leaves
    // all sizes as they were.
    no_data_type[10] = 'x';
    // Declare three bytes less than the records hold and drop three, so that the chain still adds
    // up but the last record runs past the declared data.
    const auto short_size = static_cast<std::uint32_t>(one.size() - 14 - 2 - 3);
    // The builder writes the smaller size into the header but still writes the full record, which
    // is why the bytes have to be cut by hand afterwards.
    std::string overrun = ActivityFile().point().builder().data_size(short_size).build();
    // The last five bytes are three of data and the two of the CRC, so this removes data and keeps
    // the checksum in place. The overrun has to be reported rather than a checksum mismatch.
    overrun.erase(overrun.size() - 5, 3);
    // The value appears as 258 in the expected message, as 0x0102 is 1 * 256 + 2.
    const std::string bad_crc = ActivityFile().point().builder().file_crc(0x0102).build();
    // Sizes and signatures are checked along the whole chain, so two good files don't help when a
    // third is cut off, and a single byte after a file counts as the start of another header. The
    // computed CRC in the expected text is read from the last two bytes of the good file, low byte
    // first. In the raw case, 0x07 is a data message for local number 7, and it sits at 0xe
    // because the header takes 14 bytes. A header CRC of 0 means that none was given.
    const struct {
        const char* name;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"no bytes", "", "Empty FIT file"},
        {"11 bytes", one.substr(0, 11), "Invalid FIT header"},
        {"header size 13", ActivityFile().point().builder().header_size(13).build(),
         "Invalid FIT header"},
        {"no .FIT", no_data_type, "Invalid FIT header"},
        {"data size past the end", ActivityFile().point().builder().data_size(1000).build(),
         "Truncated FIT file: missing data or checksum"},
        {"half the file CRC missing", one.substr(0, one.size() - 1),
         "Truncated FIT file: missing data or checksum"},
        {"a stray byte after the last file", one + "x", "Invalid FIT header"},
        {"a third file cut off", one + one + one.substr(0, 20),
         "Truncated FIT file: missing data or checksum"},
        {"wrong file CRC", bad_crc,
         "Invalid FIT file: CRC value for data did not match, expected value 258, calculated "
         "value " +
             std::to_string(static_cast<std::uint8_t>(one[one.size() - 2]) |
                            static_cast<std::uint8_t>(one[one.size() - 1]) << 8)},
        {"undefined local message", FitFileBuilder().raw("\x07").build(),
         "Invalid FIT file: No definition found for local message number 7 at position 0xe"},
        {"a record past the declared data", overrun,
         "Invalid FIT file: value error: FIT data overruns its declared length"},
        {"12-byte header", ActivityFile().point().builder().header_size(12).build(), "no error"},
        {"14-byte header with CRC 0", ActivityFile().point().builder().header_crc(0).build(),
         "no error"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of(c.bytes), c.error) << c.name;
    }
}

TEST(FitReader, ReadsChainedFilesAsOneTrack) {
    // Manufacturer numbers, which the reader turns into the creator names "garmin" and
    // "development".
    const std::int64_t garmin = 1, development = 255;
    const std::string first = ActivityFile()
                                  .file_id(4, garmin, testing::fit_time("2024-05-01T09:00:00Z"))
                                  .point(46.0, 14.0)
                                  .point(46.1, 14.1)
                                  .build();
    const std::string second =
        ActivityFile()
            .file_id(4, development, testing::fit_time("2024-05-02T09:00:00Z"))
            .point(46.2, 14.2)
            .build();
    const model::UnifiedTrack track = read(first + second);
    // The border between two files is not a split, so 2 + 1 points make one segment of 3. The
    // start time is that of the first point and not the 09:00 of either file_id.
    EXPECT_EQ(segment_sizes(track), (std::vector<std::size_t>{3}));
    EXPECT_EQ(track.metadata.creator, "development");
    EXPECT_EQ(track.metadata.start_time, testing::utc(kFirstTime));
    // Index 2 is the only point of the second file, which shows that the points follow the order
    // of the chain.
    EXPECT_NEAR(track.segments[0].points[2].lat, 46.2, 1e-7);

    // The last file_id decides the creator, even when it names none.
    const std::string anonymous = ActivityFile().file_id(4).point().build();
    EXPECT_EQ(read(first + anonymous).metadata.creator, std::nullopt);
    EXPECT_EQ(read(first + anonymous).metadata.start_time, testing::utc(kFirstTime));
}

TEST(FitReader, TakesTheFirstTimeCreatedWhenNoPointIsTimed) {
    // Builds a file whose records have a position but no timestamp field, leaving the creation
    // time as the only time in it.
    auto untimed = [](std::string_view created) {
        FitFileBuilder builder;
        builder.define(0, fit::messages::kFileId, {{0, 1, kEnum}, {4, 4, kUint32}})
            .message(0, {4, testing::fit_time(created)})
            .define(1, fit::messages::kRecord, {kLatitude, kLongitude})
            .message(1, {semicircles(46), semicircles(14)});
        return builder.build();
    };
    const model::UnifiedTrack track =
        read(untimed("2024-05-01T09:00:00Z") + untimed("2024-05-02T09:00:00Z"));
    EXPECT_EQ(track.segments[0].points[0].timestamp, std::nullopt);
    // The first creation time in the chain wins here, whereas the creator is taken from the last
    // file_id.
    EXPECT_EQ(track.metadata.start_time, testing::utc("2024-05-01T09:00:00Z"));
}

TEST(FitReader, SplitsSegmentsAtTimerStopsSessionsAndSkippedRecords) {
    // A split takes effect only when a further point follows, so two stops in a row cause one
    // split and a stop at the end leaves no empty segment. Skipped records split too: three in a
    // row give {1, 1} and the text "3". A semicircle is 180 / 2^31 degrees, so 1073741824, which
    // is 2^30, is exactly 90 and still valid, while 1073741825 lies just above and is skipped.
    const struct {
        const char* name;
        ActivityFile file;
        std::vector<std::size_t> sizes;
        std::optional<std::string> skipped;
    } cases[] = {
        {"stop_all then start",
         ActivityFile().point().point().event(kTimer, kStopAll).event(kTimer, kStart).point(),
         {2, 1},
         std::nullopt},
        {"start alone", ActivityFile().point().event(kTimer, kStart).point(), {2}, std::nullopt},
        {"stop_all of a lap event",
         ActivityFile().point().event(kLap, kStopAll).point(),
         {2},
         std::nullopt},
        {"two stops in a row",
         ActivityFile().point().event(kTimer, kStop).event(kTimer, kStopAll).point(),
         {1, 1},
         std::nullopt},
        {"stop_disable_all",
         ActivityFile().point().event(kTimer, kStopDisableAll).point(),
         {1, 1},
         std::nullopt},
        {"session", ActivityFile().point().session(1).point(), {1, 1}, std::nullopt},
        {"session after the last stop",
         ActivityFile().point().point().event(kTimer, kStopAll).session(1),
         {2},
         std::nullopt},
        {"three records without a position",
         ActivityFile().point().unpositioned().unpositioned().unpositioned().point(),
         {1, 1},
         "3"},
        {"latitude just above 90",
         ActivityFile().point().record(1073741825, 0).point(),
         {1, 1},
         "1"},
        {"latitude 90 and longitude -180",
         ActivityFile().record(1073741824, -2147483648LL),
         {1},
         std::nullopt},
    };
    for (const auto& c : cases) {
        const model::UnifiedTrack track = read(c.file.build());
        EXPECT_EQ(segment_sizes(track), c.sizes) << c.name;
        const auto skipped = track.metadata.extensions.find(model::kFitSkippedRecordsKey);
        if (c.skipped.has_value()) {
            ASSERT_NE(skipped, track.metadata.extensions.end()) << c.name;
            EXPECT_EQ(skipped->second, *c.skipped) << c.name;
        } else {
            // With nothing skipped the key is left out altogether, not stored as "0".
            EXPECT_TRUE(track.metadata.extensions.empty()) << c.name;
        }
    }
    const model::UnifiedTrack edges =
        read(ActivityFile().record(1073741824, -2147483648LL).build());
    // Exact comparison works here because 2^30 and -2^31 semicircles convert to 90 and -180
    // without rounding.
    EXPECT_EQ(edges.segments[0].points[0].lat, 90.0);
    EXPECT_EQ(edges.segments[0].points[0].lon, -180.0);
}

TEST(FitReader, RefusesFilesWithoutAnyPositionedRecord) {
    const std::string message =
        error_of(ActivityFile().file_id(4).unpositioned().unpositioned().build());
    EXPECT_EQ(
        message,
        "This FIT file has no records with valid GPS coordinates. Cobblestrand requires a GPS "
        "activity or course; indoor and sensor-only FIT files are not supported.");
    // Pins the length as well, so a space lost or doubled where the literals join would show up.
    EXPECT_EQ(message.size(), 156u);
    // A file without any record gets the same message as one whose records all lack a position.
    EXPECT_EQ(error_of(ActivityFile().file_id(4).build()), message);
    // One positioned record is enough for the file to be accepted, even after a skipped one.
    EXPECT_EQ(read(ActivityFile().unpositioned().point().build()).point_count(), 1u);
}

// One record with the given extra fields after time and position.
model::TrackPoint point_with(std::vector<FitField> fields, std::vector<FitValue> values) {
    std::vector<FitField> all = {kTimestamp, kLatitude, kLongitude};
    all.insert(all.end(), fields.begin(), fields.end());
    std::vector<FitValue> all_values = {testing::fit_time(kFirstTime), semicircles(46),
                                        semicircles(14)};
    all_values.insert(all_values.end(), values.begin(), values.end());
    const model::UnifiedTrack track = read(
        FitFileBuilder().define(0, fit::messages::kRecord, all).message(0, all_values).build());
    // If the reader refused the file, read has already recorded the failure, and a default point
    // avoids indexing a segment that isn't there.
    return track.segments.empty() ? model::TrackPoint{} : track.segments[0].points[0];
}

TEST(FitReader, PrefersValidEnhancedAltitudeAndSpeedOverTheRawFields) {
    const FitField altitude{2, 2, kUint16}, enhanced_altitude{78, 4, kUint32};
    const FitField speed{6, 2, kUint16}, enhanced_speed{73, 4, kUint32}, packed{8, 3, kByte};
    const std::int64_t none32 = 0xFFFF'FFFF;
    // The speed is in the low 12 bits, with the first byte lowest: 0x1C2 is 450. The upper 12 bits
    // hold a distance, which is 0 here.
    const std::vector<std::uint8_t> packed_4_5_ms = {0xC2, 0x01, 0x00};  // 450 hundredths of m/s
    // Altitudes are value / 5 - 500, so 2600 gives 20 m and 2650 gives 30 m, and speeds are value
    // / 1000. Differing raw values show which field was used. An enhanced field counts only if it
    // holds a value; with the invalid marker the plain or packed field is used instead.
    const struct {
        const char* name;
        model::TrackPoint point;
        std::optional<double> elevation;
        std::optional<double> speed;
    } cases[] = {
        {"both altitudes", point_with({altitude, enhanced_altitude}, {2600, 2650}), 30.0,
         std::nullopt},
        {"invalid enhanced altitude", point_with({altitude, enhanced_altitude}, {2600, none32}),
         20.0, std::nullopt},
        {"invalid altitude alone", point_with({altitude}, {0xFFFF}), std::nullopt, std::nullopt},
        {"both speeds", point_with({speed, enhanced_speed}, {5000, 6000}), std::nullopt, 6.0},
        {"invalid enhanced speed", point_with({speed, enhanced_speed}, {5000, none32}),
         std::nullopt, 5.0},
        {"packed speed", point_with({packed, enhanced_speed}, {packed_4_5_ms, none32}),
         std::nullopt, 4.5},
        {"packed speed and enhanced speed",
         point_with({packed, enhanced_speed}, {packed_4_5_ms, 6000}), std::nullopt, 6.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.point.elevation, c.elevation) << c.name;
        EXPECT_EQ(c.point.speed, c.speed) << c.name;
    }
}

TEST(FitReader, KeepsOnlyWholeSensorValuesThatFitAndKeepsThePointRegardless) {
    // What is kept has to be a whole number from 0 to 65535. Zero is a reading and not an absence,
    // and 120.0 passes where 120.5 does not. The invalid marker depends on the base type: 0xFF
    // means absent in a uint8, but 65535 in a uint32 is an ordinary value, since the marker there
    // is 0xFFFFFFFF.
    const struct {
        const char* name;
        FitField field;
        FitValue value;
        std::optional<std::uint16_t> kept;
    } cases[] = {
        {"heart rate 254", {3, 1, kUint8}, 254, 254},
        {"heart rate 0", {3, 1, kUint8}, 0, 0},
        {"heart rate invalid", {3, 1, kUint8}, 0xFF, std::nullopt},
        {"heart rate as a fraction", {3, 4, kFloat32}, 120.5, std::nullopt},
        {"heart rate as a whole float", {3, 4, kFloat32}, 120.0, 120},
        {"heart rate negative", {3, 2, kSint16}, -5, std::nullopt},
        {"heart rate above 65535", {3, 4, kUint32}, 70000, std::nullopt},
        {"heart rate 65535 in 32 bits", {3, 4, kUint32}, 65535, 65535},
    };
    for (const auto& c : cases) {
        const model::TrackPoint point = point_with({c.field}, {c.value});
        EXPECT_EQ(point.heart_rate, c.kept) << c.name;
        // A sensor value that is dropped must not take the record's position with it.
        EXPECT_NEAR(point.lat, 46.0, 1e-7) << c.name;
    }
    // Unlike the heart rate, the temperature may be negative, which is why its field is signed
    // here.
    const model::TrackPoint sensors =
        point_with({{4, 1, kUint8}, {7, 2, kUint16}, {13, 1, kSint8}}, {90, 250, -12});
    EXPECT_EQ(sensors.cadence, 90);
    EXPECT_EQ(sensors.power, 250);
    EXPECT_EQ(sensors.temperature, -12.0);
    EXPECT_EQ(sensors.timestamp, testing::utc(kFirstTime));
    // Infinity fits a float field but is no usable temperature, so it is dropped.
    EXPECT_EQ(
        point_with({{13, 4, kFloat32}}, {std::numeric_limits<double>::infinity()}).temperature,
        std::nullopt);
}

TEST(FitReader, NamesTheActivityFromSportAndSubSport) {
    const std::int64_t running = 1, cycling = 2, swimming = 5, walking = 11, cross_country = 12,
                       alpine = 13, rowing = 15, hiking = 17, generic = 0;
    // The sub-sport refines cycling: 6 and 58 give a virtual ride, 28 and 47 an e-bike ride, and 7
    // stays a plain ride. A sport without a label of its own, or a number that is not known, such
    // as 200, gives "Other".
    const struct {
        std::int64_t sport;
        std::int64_t sub_sport;
        const char* label;
    } cases[] = {
        {hiking, kNone8, "Hike"},     {cycling, kNone8, "Ride"},     {cycling, 7, "Ride"},
        {cycling, 6, "Virtual Ride"}, {cycling, 58, "Virtual Ride"}, {cycling, 28, "E-Bike Ride"},
        {cycling, 47, "E-Bike Ride"}, {running, 1, "Run"},           {walking, kNone8, "Walk"},
        {swimming, kNone8, "Swim"},   {alpine, kNone8, "Ski"},       {cross_country, kNone8, "Ski"},
        {rowing, kNone8, "Other"},    {generic, kNone8, "Other"},    {200, kNone8, "Other"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read(ActivityFile().point().session(c.sport, c.sub_sport).build())
                      .metadata.activity_type,
                  c.label)
            << c.sport << "/" << c.sub_sport;
    }
    // A sport message and a session that agree count as one activity. In the next check they
    // differ, running against cycling, and neither wins: the label becomes "Other".
    EXPECT_EQ(
        read(ActivityFile().sport(running).point().session(running).build()).metadata.activity_type,
        "Run");
    EXPECT_EQ(
        read(ActivityFile().sport(running).point().session(cycling).build()).metadata.activity_type,
        "Other");
    // An absent sport gives no label at all, unlike generic, which is a real value and gives
    // "Other".
    EXPECT_EQ(read(ActivityFile().point().session(kNone8).build()).metadata.activity_type,
              std::nullopt);
    EXPECT_EQ(read(ActivityFile().point().build()).metadata.activity_type, std::nullopt);
}

TEST(FitReader, TakesTheNameFromTheFirstSportNameAndFromEachCourse) {
    // Sport messages only fill a name that is still missing, and an empty one doesn't count, so
    // "Evening" is used after "". A course replaces whatever is there, even with nothing:
    // "Morning" followed by a nameless course leaves no name. After a named course, a later sport
    // name is ignored.
    const struct {
        const char* name;
        ActivityFile file;
        std::optional<std::string> expected;
    } cases[] = {
        {"first sport name", ActivityFile().sport(1, "Morning").sport(1, "Evening").point(),
         "Morning"},
        {"empty sport name", ActivityFile().sport(1, "").sport(1, "Evening").point(), "Evening"},
        {"course after sport", ActivityFile().sport(1, "Morning").course("Loop").point(), "Loop"},
        {"course without a name", ActivityFile().sport(1, "Morning").course("").point(),
         std::nullopt},
        {"sport after course", ActivityFile().course("Loop").sport(1, "Morning").point(), "Loop"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read(c.file.build()).metadata.name, c.expected) << c.name;
    }
}

TEST(FitReader, AcceptsActivityAndCourseFilesOnly) {
    // 4 is an activity and 6 a course. 0xFF marks the type as absent, which is accepted like a
    // file without file_id. A type that is not known is refused with its number in the message.
    const struct {
        std::int64_t type;
        std::string error;
    } cases[] = {
        {4, "no error"},
        {6, "no error"},
        {0xFF, "no error"},
        {2, "FIT settings files do not contain a GPS activity or course"},
        {32, "FIT monitoring_b files do not contain a GPS activity or course"},
        {99, "FIT unknown_variant_99 files do not contain a GPS activity or course"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of(ActivityFile().file_id(c.type).point().build()), c.error) << c.type;
    }
    // The file type is checked even where the file has positions before it.
    EXPECT_EQ(error_of(ActivityFile().point().file_id(2).build()),
              "FIT settings files do not contain a GPS activity or course");
    // The creation time in 2020 differs from the record's time, which shows that a timed point
    // takes precedence in a course file as well.
    const model::UnifiedTrack course = read(
        ActivityFile().file_id(6, 255, testing::fit_time("2020-01-01T00:00:00Z")).point().build());
    EXPECT_EQ(course.metadata.start_time, testing::utc(kFirstTime));
    EXPECT_EQ(course.metadata.description, std::nullopt);
    EXPECT_TRUE(course.track_extensions.empty());
    EXPECT_EQ(course.source_path, std::nullopt);
}

TEST(FitReader, NumberConvertsIntegersFloatsAndTimesButNotTexts) {
    // Fields 3, 5 and 8 of file_id are serial_number, number and product_name. The definition
    // gives the first two a float type, so that fractions and NaN can be stored under names that
    // number can look up.
    const std::string bytes = FitFileBuilder()
                                  .define(0, fit::messages::kFileId,
                                          {{0, 1, kEnum},
                                           {4, 4, kUint32},
                                           {3, 4, kFloat32},
                                           {5, 4, kFloat32},
                                           {8, 4, kString}})
                                  .message(0, {4, testing::fit_time("2024-05-01T10:00:00Z"), 2.5,
                                               std::numeric_limits<double>::quiet_NaN(), "abc"})
                                  .build();
    fit::Decoder decoder;
    fit::MessageList messages;
    std::span<const std::uint8_t> input(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                        bytes.size());
    while (!input.empty()) {
        const auto next = decoder.next(input);
        ASSERT_TRUE(next.ok());
        // The header, the definition and the CRC also come by as objects, but only data messages
        // have fields to decode. The file has one such message, so it is at index 0.
        if (next.value().kind == fit::ObjectKind::DataMessage) {
            decoder.decode(decoder.message(), messages);
        }
        input = input.subspan(next.value().consumed);
    }
    const fit::DecodedMessage file_id = messages[0];
    // A time comes back as Unix seconds, and 1714557600 is 2024-05-01T10:00:00Z.
    EXPECT_EQ(number(file_id, "time_created"), 1714557600.0);
    EXPECT_EQ(number(file_id, "serial_number"), 2.5);
    // NaN counts as no number, so callers need no check of their own for it.
    EXPECT_EQ(number(file_id, "number"), std::nullopt);
    EXPECT_EQ(number(file_id, "product_name"), std::nullopt);
    // The type is stored as 4 but decoded to a text, and texts are not converted. The manufacturer
    // below is absent because the definition doesn't have it.
    EXPECT_EQ(number(file_id, "type"), std::nullopt);
    EXPECT_EQ(number(file_id, "manufacturer"), std::nullopt);
}

// A definition may repeat a field of no bytes that the profile expands into components. None of
// them ever has a value, and they must not make every record of a few bytes look through hundreds
// of them: this file of a megabyte took two seconds to read.
TEST(FitReader, FieldsOfNoBytesExpandIntoNothing) {
    constexpr std::size_t kRecords = 100'000;
    constexpr std::uint8_t kAltitude = 2, kCompressedSpeedDistance = 8;
    std::vector<FitField> fields = {kLatitude, kLongitude};
    // The fields alternate between two numbers that have components. With the two coordinates and
    // the real speed field that makes 253 fields, which still fits the one-byte field count of a
    // definition.
    for (std::size_t i = 0; i < 250; ++i) {
        fields.push_back({i % 2 == 0 ? kCompressedSpeedDistance : kAltitude, 0, kByte});
    }
    // The same field number with real bytes comes last, so its speed must still be found behind
    // the empty fields before it.
    fields.push_back({kCompressedSpeedDistance, 3, kByte});
    FitFileBuilder builder;
    builder.define(0, fit::messages::kRecord, fields);
    // The records are put together by hand and repeated, starting with a header byte of 0, which
    // means a data message for local number 0. Each one is 1 + 8 + 3 = 12 bytes, so the file holds
    // about 1.2 MB of data.
    std::string record(1, '\0');
    for (const std::int64_t value : {semicircles(46.0), semicircles(14.0)}) {
        // The lowest byte goes first, in the byte order the definition declares.
        for (std::size_t i = 0; i < 4; ++i) {
            record.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    }
    // The length is passed explicitly because the literal contains a zero byte, at which the
    // string would otherwise end. 0x1F4 is 500 hundredths.
    record.append("\xF4\x01\x00", 3);  // a speed of 5 m/s
    std::string records;
    for (std::size_t i = 0; i < kRecords; ++i) {
        records.append(record);
    }

    const model::UnifiedTrack track = read(builder.raw(records).build());
    // Has to be an ASSERT, since back() on an empty list of segments would be undefined.
    ASSERT_EQ(track.point_count(), kRecords);
    const model::TrackPoint& last = track.segments.back().points.back();
    EXPECT_NEAR(last.lat, 46.0, 1e-6);
    EXPECT_EQ(last.speed, 5.0);
    // An altitude field of no bytes must count as absent and not as a stored 0, which would read
    // as -500 m.
    EXPECT_EQ(last.elevation, std::nullopt);
}

}  // namespace
}  // namespace cobblestrand::parser::fit_reader
