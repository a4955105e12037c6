// The answers of the commands, one golden file per record type in tests/fixtures/wire/ (see
// test_support/wire_fixture.h), and the names of the window's drag-and-drop events. The front
// end's unit test ui/src/commands/wire-contract.test.ts checks every file against its types and
// hands each answer to the command client, so a field renamed on either side fails a unit test.
//
// Each record's file lists the calls that answer it, in order: [{"command", "answer"}, ...], or
// {"command", "error"} for the error record. The inputs are fixed, and so are the ids a fresh
// state hands out; the one value that differs between runs, the path of the temporary folder the
// tracks are read from and written to, is written as "<folder>".
#include <gtest/gtest.h>

#include "commands/command_scenarios.h"
#include "shell/event_plugin.h"
#include "support/json_writer.h"
#include "test_support/gpx_documents.h"
#include "test_support/wire_fixture.h"

namespace cobblestrand::commands {
namespace {

using namespace cobblestrand::testing;

constexpr std::string_view kFolderPlaceholder = "<folder>";

// Six points half a minute apart with every channel; the fourth lies 5 km off the line, a spike.
std::string ridge_gpx() {
    auto point = [](std::string_view lat, std::string_view time, std::string_view hr) {
        return std::string(R"(<trkpt lat=")") + std::string(lat) +
               R"(" lon="14.5"><ele>512.5</ele><time>)" + std::string(time) +
               "</time><extensions><tpx2:TrackPointExtension><tpx2:hr>" + std::string(hr) +
               "</tpx2:hr><tpx2:cad>88</tpx2:cad><tpx2:atemp>17.5</tpx2:atemp><tpx2:speed>4.25</tpx2:speed>"
               "</tpx2:TrackPointExtension><pwr:PowerInWatts>240</pwr:PowerInWatts></extensions></trkpt>";
    };
    return gpx_document(
        "<trk><name>Ridge ride</name><desc>Over the ridge</desc><type>cycling</type><trkseg>" +
        point("46.0", "2024-06-02T08:00:00Z", "131") +
        point("46.001", "2024-06-02T08:00:30Z", "133") +
        point("46.002", "2024-06-02T08:01:00Z", "135") +
        point("46.05", "2024-06-02T08:01:30Z", "137") +
        point("46.003", "2024-06-02T08:02:00Z", "139") +
        point("46.004", "2024-06-02T08:02:30Z", "141") + "</trkseg></trk>");
}

// Three points with heart rate only, an hour after the ridge ride; the last is a segment of its own.
std::string valley_gpx() {
    auto point = [](std::string_view lat, std::string_view time) {
        return std::string(R"(<trkpt lat=")") + std::string(lat) + R"(" lon="14.51"><time>)" +
               std::string(time) +
               "</time><extensions><tpx1:TrackPointExtension><tpx1:hr>118</tpx1:hr>"
               "</tpx1:TrackPointExtension></extensions></trkpt>";
    };
    return gpx_document("<trk><trkseg>" + point("46.01", "2024-06-02T09:00:00Z") +
                        point("46.011", "2024-06-02T09:01:00Z") + "</trkseg><trkseg>" +
                        point("46.012", "2024-06-02T09:02:00Z") + "</trkseg></trk>");
}

std::string track_argument(std::string_view id) { return R"({"trackId":)" + json_text(id) + "}"; }

// The calls whose answers make one record's file, kept in the order they were made.
class WireCalls {
  public:
    WireCalls(CommandCaller& caller, const TempFolder& folder)
        : caller_(caller), folder_(folder.path().string()) {}

    // Calls `command`, which must answer a value, keeps the answer and gives it back.
    std::string answer(std::string_view command, std::string_view arguments = "{}") {
        const Reply reply = caller_.call(command, arguments);
        EXPECT_EQ(reply.kind, ReplyKind::Value)
            << command << " " << arguments << ": " << reply.body;
        keep(command, "answer", reply.body);
        return reply.body;
    }

    // Calls `command`, which must answer an error record, and keeps the error.
    void error(std::string_view command, std::string_view arguments) {
        const Reply reply = caller_.call(command, arguments);
        EXPECT_EQ(reply.kind, ReplyKind::CommandError)
            << command << " " << arguments << ": " << reply.body;
        keep(command, "error", reply.body);
    }

    std::string json() const { return entries_ + "]"; }

  private:
    void keep(std::string_view command, std::string_view member, std::string body) {
        for (std::size_t at = body.find(folder_); at != std::string::npos;
             at = body.find(folder_, at)) {
            body.replace(at, folder_.size(), kFolderPlaceholder);
        }
        entries_.append(entries_ == "[" ? "" : ",");
        support::JsonWriter json(entries_);
        json.begin_object();
        json.member("command", command);
        json.key(member);
        json.raw(body.empty() ? "null" : body);
        json.end_object();
    }

    CommandCaller& caller_;
    std::string folder_;
    std::string entries_ = "[";
};

class WireRecords : public ::testing::Test {
  protected:
    std::string path_argument(std::string_view name, std::string_view content) {
        return R"({"path":)" + json_text(folder_.write(name, content).string()) + "}";
    }
    // Imports the ridge ride (track_1) and the valley ride (track_2) without keeping the answers.
    void open_both() {
        ASSERT_EQ(import_text(caller_, folder_, "ridge.gpx", ridge_gpx()), "track_1");
        ASSERT_EQ(import_text(caller_, folder_, "valley.gpx", valley_gpx()), "track_2");
    }

    TempFolder folder_;
    CommandCaller caller_;
    WireCalls calls_{caller_, folder_};
};

TEST_F(WireRecords, TrackSummary) {
    calls_.answer("import_file", path_argument("ridge.gpx", ridge_gpx()));
    calls_.answer("import_file", path_argument("valley.gpx", valley_gpx()));
    calls_.answer("list_files");
    caller_.value("merge_tracks",
                  R"({"primaryId":"track_1","secondaryId":"track_2","mergeType":"Sequential"})");
    calls_.answer("undo_merge");
    expect_wire_fixture("track_summary", calls_.json());
}

TEST_F(WireRecords, TrackPointData) {
    open_both();
    calls_.answer("get_track_data", track_argument("track_1"));
    calls_.answer("get_track_data", track_argument("track_2"));
    expect_wire_fixture("track_point_data", calls_.json());
}

TEST_F(WireRecords, SpikeCandidate) {
    open_both();
    const auto spikes =
        parsed(calls_.answer("detect_spikes", R"({"trackId":"track_1","maxSpeedMs":50})"));
    EXPECT_EQ(spikes.size(), 1u);
    expect_wire_fixture("spike_candidate", calls_.json());
}

TEST_F(WireRecords, UndoRedoState) {
    open_both();
    calls_.answer("get_undo_redo_state", track_argument("track_1"));
    // One edit to undo and one to redo, so that both descriptions are texts.
    caller_.value("remove_points", R"({"trackId":"track_1","indices":[3]})");
    caller_.value("shift_timestamps", R"({"trackId":"track_1","offsetSeconds":60})");
    caller_.value("undo_edit", track_argument("track_1"));
    calls_.answer("get_undo_redo_state", track_argument("track_1"));
    expect_wire_fixture("undo_redo_state", calls_.json());
}

TEST_F(WireRecords, EditResult) {
    open_both();
    calls_.answer("update_metadata",
                  R"({"trackId":"track_1","field":"name","value":"Over the ridge"})");
    calls_.answer("shift_timestamps", R"({"trackId":"track_1","offsetSeconds":3600})");
    calls_.answer("remove_points", R"({"trackId":"track_1","indices":[3]})");
    calls_.answer("trim_track", R"({"trackId":"track_1","cutIndex":1,"fromStart":true})");
    calls_.answer("crop_track", R"({"trackId":"track_1","startIndex":0,"endIndex":2})");
    calls_.answer("undo_edit", track_argument("track_1"));
    calls_.answer("redo_edit", track_argument("track_1"));
    caller_.value("split_track", R"({"trackId":"track_2","splitIndex":1})");
    calls_.answer("undo_split", R"({"part1Id":"track_3","part2Id":"track_4"})");
    expect_wire_fixture("edit_result", calls_.json());
}

TEST_F(WireRecords, SplitResult) {
    open_both();
    calls_.answer("split_track", R"({"trackId":"track_1","splitIndex":2})");
    expect_wire_fixture("split_result", calls_.json());
}

TEST_F(WireRecords, MergePreviewResult) {
    open_both();
    calls_.answer("preview_merge", R"({"primaryId":"track_1","secondaryId":"track_2"})");
    expect_wire_fixture("merge_preview_result", calls_.json());
}

TEST_F(WireRecords, MergeResult) {
    open_both();
    calls_.answer("merge_tracks",
                  R"({"primaryId":"track_1","secondaryId":"track_2","mergeType":"Sequential"})");
    expect_wire_fixture("merge_result", calls_.json());
}

TEST_F(WireRecords, ExportResult) {
    open_both();
    calls_.answer("export_file", R"({"trackId":"track_1","outputPath":)" +
                                     json_text(folder_.file("ridge.fit")) + "}");
    calls_.answer("export_file", R"({"trackId":"track_2","outputPath":)" +
                                     json_text(folder_.file("valley.gpx")) + "}");
    expect_wire_fixture("export_result", calls_.json());
}

// One failure of each kind the back end answers.
TEST_F(WireRecords, AppError) {
    open_both();
    calls_.error("import_file", path_argument("notes.txt", "hello"));
    calls_.error("import_file", R"({"path":)" + json_text(folder_.file("missing.gpx")) + "}");
    calls_.error("get_track_data", track_argument("track_9"));
    calls_.error("export_file", R"({"trackId":"track_1","outputPath":)" +
                                    json_text(folder_.file("ridge.kml")) + "}");
    calls_.error("undo_edit", track_argument("track_1"));
    expect_wire_fixture("app_error", calls_.json());
}

TEST(WireEvents, DragAndDropEventNames) {
    std::string out;
    support::JsonWriter json(out);
    json.begin_object();
    json.member("drag_enter", shell::kDragEnterEvent);
    json.member("drag_over", shell::kDragOverEvent);
    json.member("drag_drop", shell::kDragDropEvent);
    json.member("drag_leave", shell::kDragLeaveEvent);
    json.end_object();
    expect_wire_fixture("events", out);
}

}  // namespace
}  // namespace cobblestrand::commands
