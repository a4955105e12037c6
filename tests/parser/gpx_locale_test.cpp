// The desktop shell switches the process to the user's locale; number texts in track files must
// not follow it.
#include <clocale>
#include <cstdio>
#include <locale>
#include <string>

#include <gtest/gtest.h>

#include "parser/gpx_reader.h"
#include "parser/gpx_writer.h"
#include "test_support/gpx_documents.h"

namespace cobblestrand::parser {
namespace {

constexpr const char* kCommaLocale = "de_DE.UTF-8";

// Switches the C and C++ global locales for the scope, as the shell does at start-up.
class ScopedLocale {
  public:
    explicit ScopedLocale(const char* name) : previous_c_(std::setlocale(LC_ALL, nullptr)) {
        active_ = std::setlocale(LC_ALL, name) != nullptr;
        if (active_) {
            previous_cpp_ = std::locale::global(std::locale(name));
        }
    }
    ~ScopedLocale() {
        std::setlocale(LC_ALL, previous_c_.c_str());
        std::locale::global(previous_cpp_);
    }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    bool active() const { return active_; }

  private:
    std::string previous_c_;
    std::locale previous_cpp_;
    bool active_ = false;
};

TEST(GpxUnderCommaLocale, ReadsAndWritesDecimalPoints) {
    const ScopedLocale locale(kCommaLocale);
    ASSERT_TRUE(locale.active()) << "the locale " << kCommaLocale
                                 << " is missing; scripts/setup makes it";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5")
        << "the locale does not write a decimal comma, so this test proves nothing";

    const auto read = gpx_reader::parse_gpx(testing::gpx_document(
        "<trk><trkseg><trkpt lat=\"47.5\" lon=\"8,25\"><ele>312.25</ele><extensions>"
        "<tpx2:atemp>21.5</tpx2:atemp><tpx2:speed>3,5</tpx2:speed></extensions></trkpt>"
        "</trkseg></trk>"));
    ASSERT_TRUE(read.ok()) << read.error().message;
    const model::TrackPoint& p = read.value().segments.at(0).points.at(0);
    EXPECT_EQ(p.lat, 47.5);
    EXPECT_EQ(p.lon, 0.0);  // a decimal comma is no number in a GPX file, whatever the locale
    EXPECT_EQ(p.elevation, 312.25);
    EXPECT_EQ(p.temperature, 21.5);
    EXPECT_EQ(p.speed, std::nullopt);

    model::UnifiedTrack track = read.value();
    track.segments[0].points[0].speed = 3.5;
    const auto written = gpx_writer::write_gpx(track);
    ASSERT_TRUE(written.ok());
    EXPECT_NE(written.value().find("<trkpt lat=\"47.5000000\" lon=\"0.0000000\"><ele>312.2</ele>"),
              std::string::npos)
        << written.value();
    EXPECT_NE(
        written.value().find("<gpxtpx:atemp>21.5</gpxtpx:atemp><gpxtpx:speed>3.50</gpxtpx:speed>"),
        std::string::npos)
        << written.value();
}

}  // namespace
}  // namespace cobblestrand::parser
