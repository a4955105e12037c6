// Files recorded by real devices and apps, from public test suites (tests/fixtures/real/fit).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "model/summary.h"
#include "parser/fit/decoder.h"
#include "parser/fit_reader.h"
#include "support/utc_time.h"

namespace cobblestrand::parser::fit_reader {
namespace {

// Reads a whole fixture as raw bytes. Binary mode matters because text mode may translate line
// endings on some platforms and change the data. A file that can't be opened is recorded as a
// failure but doesn't end the test, and the caller goes on with an empty string.
std::string fixture(std::string_view name) {
    const auto path = std::filesystem::path(COBBLESTRAND_FIXTURES_DIR) / "real/fit" / name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return {std::istreambuf_iterator<char>(in), {}};
}

// The number of record messages in the files, counted by the decoder alone.
std::size_t record_count(const std::string& bytes) {
    fit::Decoder decoder;
    std::span<const std::uint8_t> input(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                        bytes.size());
    std::size_t records = 0;
    while (!input.empty()) {
        const auto next = decoder.next(input);
        if (!next.ok()) {
            ADD_FAILURE() << next.error().text;
            // The caller compares this count with points plus skipped records, so 0 makes that
            // check fail as well for a file that has records.
            return 0;
        }
        // The bytes after a file's CRC can be the header of another file in a chain, so the
        // decoder starts afresh there and the count carries on across files.
        if (next.value().kind == fit::ObjectKind::FileCrc) {
            decoder.reset();
        } else if (next.value().kind == fit::ObjectKind::DataMessage &&
                   decoder.message().global_number() == fit::messages::kRecord) {
            ++records;
        }
        // The loop ends only because each object reports the bytes it took. Dropping exactly that
        // many puts the next header at the front of the span.
        input = input.subspan(next.value().consumed);
    }
    return records;
}

constexpr std::string_view kNoGps =
    "This FIT file has no records with valid GPS coordinates. Cobblestrand requires a GPS "
    "activity or course; indoor and sensor-only FIT files are not supported.";

TEST(FitReaderRealFiles, ActivitiesKeepEveryPositionedRecordAndOtherFilesAreRefused) {
    // Rows with an error give only the first two values, and the rest keep their defaults, which
    // are not checked for a refused file. Rows that read must give creator and label.
    const struct {
        const char* file;
        std::string error;  // empty for a file that reads
        std::size_t points = 0;
        std::size_t segments = 0;
        std::uint64_t skipped = 0;
        const char* creator = nullptr;
        const char* label = nullptr;
        const char* name = nullptr;
    } cases[] = {
        {"2013-02-06-12-11-14.fit", "", 583, 8, 7, "garmin", "Run"},
        {"2019-02-17-062644-ELEMNT-297E-195-0.fit", "", 13348, 55, 123, "wahoo_fitness", "Ride"},
        {"Activity.fit", "", 14, 1, 0, "dynastream", "Run"},
        {"activity-small-fenix2-run.fit", "", 2809, 1, 0, "garmin", "Run"},
        {"developer-types-sample.fit", "", 3424, 1, 0, "stryd", "Run"},
        {"elemnt-bolt-no-application-id-inside-developer-data-id.fit", "", 131, 1, 1,
         "wahoo_fitness", "Ride"},
        {"garmin-edge-500-activity.fit", "", 10677, 56, 9, "garmin", "Ride"},
        {"garmin-fenix-5-run.fit", "", 21, 1, 0, "garmin", "Run", "Run"},
        {"null_compressed_speed_dist.fit", "", 1808, 1, 0, "zwift", "Virtual Ride"},
        {"sample-activity.fit", "", 2965, 32, 133, "garmin", "Ride"},
        {"sample_mulitple_header.fit", "", 1462, 38, 311, "garmin", "Other", "Open Water"},
        {"MonitoringFile.fit", "FIT monitoring_b files do not contain a GPS activity or course"},
        {"Settings.fit", "FIT settings files do not contain a GPS activity or course"},
        {"nametest.FIT", "FIT settings files do not contain a GPS activity or course"},
        {"WorkoutIndividualSteps.fit", "FIT workout files do not contain a GPS activity or course"},
        {"activity-filecrc.fit",
         "Invalid FIT file: CRC value for data did not match, expected value 45525, calculated "
         "value 41429"},
        {"activity-unexpected-eof.fit", "Truncated FIT file: missing data or checksum"},
        {"strava-android-app-201.10-b1218918.fit", "Truncated FIT file: missing data or checksum"},
        {"compressed-speed-distance.fit", std::string(kNoGps)},
        {"event_timestamp.fit", std::string(kNoGps)},
    };
    for (const auto& c : cases) {
        const std::string bytes = fixture(c.file);
        const auto track = parse_fit(bytes);
        // A refused file has no track to look at, so its row ends after the kind and the exact
        // message are compared.
        if (!c.error.empty()) {
            ASSERT_FALSE(track.ok()) << c.file;
            EXPECT_EQ(track.error().kind, error::AppErrorKind::ParseError) << c.file;
            EXPECT_EQ(track.error().message, c.error) << c.file;
            continue;
        }
        // A failed ASSERT leaves the whole test, so the files further down the table are then not
        // checked.
        ASSERT_TRUE(track.ok()) << c.file << ": " << track.error().message;
        const model::UnifiedTrack& t = track.value();
        EXPECT_EQ(t.point_count(), c.points) << c.file;
        EXPECT_EQ(t.segments.size(), c.segments) << c.file;
        EXPECT_EQ(t.to_summary("t").skipped_fit_records, c.skipped) << c.file;
        // Every record message must end up either as a point or in the skipped count. For the
        // first file that is 583 + 7 = 590 records, which the decoder must also count by itself.
        EXPECT_EQ(t.point_count() + c.skipped, record_count(bytes)) << c.file;
        EXPECT_EQ(t.metadata.creator, c.creator) << c.file;
        EXPECT_EQ(t.metadata.activity_type, c.label) << c.file;
        // A null name in the table means the track must have no name. It is turned into nullopt
        // first, because a string can't be compared with a null pointer.
        EXPECT_EQ(t.metadata.name,
                  c.name == nullptr ? std::nullopt : std::optional<std::string>(c.name))
            << c.file;
        // Splitting at stops and skipped records must not leave an empty segment behind.
        for (const model::TrackSegment& segment : t.segments) {
            EXPECT_FALSE(segment.points.empty()) << c.file;
        }
    }
}

TEST(FitReaderRealFiles, DecodesTheChannelsOfARecordedRide) {
    const auto track = parse_fit(fixture("garmin-edge-500-activity.fit"));
    ASSERT_TRUE(track.ok());
    const model::TrackPoint& first = track.value().segments[0].points[0];
    // The expected degrees have four decimals, so the tolerance is one unit of the last one, about
    // 11 m of latitude.
    EXPECT_NEAR(first.lat, 43.7134, 1e-4);
    EXPECT_NEAR(first.lon, -79.3661, 1e-4);
    // Altitude is stored in fifths of a metre with an offset of 500, so 75.2 m corresponds to a
    // stored 2876. Speed is stored in thousandths, so 5.888 m/s corresponds to 5888.
    EXPECT_NEAR(*first.elevation, 75.2, 1e-9);
    EXPECT_NEAR(*first.speed, 5.888, 1e-9);
    EXPECT_EQ(first.heart_rate, 161);
    EXPECT_EQ(first.temperature, 21.0);
    EXPECT_EQ(support::time_text(*first.timestamp), "2011-09-25T13:00:22+00:00");
    // The start time comes from the first point when that point is timed.
    EXPECT_EQ(track.value().metadata.start_time, first.timestamp);
}

}  // namespace
}  // namespace cobblestrand::parser::fit_reader
