// What the program writes, as a user gets it through the export menu: GPX that its declared
// schemas accept, and times exactly as they were read.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "test_support/xmllint.h"
#include "workspace_fixture.h"

namespace cobblestrand::e2e {
namespace {

using namespace page;

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ExportedFiles : public Workspace {
  protected:
    // Exports the selected track through the menu and its save dialog; the file's text.
    std::string export_gpx(const std::string& name) {
        const std::filesystem::path out = harness.documents_folder() / name;
        queue_dialog_answers(Json::array({Json::array({out.string()})}));
        click_button("Export");
        click_button("GPX (.gpx)");
        wait_for("document.body.innerText.includes('File exported')", "the export's notification");
        return read_file(out);
    }
};

// A bike computer that records a heart rate of 0 while its strap reads nothing: the GPX holds only
// the heart rates that TrackPointExtension v2 can hold, and the file is valid against GPX 1.1 and
// that extension (the power element, which platforms read, aside).
TEST_F(ExportedFiles, AFitRideWithoutHeartRateReadingsExportsAsValidGpx) {
    invoke("test_seam:drop_files", {{"paths", {real_file("fit/null_compressed_speed_dist.fit")}}});
    wait_for_rows(1);
    shown_stats();
    std::string written = export_gpx("ride.gpx");
    save_screenshot("exported-fit-as-gpx");
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.find("<gpxtpx:hr>0<"), std::string::npos);
    for (std::size_t at; (at = written.find("<power>")) != std::string::npos;) {
        written.erase(at, written.find("</power>", at) + 8 - at);
    }
    const std::string schemas =
        (std::filesystem::path(COBBLESTRAND_REAL_FIXTURES) / ".." / "schemas" / "both.xsd")
            .string();
    EXPECT_EQ(testing::xmllint_complaints(written, "--schema '" + schemas + "'"), "");
}

// A ride that started in the last leap second: the file list shows its day, the answers and the
// export keep second 60.
TEST_F(ExportedFiles, ARideOverALeapSecondKeepsSecond60) {
    const std::filesystem::path ride = harness.documents_folder() / "new-year.gpx";
    std::ofstream(ride)
        << R"(<?xml version="1.0" encoding="UTF-8"?>)"
           R"(<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">)"
           R"(<trk><name>New Year</name><trkseg>)"
           R"(<trkpt lat="46.0500" lon="14.5000"><time>2016-12-31T23:59:60Z</time></trkpt>)"
           R"(<trkpt lat="46.0501" lon="14.5001"><time>2017-01-01T00:00:01Z</time></trkpt>)"
           R"(<trkpt lat="46.0502" lon="14.5002"><time>2017-01-01T00:00:02Z</time></trkpt>)"
           R"(</trkseg></trk></gpx>)";
    invoke("test_seam:drop_files", {{"paths", {ride.string()}}});
    wait_for_rows(1);
    shown_stats();
    const std::string row = file_rows()[0].get<std::string>();
    EXPECT_EQ(row.find("59:60"), std::string::npos) << row;
    EXPECT_TRUE(row.find("Dec 31, 2016") != std::string::npos ||
                row.find("Jan 1, 2017") != std::string::npos)
        << row;
    save_screenshot("leap-second-ride");

    const Json points = invoke("get_track_data", {{"trackId", "track_1"}});
    ASSERT_TRUE(points.contains("value")) << points;
    EXPECT_EQ(points["value"][0]["timestamp"], "2016-12-31T23:59:60+00:00");
    EXPECT_NE(export_gpx("new-year-out.gpx").find("<time>2016-12-31T23:59:60Z</time>"),
              std::string::npos);
}

}  // namespace
}  // namespace cobblestrand::e2e
