/*
 * Edits one imported five-point track through the command interface and checks the replies, the
 * point data and the undo history. The fixture imports the track afresh for each test and splices
 * its id into the arguments, so test bodies supply only the remaining members. History is compared
 * as exact text, which also pins the member order. Tests of refused edits record the state first
 * and compare it afterwards, to show that nothing moved.
 */
#include <gtest/gtest.h>

#include "commands/command_scenarios.h"

namespace cobblestrand::commands {
namespace {

using namespace cobblestrand::testing;

class EditCommands : public ::testing::Test {
  protected:
    void SetUp() override { id_ = import_text(caller_, folder_, "loop.gpx", kLakeLoopGpx); }

    // The rest argument is raw JSON members without braces. With id track_1 and rest "cutIndex":2
    // the result is {"trackId":"track_1","cutIndex":2}; an empty rest leaves out the comma, which
    // would otherwise make the JSON invalid.
    std::string args(std::string_view rest = "") const {
        return R"({"trackId":")" + id_ + "\"" + (rest.empty() ? "" : ",") + std::string(rest) + "}";
    }
    Reply call(std::string_view command, std::string_view rest = "") {
        return caller_.call(command, args(rest));
    }
    std::string undo_redo() { return caller_.value("get_undo_redo_state", args()); }
    std::string points() { return caller_.value("get_track_data", args()); }
    // Counts the points that get_track_data lists, independently of the point_count in a summary.
    std::size_t point_count() { return parsed(points()).size(); }

    TempFolder folder_;
    CommandCaller caller_;
    std::string id_;
};

// The undo_redo member of an EditResult as sent.
std::string undo_redo_text(const std::string& edit_result) {
    const std::string key = "\"undo_redo\":";
    const std::size_t at = edit_result.find(key);
    // Works only while undo_redo is the last member, because the final character is dropped as the
    // closing brace of the whole result. For {"summary":{},"undo_redo":{"a":1}} the key starts at
    // 14 and is 12 long, so 34 - 14 - 12 - 1 = 7 characters remain: {"a":1}.
    return at == std::string::npos
               ? std::string()
               : edit_result.substr(at + key.size(), edit_result.size() - at - key.size() - 1);
}

constexpr std::string_view kFresh =
    R"({"can_undo":false,"can_redo":false,"undo_description":null,"redo_description":null})";

TEST_F(EditCommands, EachEditUndoesAndRedoesWithItsLabel) {
    // Labels count the points removed, not those kept. Trimming the end at index 1 keeps points 0
    // and 1 and removes 3; cropping 1 to 3 removes both ends of the range too, leaving 2. In
    // [4,0,4,99] the repeated 4 counts once and 99 lies past the end, so 2 points go. Edits that
    // remove nothing still enter the history.
    const struct {
        const char* command;
        const char* arguments;
        const char* label;
        std::size_t points_after;
    } cases[] = {
        {"trim_track", R"("cutIndex":2,"fromStart":true)", "Trim start (2 points)", 3},
        {"trim_track", R"("cutIndex":1,"fromStart":false)", "Trim end (3 points)", 2},
        {"trim_track", R"("cutIndex":0,"fromStart":true)", "Trim start (0 points)", 5},
        {"crop_track", R"("startIndex":1,"endIndex":3)", "Crop (3 points)", 2},
        {"crop_track", R"("startIndex":4,"endIndex":4)", "Crop (1 points)", 4},
        {"remove_points", R"("indices":[4,0,4,99])", "Remove 2 points", 3},
        {"remove_points", R"("indices":[])", "Remove 0 points", 5},
        {"update_metadata", R"("field":"name","value":"Evening")", "Edit name", 5},
        {"update_metadata", R"("field":"activity_type")", "Edit activity type", 5},
        {"update_metadata", R"("field":"start_time","value":"2024-05-01T12:00:00+02:00")",
         "Edit start time", 5},
        {"shift_timestamps", R"("offsetSeconds":-90)", "Shift timestamps (-90s)", 5},
    };
    const std::string original = points();
    for (const auto& c : cases) {
        const Reply edited = call(c.command, c.arguments);
        ASSERT_EQ(edited.kind, ReplyKind::Value) << c.command << " " << edited.body;
        const auto result = parsed(edited.body);
        EXPECT_EQ(result["summary"]["id"], id_);
        EXPECT_EQ(result["summary"]["point_count"], c.points_after) << c.command;
        // Can_redo must be false and the label must be this row's, which holds only because the
        // previous row left no done edit behind.
        EXPECT_EQ(undo_redo_text(edited.body),
                  std::string(R"({"can_undo":true,"can_redo":false,"undo_description":")") +
                      c.label + R"(","redo_description":null})");
        EXPECT_EQ(point_count(), c.points_after);

        // With the single edit undone, its label moves from the undo side to the redo side and
        // nothing is left to undo.
        EXPECT_EQ(undo_redo_text(call("undo_edit").body),
                  std::string(R"({"can_undo":false,"can_redo":true,)") +
                      R"("undo_description":null,"redo_description":")" + c.label + "\"}");
        EXPECT_EQ(points(), original) << c.command;

        const auto redone = parsed(call("redo_edit").body);
        // Redo has to answer exactly what the first edit did, summary and history alike.
        EXPECT_EQ(redone, result) << c.command;
        call("undo_edit");
        // A new edit drops the redo tail; undo it again so every row starts from the original.
        ASSERT_EQ(call("update_metadata", R"("field":"description","value":"x")").kind,
                  ReplyKind::Value);
        EXPECT_EQ(parsed(undo_redo())["can_redo"], false);
        // This leaves the description edit waiting as a redo. The next row's edit discards it,
        // which is why that row can expect can_redo to be false.
        call("undo_edit");
    }
}

TEST_F(EditCommands, FreshTrackHasNothingToUndoOrRedo) {
    EXPECT_EQ(undo_redo(), kFresh);
    EXPECT_EQ(call("undo_edit"), Reply::error(error::AppError::edit("Nothing to undo")));
    EXPECT_EQ(call("redo_edit"), Reply::error(error::AppError::edit("Nothing to redo")));
    // The two failed calls must not have created history of their own.
    EXPECT_EQ(undo_redo(), kFresh);
}

TEST_F(EditCommands, ChecksBeforeTheLockComeBeforeTheTrackLookup) {
    // Left open on purpose: each use below appends the remaining members and the closing brace.
    const std::string missing = R"({"trackId":"track_99",)";
    // Start 5 lies after end 4, and that error wins although the track is missing too. With equal
    // bounds, as in the third call, the range check passes and the lookup error appears.
    EXPECT_EQ(caller_.call("crop_track", missing + R"("startIndex":5,"endIndex":4})"),
              Reply::error(error::AppError::edit("start_index must be <= end_index")));
    // Field names are matched by case, so Name is unknown although name is valid.
    EXPECT_EQ(caller_.call("update_metadata", missing + R"("field":"Name","value":"x"})"),
              Reply::error(error::AppError::edit("Unknown metadata field: Name")));
    EXPECT_EQ(caller_.call("crop_track", missing + R"("startIndex":4,"endIndex":4})"),
              Reply::error(error::AppError::track_not_found("track_99")));
    EXPECT_EQ(caller_.call("undo_edit", R"({"trackId":"track_99"})"),
              Reply::error(error::AppError::track_not_found("track_99")));
    EXPECT_EQ(undo_redo(), kFresh);
}

TEST_F(EditCommands, ARefusedShiftChangesNothing) {
    ASSERT_EQ(call("trim_track", R"("cutIndex":1,"fromStart":true)").kind, ReplyKind::Value);
    // Leaves a redo entry behind. A refused shift that still entered the history would discard it,
    // which the final comparison would reveal; a fresh track could not show that loss.
    call("undo_edit");
    const std::string before_state = undo_redo();
    const std::string before_points = points();
    // The first two are the limits of a signed 64-bit integer, so they decode and fail only inside
    // the command. The third is about 253 years, which would carry points from 2024 to around
    // 2277.
    for (const char* offset : {"9223372036854775807", "-9223372036854775808", "8000000000"}) {
        const Reply refused = call("shift_timestamps", std::string(R"("offsetSeconds":)") + offset);
        EXPECT_EQ(refused.kind, ReplyKind::CommandError) << offset;
        // An error body is an object whose first key names the kind of error.
        EXPECT_EQ(parsed(refused.body).begin().key(), "EditError");
    }
    EXPECT_EQ(undo_redo(), before_state);
    EXPECT_EQ(points(), before_points);
}

// The start time the export writes, and the whole file, before and after refused dates.
TEST_F(EditCommands, AStartTimeOutsideTheRangeIsRefusedAndLeavesHistoryAndExportAlone) {
    const auto start_time = [](std::string_view value) {
        return std::string(R"("field":"start_time","value":")") + std::string(value) + "\"";
    };
    // A valid start time is set first so that history and export hold something a refused date
    // could overwrite. The milliseconds sent here do not appear in the exported text checked
    // below.
    const Reply set = call("update_metadata", start_time("2024-05-01T09:00:00.000Z"));
    ASSERT_EQ(set.kind, ReplyKind::Value);
    const std::string output = folder_.file("out.gpx");
    const std::string export_arguments = args(R"("outputPath":)" + json_text(output));
    ASSERT_FALSE(caller_.value("export_file", export_arguments).empty());
    const std::string exported = folder_.read("out.gpx");
    ASSERT_NE(exported.find("<metadata><time>2024-05-01T09:00:00Z</time></metadata>"),
              std::string::npos);
    const std::string history = undo_redo();

    // As typed, and as the page sends a date-time (with milliseconds; a year beyond 9999 with
    // a sign and six digits).
    for (const char* start : {"1600-01-01T00:00:00Z", "9999-12-31T23:59:59Z",
                              "1600-01-01T00:00:00.000Z", "+010000-01-01T04:59:00.000Z"}) {
        // The bounds in the message are the whole seconds that a signed 64-bit count of
        // nanoseconds from 1970 can hold. Both spellings must give this same error, so the
        // six-digit year has to be parsed rather than treated as unreadable text.
        EXPECT_EQ(call("update_metadata", start_time(start)),
                  Reply::error(error::AppError::edit(
                      "The start time must lie between 1677-09-21T00:12:44Z and "
                      "2262-04-11T23:47:16Z")))
            << start;
    }
    EXPECT_EQ(undo_redo(), history);
    ASSERT_FALSE(caller_.value("export_file", export_arguments).empty());
    // The second export goes to the same path, so equal content means that the start time set
    // earlier is still in force.
    EXPECT_EQ(folder_.read("out.gpx"), exported);
}

TEST_F(EditCommands, MetadataValueLeftOutIsNull) {
    call("update_metadata", R"("field":"name","value":null)");
    const auto left_out = parsed(call("update_metadata", R"("field":"name")").body);
    EXPECT_TRUE(left_out["summary"]["name"].is_null());
    const auto start =
        parsed(call("update_metadata", R"("field":"start_time","value":"not a time")").body);
    // Text that is no date at all is taken as an edit and labelled, unlike a readable date outside
    // the range.
    EXPECT_EQ(start["undo_redo"]["undo_description"], "Edit start time");
}

TEST_F(EditCommands, SpikeDetectionReadsOnly) {
    // A negative limit is accepted and still answers an array.
    const Reply spikes = call("detect_spikes", R"("maxSpeedMs":-1)");
    ASSERT_EQ(spikes.kind, ReplyKind::Value);
    EXPECT_TRUE(parsed(spikes.body).is_array());
    EXPECT_EQ(call("detect_spikes", R"("maxSpeedMs":20)").kind, ReplyKind::Value);
    EXPECT_EQ(undo_redo(), kFresh);
}

}  // namespace
}  // namespace cobblestrand::commands
