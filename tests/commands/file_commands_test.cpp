/*
 * Exercises opening, listing, reading, exporting and closing tracks with real files in a temporary
 * folder. Content usually goes in through import_text, and the returned id then feeds the later
 * commands of the same caller. Several tests close the loop by importing an exported file again
 * and comparing its points with the first ones. Others pin exact reply text, error messages and
 * the order in which checks happen, so a change in wording or member order fails here.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "commands/command_scenarios.h"

namespace cobblestrand::commands {
namespace {

using namespace cobblestrand::testing;

// Quotes the id through json_text, so ids with unusual characters still make valid JSON.
std::string track_args(std::string_view id) { return R"({"trackId":)" + json_text(id) + "}"; }

TEST(FileCommands, IdsAreHandedOutOnceAndListedWhileOpen) {
    TempFolder folder;
    CommandCaller caller;
    EXPECT_EQ(caller.value("list_files"), "[]");
    EXPECT_EQ(import_text(caller, folder, "a.gpx", kLakeLoopGpx), "track_1");
    EXPECT_EQ(import_text(caller, folder, "b.gpx", kLakeLoopGpx), "track_2");
    EXPECT_EQ(caller.value("close_file", track_args("track_1")), "null");
    // Closing is idempotent: an id already closed answers null again instead of an error.
    EXPECT_EQ(caller.value("close_file", track_args("track_1")), "null");
    // The upper-case id matches no track, so the call succeeds without closing track_2, as the
    // listing below confirms.
    EXPECT_EQ(caller.value("close_file", R"({"trackId":"TRACK_2","extra":true})"), "null");
    // Track_1 is free by now, yet the next import gets track_3: closing does not release an id for
    // reuse.
    EXPECT_EQ(import_text(caller, folder, "c.gpx", kLakeLoopGpx), "track_3");

    std::set<std::string> listed;
    for (const auto& summary : parsed(caller.value("list_files"))) {
        listed.insert(summary["id"].get<std::string>());
        // The count catches a summary member added or dropped; the import test below spells out
        // the same 16.
        EXPECT_EQ(summary.size(), 16u);
    }
    EXPECT_EQ(listed, (std::set<std::string>{"track_2", "track_3"}));
    // The trailing space is neither trimmed nor ignored, and the error repeats the id as sent.
    EXPECT_EQ(caller.call("get_track_data", track_args("track_2 ")),
              Reply::error(error::AppError::track_not_found("track_2 ")));
}

// A page started afresh lists the tracks as the back end answers them: in the order the page
// added them, which is the order they were stored (a split's parts, a track put back by undoing
// a split, after all that came before).
TEST(FileCommands, ListsTracksInTheOrderTheyWereStored) {
    TempFolder folder;
    CommandCaller caller;
    std::vector<std::string> expected;
    // Twelve tracks take the ids past track_9. A listing sorted as text would put track_10 before
    // track_2 and fail; with fewer than ten tracks both orders would look alike.
    for (int i = 0; i < 12; ++i) {
        expected.push_back(import_text(caller, folder, "loop.gpx", kLakeLoopGpx));
    }
    auto listed = [&caller] {
        std::vector<std::string> ids;
        for (const auto& summary : parsed(caller.value("list_files"))) {
            ids.push_back(summary["id"].get<std::string>());
        }
        return ids;
    };
    EXPECT_EQ(listed(), expected);

    const auto split =
        parsed(caller.value("split_track", R"({"trackId":"track_2","splitIndex":2})"));
    // Index 1 holds track_2, which the split replaces. Its parts then follow the 11 remaining ids,
    // at positions 11 and 12.
    expected.erase(expected.begin() + 1);
    expected.push_back(split["part1"]["id"].get<std::string>());
    expected.push_back(split["part2"]["id"].get<std::string>());
    EXPECT_EQ(listed(), expected);

    // The two parts are named by their positions in the expected list, so this must run before the
    // resize below removes them.
    caller.value("undo_split", R"({"part1Id":)" + json_text(expected[11]) + R"(,"part2Id":)" +
                                   json_text(expected[12]) + "}");
    // Cutting back to 11 drops both parts. Track_2 returns under its old id but at the end, not in
    // its former second place.
    expected.resize(11);
    expected.push_back("track_2");
    EXPECT_EQ(listed(), expected);
}

TEST(FileCommands, ImportAnswersTheSummaryWithTheStemAsNameAndThePathAsGiven) {
    TempFolder folder;
    CommandCaller caller;
    const std::string path = folder.write("morning.gpx", kUntimedGpx);
    const std::string summary = caller.value("import_file", R"({"path":)" + json_text(path) + "}");
    // Compared as text, so member order and number format count. Without times the start and
    // duration are null, not zero. The distance is two steps of 0.1 degree of latitude at about
    // 11.12 km each.
    EXPECT_EQ(summary,
              R"({"id":"track_1","name":"morning","activity_type":null,"start_time":null,)"
              R"("duration_seconds":null,"distance_meters":22239.016046706896,"point_count":3,)"
              R"("segment_count":1,"has_heart_rate":false,"has_power":false,"has_cadence":false,)"
              R"("has_elevation":false,"has_temperature":false,"has_speed":false,"source_path":)" +
                  json_text(path) + R"(,"skipped_fit_records":0})");

    // The same file twice: two tracks, identical but for the id.
    auto second = parsed(caller.value("import_file", R"({"path":)" + json_text(path) + "}"));
    EXPECT_EQ(second["id"], "track_2");
    // The ids are made equal so that one comparison covers the other members.
    second["id"] = "track_1";
    EXPECT_EQ(second, parsed(summary));
}

TEST(FileCommands, ImportReadsFirstThenChoosesTheReader) {
    TempFolder folder;
    CommandCaller caller;
    auto import = [&](const std::string& path) {
        return caller.call("import_file", R"({"path":)" + json_text(path) + "}");
    };
    // The extension .txt is unsupported as well, yet the read error is the one reported, which
    // proves that the file is read before its format is judged.
    EXPECT_EQ(import(folder.file("missing.txt")),
              Reply::error(error::AppError::io("No such file or directory (os error 2)")));
    EXPECT_EQ(
        import(folder.write("notes.txt", "hello")),
        Reply::error(error::AppError::parse("Unsupported file format. Choose a GPX or FIT file.")));
    // The folder exists but cannot be read as a file, so the system's own error comes through.
    EXPECT_EQ(import(folder.path().string()),
              Reply::error(error::AppError::io("Is a directory (os error 21)")));
    EXPECT_EQ(import(folder.write("broken.gpx", "<gpx><trk>")).kind, ReplyKind::CommandError);
    // A failed import leaves no half-made track in the list.
    EXPECT_EQ(caller.value("list_files"), "[]");
    // No id was used up by the failures.
    EXPECT_EQ(import_text(caller, folder, "ok.gpx", kLakeLoopGpx), "track_1");
}

TEST(FileCommands, TrackDataListsEveryPointWithSpeedBeforeTemperature) {
    TempFolder folder;
    CommandCaller caller;
    const std::string id = import_text(caller, folder, "loop.gpx", kLakeLoopGpx);
    const std::string data = caller.value("get_track_data", track_args(id));
    // Point objects contain no nested braces, so the first closing brace ends the first point. The
    // slice keeps the opening bracket of the array. Whole coordinates print with .0, the heart
    // rate stays an integer, and absent readings are null.
    EXPECT_EQ(
        data.substr(0, data.find('}') + 1),
        R"([{"lat":46.0,"lon":14.0,"elevation":300.0,"heart_rate":120,"cadence":null,"power":null,)"
        R"("speed":null,"temperature":null,"timestamp":"2024-05-01T10:00:00+00:00"})");
    EXPECT_EQ(parsed(data).size(), 5u);

    // Two segments without points still import as a track, whose data is an empty array rather
    // than an error.
    const std::string empty = import_text(
        caller, folder, "empty.gpx",
        R"(<gpx xmlns="http://www.topografix.com/GPX/1/1"><trk><trkseg/><trkseg/></trk></gpx>)");
    EXPECT_EQ(caller.value("get_track_data", track_args(empty)), "[]");
}

TEST(FileCommands, ExportWritesBothFormatsThatReadBack) {
    TempFolder folder;
    CommandCaller caller;
    const std::string id = import_text(caller, folder, "loop.gpx", kLakeLoopGpx);
    const std::string original = caller.value("get_track_data", track_args(id));
    auto export_and_read_back = [&](const char* name) {
        const std::string path = folder.file(name);
        const std::string args =
            R"({"trackId":")" + id + R"(","outputPath":)" + json_text(path) + "}";
        EXPECT_EQ(caller.value("export_file", args),
                  R"({"path":)" + json_text(path) + R"(,"strava_warnings":[]})");
        // Reads the exported file and imports its content under the same name, so the extension
        // again selects the matching reader. The result is the point data of a second track, which
        // the caller compares with that of the first.
        return caller.value("get_track_data",
                            track_args(import_text(caller, folder, name, folder.read(name))));
    };
    // GPX has to survive the round trip exactly, so plain text equality is enough.
    EXPECT_EQ(export_and_read_back("out.gpx"), original);

    // FIT keeps positions to its semicircle resolution, everything else of this track exactly.
    const auto fit = parsed(export_and_read_back("out.FIT"));
    const auto expected = parsed(original);
    // Must stop the test on a mismatch, because the loop indexes both arrays by the same counter.
    ASSERT_EQ(fit.size(), expected.size());
    for (std::size_t i = 0; i < fit.size(); ++i) {
        // One semicircle is 180 / 2^31 degrees, about 8.4e-8, so a position stored to the nearest
        // one, or even cut down to it, stays within 1e-7.
        EXPECT_NEAR(fit[i]["lat"].get<double>(), expected[i]["lat"].get<double>(), 1e-7);
        EXPECT_NEAR(fit[i]["lon"].get<double>(), expected[i]["lon"].get<double>(), 1e-7);
        for (const char* key :
             {"elevation", "heart_rate", "cadence", "power", "speed", "temperature", "timestamp"}) {
            EXPECT_EQ(fit[i][key], expected[i][key]) << key;
        }
    }
}

// A ride over the last leap second: its times, in the answers and in the export, keep second 60.
TEST(FileCommands, ALeapSecondStaysSecond60InAnswersAndTheExport) {
    TempFolder folder;
    CommandCaller caller;
    const std::string id =
        import_text(caller, folder, "leap.gpx",
                    R"(<gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1"><trk><trkseg>)"
                    R"(<trkpt lat="46.0" lon="14.0"><time>2016-12-31T23:59:60Z</time></trkpt>)"
                    R"(<trkpt lat="46.1" lon="14.0"><time>2017-01-01T00:00:30Z</time></trkpt>)"
                    R"(</trkseg></trk></gpx>)");
    // Second 60 must not roll over to 2017-01-01T00:00:00, which would look like an ordinary time
    // and lose the distinction.
    EXPECT_EQ(parsed(caller.value("list_files"))[0]["start_time"], "2016-12-31T23:59:60+00:00");
    const auto points = parsed(caller.value("get_track_data", track_args(id)));
    EXPECT_EQ(points[0]["timestamp"], "2016-12-31T23:59:60+00:00");
    EXPECT_EQ(points[1]["timestamp"], "2017-01-01T00:00:30+00:00");

    const std::string path = folder.file("out.gpx");
    caller.value("export_file",
                 R"({"trackId":")" + id + R"(","outputPath":)" + json_text(path) + "}");
    const std::string exported = folder.read("out.gpx");
    EXPECT_NE(exported.find("<time>2016-12-31T23:59:60Z</time>"), std::string::npos) << exported;
    const std::string again = import_text(caller, folder, "out.gpx", exported);
    // Reading the exported file back gives the same points, so the reader and the writer agree on
    // second 60.
    EXPECT_EQ(parsed(caller.value("get_track_data", track_args(again))), points);
}

TEST(FileCommands, ExportWarnsRefusesAndNeverTouchesTheFileOnFailure) {
    TempFolder folder;
    CommandCaller caller;
    const std::string untimed = import_text(caller, folder, "untimed.gpx", kUntimedGpx);
    const std::string timed = import_text(caller, folder, "timed.gpx", kLakeLoopGpx);
    // Returns the whole reply, since the cases below need the kind and the error as well as the
    // body.
    auto export_to = [&](const std::string& id, const std::string& path) {
        return caller.call("export_file",
                           R"({"trackId":")" + id + R"(","outputPath":)" + json_text(path) + "}");
    };

    // Untimed GPX: written, one warning per point.
    const Reply gpx = export_to(untimed, folder.file("u.gpx"));
    ASSERT_EQ(gpx.kind, ReplyKind::Value);
    // The custom delimiter j is needed because the messages contain a closing parenthesis followed
    // by a quote, which would end a plain raw string early. Segments and points are numbered from
    // 1 in the text.
    EXPECT_EQ(parsed(gpx.body)["strava_warnings"],
              parsed(R"j(["Segment 1, point 1: missing timestamp (Strava requires timestamps)",)j"
                     R"j("Segment 1, point 2: missing timestamp (Strava requires timestamps)",)j"
                     R"j("Segment 1, point 3: missing timestamp (Strava requires timestamps)"])j"));

    // Untimed FIT: the writer refuses, the existing file stays as it was.
    const std::string kept = folder.write("u.fit", "precious");
    EXPECT_EQ(export_to(untimed, kept).kind, ReplyKind::CommandError);
    // The earlier content proves that the target was not opened for writing before the track was
    // refused.
    EXPECT_EQ(folder.read("u.fit"), "precious");

    // A description only matters for FIT.
    caller.value("update_metadata",
                 R"({"trackId":")" + timed + R"(","field":"description","value":"by the lake"})");
    // The capital letters in .GPX are accepted, and this format raises no warning about the
    // description.
    EXPECT_EQ(parsed(export_to(timed, folder.file("d.GPX")).body)["strava_warnings"], parsed("[]"));
    EXPECT_EQ(
        parsed(export_to(timed, folder.file("d.fit")).body)["strava_warnings"],
        parsed(R"(["FIT export does not preserve the track description. Use GPX to keep it."])"));
    caller.value("update_metadata",
                 R"({"trackId":")" + timed + R"(","field":"description","value":""})");
    // An empty description counts as none, so the warning disappears.
    EXPECT_EQ(parsed(export_to(timed, folder.file("d.fit")).body)["strava_warnings"], parsed("[]"));

    EXPECT_EQ(export_to(timed, folder.file("d.kml")),
              Reply::error(error::AppError::export_failure("Choose a .gpx or .fit filename")));
    // The same unsupported extension now gives the missing track error, so the track is looked up
    // before the filename is checked.
    EXPECT_EQ(export_to("track_99", folder.file("d.kml")),
              Reply::error(error::AppError::track_not_found("track_99")));
    // Missing folders are not created for the caller.
    EXPECT_EQ(export_to(timed, folder.file("no/such/d.gpx")),
              Reply::error(error::AppError::io("No such file or directory (os error 2)")));
    // The import above wrote timed.gpx as a regular file, so using it as a folder gives a
    // different system error from the missing folder case.
    EXPECT_EQ(export_to(timed, folder.file("timed.gpx") + "/x.gpx"),
              Reply::error(error::AppError::io("Not a directory (os error 20)")));
}

}  // namespace
}  // namespace cobblestrand::commands
