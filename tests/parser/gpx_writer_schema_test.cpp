// Written GPX against the schemas it declares, GPX 1.1 and Garmin's TrackPointExtension v2, as
// strict validators and uploaders check it (tests/fixtures/schemas, read without the network).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "parser/format_dispatch.h"
#include "parser/gpx_writer.h"
#include "test_support/track_builder.h"
#include "test_support/xmllint.h"

namespace cobblestrand::parser {
namespace {

namespace fs = std::filesystem;

const std::string kSchemaOption =
    "--schema '" + (fs::path(COBBLESTRAND_FIXTURES_DIR) / "schemas" / "both.xsd").string() + "'";

// `document` without every element that starts with `open` and ends with `close`.
std::string without_elements(std::string_view document, std::string_view open,
                             std::string_view close) {
    std::string kept;
    kept.reserve(document.size());
    std::size_t from = 0;
    for (std::size_t begin; (begin = document.find(open, from)) != std::string_view::npos;) {
        kept.append(document.substr(from, begin - from));
        from = document.find(close, begin) + close.size();
    }
    kept.append(document.substr(from));
    return kept;
}

// What the writer keeps on purpose although the schemas have no room for it: the unprefixed
// power element, which fitness platforms read (GPX 1.1 takes only elements of other namespaces
// inside <extensions>).
std::string without_what_the_schemas_leave_out(std::string_view document) {
    return without_elements(document, "<power>", "</power>");
}

std::string schema_complaints(const model::UnifiedTrack& track) {
    auto written = gpx_writer::write_gpx(track);
    if (!written.ok()) {
        return written.error().message;
    }
    return testing::xmllint_complaints(without_what_the_schemas_leave_out(written.value()),
                                       kSchemaOption);
}

// Every field the writer writes, each sensor channel of a point among them.
TEST(GpxWriterSchema, ATrackWithEveryWrittenFieldIsValid) {
    model::TrackPoint full = testing::timed_point(46.5, 14.25, "2024-05-01T06:00:00.5Z");
    full.elevation = 512.25;
    full.heart_rate = 142;
    full.cadence = 88;
    full.power = 250;
    full.temperature = -3.5;
    full.speed = 4.25;
    model::TrackPoint temperature_and_power = testing::point(46.6, 14.3);
    temperature_and_power.temperature = 21.0;
    temperature_and_power.power = 180;
    // Heart rates and cadences that the extension cannot hold, from a sensor that reads nothing.
    model::TrackPoint no_readings = testing::point(46.8, 14.4);
    no_readings.heart_rate = 0;
    no_readings.cadence = 255;
    model::TrackPoint too_high = testing::point(46.9, 14.45);
    too_high.heart_rate = 300;
    too_high.speed = 0.0;
    model::UnifiedTrack track = testing::track_of(
        {{full, temperature_and_power, testing::point(46.7, 14.35), no_readings, too_high}, {}});
    track.metadata.name = "Morning & <ride>";
    track.metadata.description = "Over the pass";
    track.metadata.activity_type = "cycling";
    track.metadata.start_time = testing::utc("2024-05-01T06:00:00Z");
    EXPECT_EQ(schema_complaints(track), "");
    EXPECT_EQ(schema_complaints(model::UnifiedTrack{}), "");
}

TEST(GpxWriterSchema, TheExportOfEveryRealFileIsValid) {
    std::size_t checked = 0;
    for (const char* folder : {"gpx", "fit"}) {
        for (const auto& entry :
             fs::directory_iterator(fs::path(COBBLESTRAND_FIXTURES_DIR) / "real" / folder)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), {}};
            const auto track = parse_file(bytes, entry.path().string());
            if (!track.ok()) {
                continue;  // the files that no reader takes: the readers' tests cover them
            }
            EXPECT_EQ(schema_complaints(track.value()), "") << entry.path().filename();
            ++checked;
        }
    }
    // Every GPX fixture and the eleven FIT activities.
    EXPECT_GE(checked, 25u);
}

}  // namespace
}  // namespace cobblestrand::parser
