/*
 * Runs the split, merge, preview and undo commands and checks which tracks are open afterwards,
 * which ids were handed out and what can still be undone. The fixture tests send JSON arguments
 * through a CommandCaller and look at the reply, then often import one more track, whose id shows
 * whether the counter moved. Split and merge each leave a pending record that their undo uses up,
 * and a refused command must leave that record alone. The size limit test calls the merge
 * functions directly on tracks built in memory.
 */
#include <gtest/gtest.h>

#include <set>

#include "commands/command_scenarios.h"
#include "commands/merging.h"
#include "test_support/track_builder.h"

namespace cobblestrand::commands {
namespace {

using namespace cobblestrand::testing;

// The same loop an hour later, without heart rate.
std::string later_loop() {
    std::string text(kLakeLoopGpx);
    for (std::size_t at = text.find("T10:"); at != std::string::npos; at = text.find("T10:", at)) {
        text.replace(at, 4, "T11:");
    }
    return text;
}

// The loop with its middle point thrown off the earth to `lat`, or without that point.
std::string loop_with_middle_point_at(std::string_view lat) {
    std::string text(kLakeLoopGpx);
    const std::size_t at = text.find(R"(lat="46.002")") + 5;
    text.replace(at, 6, lat);
    return text;
}
// Erases from the opening tag through the line break, which relies on the point standing on a line
// of its own.
std::string loop_without_middle_point() {
    std::string text(kLakeLoopGpx);
    const std::size_t start = text.find(R"(<trkpt lat="46.002")");
    text.erase(start, text.find('\n', start) + 1 - start);
    return text;
}

// GoogleTest builds a new fixture for each test, so ids start again at track_1 and no pending
// record is carried over. The tests count on this where they name ids outright.
class SplitMergeCommands : public ::testing::Test {
  protected:
    std::string import(std::string_view name, std::string_view content) {
        return import_text(caller_, folder_, name, content);
    }
    Reply split(const std::string& id, int index) {
        return caller_.call("split_track", R"({"trackId":")" + id + R"(","splitIndex":)" +
                                               std::to_string(index) + "}");
    }
    Reply undo_split(const std::string& a, const std::string& b) {
        return caller_.call("undo_split", R"({"part1Id":")" + a + R"(","part2Id":")" + b + "\"}");
    }
    Reply merge(const std::string& a, const std::string& b, std::string_view type) {
        return caller_.call("merge_tracks", R"({"primaryId":")" + a + R"(","secondaryId":")" + b +
                                                R"(","mergeType":")" + std::string(type) + "\"}");
    }
    // A set, so that the checks do not depend on the order in which the files are listed.
    std::set<std::string> open_ids() {
        std::set<std::string> ids;
        for (const auto& summary : parsed(caller_.value("list_files"))) {
            ids.insert(summary["id"].get<std::string>());
        }
        return ids;
    }

    // Declared before the caller so that it is destroyed after it.
    TempFolder folder_;
    CommandCaller caller_;
};

TEST_F(SplitMergeCommands, SplitHandsOutTwoIdsAndUndoBringsBackTheOriginalWithItsHistory) {
    const std::string id = import("loop.gpx", kLakeLoopGpx);  // track_1
    // Cuts nothing, but leaves an undo step whose description is looked for after the split is
    // undone.
    caller_.value("trim_track", R"({"trackId":"track_1","cutIndex":0,"fromStart":true})");
    // The point at the index goes to the first part: index 1 of five points gives points 0 and 1,
    // then 2 to 4.
    const Reply done = split(id, 1);
    ASSERT_EQ(done.kind, ReplyKind::Value) << done.body;
    const auto result = parsed(done.body);
    EXPECT_EQ(result["part1"]["id"], "track_2");
    EXPECT_EQ(result["part1"]["point_count"], 2);
    EXPECT_EQ(result["part2"]["id"], "track_3");
    EXPECT_EQ(result["part2"]["point_count"], 3);
    EXPECT_EQ(result["original_id"], "track_1");
    EXPECT_EQ(open_ids(), (std::set<std::string>{"track_2", "track_3"}));

    // One wrong id is enough for a refusal, and the record must survive it for the undo below.
    EXPECT_EQ(undo_split("track_2", "track_9"),
              Reply::error(error::AppError::edit("Split undo IDs do not match pending split")));
    // The undo must work from its record even when one of the parts is no longer open.
    caller_.value("close_file", R"({"trackId":"track_2"})");
    const Reply undone = undo_split("track_3", "track_2");  // swapped order is fine
    ASSERT_EQ(undone.kind, ReplyKind::Value) << undone.body;
    const auto restored = parsed(undone.body);
    EXPECT_EQ(restored["summary"]["id"], "track_1");
    EXPECT_EQ(restored["summary"]["point_count"], 5);
    EXPECT_EQ(restored["undo_redo"]["undo_description"], "Trim start (0 points)");
    EXPECT_EQ(open_ids(), (std::set<std::string>{"track_1"}));
    // The first undo used up the record, so the same ids now find nothing pending.
    EXPECT_EQ(undo_split("track_3", "track_2"),
              Reply::error(error::AppError::edit("No pending split operation to undo")));
    // The ids of the two removed parts are not given out again.
    EXPECT_EQ(import("again.gpx", kLakeLoopGpx), "track_4");
}

TEST_F(SplitMergeCommands, AFailedSplitKeepsTheEarlierRecordAndTheCounter) {
    const std::string id = import("loop.gpx", kLakeLoopGpx);
    ASSERT_EQ(split(id, 2).kind, ReplyKind::Value);  // track_2, track_3
    // track_2 holds points 0 to 2, so a split at its last index would leave nothing for the second
    // part.
    const Reply too_far = split("track_2", 2);
    EXPECT_EQ(too_far.kind, ReplyKind::CommandError);
    EXPECT_EQ(split("track_9", 0), Reply::error(error::AppError::track_not_found("track_9")));
    // Names the parts of the first split: the two failures have not replaced its record.
    EXPECT_EQ(undo_split("track_2", "track_3").kind, ReplyKind::Value);
    // The failed splits have taken no ids, so the next one follows directly on track_3.
    EXPECT_EQ(import("again.gpx", kLakeLoopGpx), "track_4");
}

TEST_F(SplitMergeCommands, MergeReplacesBothTracksAndUndoBringsThemBack) {
    const std::string first = import("first.gpx", kLakeLoopGpx);
    const std::string second = import("second.gpx", later_loop());
    const Reply merged = merge(first, second, "Sequential");
    ASSERT_EQ(merged.kind, ReplyKind::Value) << merged.body;
    const auto result = parsed(merged.body);
    EXPECT_EQ(result["merged"]["id"], "track_3");
    // The two loops have five points each; anything above 10 comes from the points that bridge the
    // hour between them.
    EXPECT_GT(result["merged"]["point_count"].get<int>(), 10);
    EXPECT_EQ(result["primary_id"], "track_1");
    EXPECT_EQ(result["secondary_id"], "track_2");
    EXPECT_EQ(open_ids(), (std::set<std::string>{"track_3"}));

    // As with a split, undo does not need the result to be open still.
    caller_.value("close_file", R"({"trackId":"track_3"})");
    const auto back = parsed(caller_.value("undo_merge"));
    // The tracks come back as a list, the primary first.
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]["id"], "track_1");
    EXPECT_EQ(back[1]["id"], "track_2");
    EXPECT_EQ(caller_.call("undo_merge"),
              Reply::error(error::AppError::edit("No pending merge operation to undo")));
}

TEST_F(SplitMergeCommands, AMergedTrackIsMeasuredWithoutAPointOffTheEarth) {
    for (const std::string_view type : {"Sequential", "Overlay"}) {
        // Imports afresh on each call and merges by the returned ids, since the counter keeps
        // rising within the test. It checks with EXPECT because the ASSERT macros return void and
        // cannot stand in a lambda that returns a value.
        const auto merged_distance = [&](const std::string& primary) {
            const std::string a = import("primary.gpx", primary);
            const std::string b = import("secondary.gpx", later_loop());
            const Reply merged = merge(a, b, type);
            EXPECT_EQ(merged.kind, ReplyKind::Value) << merged.body;
            return parsed(merged.body)["merged"]["distance_meters"];
        };
        const auto without = merged_distance(loop_without_middle_point());
        // Without this check two missing distances would compare as equal and the test would pass
        // without measuring anything.
        ASSERT_TRUE(without.is_number()) << type;
        EXPECT_LT(without.get<double>(), 1500.0) << type;
        // 91 is a number beyond the pole and NaN is none at all. Either way the distance must be
        // exactly that of the loop without the point.
        for (const std::string_view lat : {"91", "NaN"}) {
            EXPECT_EQ(merged_distance(loop_with_middle_point_at(lat)), without)
                << type << " " << lat;
        }
    }
}

// The refusal says the track is not found although it is open, so what matters is that the track,
// its history and the id counter come through unchanged.
TEST_F(SplitMergeCommands, MergeOfOneTrackWithItselfIsRefusedAfterTheMergeRuns) {
    const std::string id = import("loop.gpx", kLakeLoopGpx);
    // Gives the track an undo step that a half-done merge could lose.
    caller_.value("trim_track", R"({"trackId":"track_1","cutIndex":0,"fromStart":true})");
    EXPECT_EQ(merge(id, id, "Overlay"), Reply::error(error::AppError::track_not_found(id)));
    EXPECT_EQ(open_ids(), (std::set<std::string>{id}));
    EXPECT_EQ(parsed(caller_.value("get_undo_redo_state", R"({"trackId":"track_1"})"))["can_undo"],
              true);

    // The preview takes the same id twice.
    const Reply preview =
        caller_.call("preview_merge", R"({"primaryId":"track_1","secondaryId":"track_1"})");
    ASSERT_EQ(preview.kind, ReplyKind::Value) << preview.body;
    const auto body = parsed(preview.body);
    EXPECT_EQ(body["merge_type"], "Overlay");
    // A track covers itself completely, and laying it over itself must not double its five points.
    EXPECT_EQ(body["overlap_ratio"], 1.0);
    EXPECT_EQ(body["primary_points"].size(), 5u);
    EXPECT_EQ(body["merged_points"].size(), 5u);
    // Neither the refused merge nor the preview has taken an id.
    EXPECT_EQ(import("again.gpx", kLakeLoopGpx), "track_2");
}

TEST_F(SplitMergeCommands, PreviewProposesAndChangesNothing) {
    const std::string first = import("first.gpx", kLakeLoopGpx);
    const std::string second = import("second.gpx", later_loop());
    const Reply preview = caller_.call(
        "preview_merge", R"({"primaryId":")" + first + R"(","secondaryId":")" + second + "\"}");
    ASSERT_EQ(preview.kind, ReplyKind::Value) << preview.body;
    const std::string& text = preview.body;
    // With a start position of 0, rfind tests only the beginning of the text.
    EXPECT_EQ(text.rfind(R"({"primary_points":[)", 0), 0u);
    const auto body = parsed(text);
    // The loops are an hour apart and share no time, so the proposal is to join them one after the
    // other.
    EXPECT_EQ(body["merge_type"], "Sequential");
    EXPECT_EQ(body["overlap_ratio"], 0.0);
    EXPECT_EQ(body["primary_channels"], parsed(R"(["heart_rate","elevation"])"));
    // The order of the keys is checked in the raw text, without relying on a parsed object to keep
    // it. Each key must be found further on than the one before.
    std::size_t previous = 0;
    for (const char* key :
         {"\"secondary_points\":", "\"merged_points\":", "\"merge_type\":", "\"overlap_ratio\":",
          "\"primary_channels\":", "\"secondary_channels\":", "\"merged_channels\":"}) {
        const std::size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, previous) << key;
        previous = at;
    }
    EXPECT_EQ(open_ids(), (std::set<std::string>{first, second}));
    // Both ids are unknown; the error names the primary.
    EXPECT_EQ(caller_.call("preview_merge", R"({"primaryId":"x","secondaryId":"y"})"),
              Reply::error(error::AppError::track_not_found("x")));
    // A preview takes no id, so the third import follows on the second.
    EXPECT_EQ(import("third.gpx", kLakeLoopGpx), "track_3");
}

TEST_F(SplitMergeCommands, MergeOfUntimedTracksFailsAndKeepsTheEarlierRecord) {
    const std::string a = import("a.gpx", kLakeLoopGpx);
    const std::string b = import("b.gpx", later_loop());
    ASSERT_EQ(merge(a, b, "Overlay").kind, ReplyKind::Value);  // track_3
    const std::string untimed = import("u.gpx", kUntimedGpx);  // track_4
    const Reply refused = merge("track_3", untimed, "Sequential");
    EXPECT_EQ(refused.kind, ReplyKind::CommandError);
    // Two tracks come back, so the record of the first merge has outlived the refused one.
    EXPECT_EQ(parsed(caller_.value("undo_merge")).size(), 2u);
}

// The merge closes the very parts that the split record names, so this shows that the two records
// do not depend on each other.
TEST_F(SplitMergeCommands, SplitThenMergeOfThePartsLeavesBothRecordsWorking) {
    const std::string id = import("loop.gpx", kLakeLoopGpx);  // track_1
    ASSERT_EQ(split(id, 1).kind, ReplyKind::Value);           // track_2, track_3
    ASSERT_EQ(merge("track_2", "track_3", "Sequential").kind, ReplyKind::Value);  // track_4
    // The original returns although its parts are already gone, and the merged track stays open
    // beside it.
    ASSERT_EQ(undo_split("track_2", "track_3").kind, ReplyKind::Value);
    EXPECT_EQ(open_ids(), (std::set<std::string>{"track_1", "track_4"}));
    // Takes away track_4 and reopens the parts, which now stand next to the original they were cut
    // from.
    ASSERT_EQ(parsed(caller_.value("undo_merge")).size(), 2u);
    EXPECT_EQ(open_ids(), (std::set<std::string>{"track_1", "track_2", "track_3"}));
}

// Two rides that are each within the most points a track may have, but whose merge is not: the
// preview and the merge are refused before anything changes.
TEST(MergeSizeLimit, AMergePastTheMostPointsIsRefusedAndBothTracksStayAsTheyWere) {
    // Only the first point gets a time; that is enough to place the rides an hour apart.
    const auto ride = [](std::size_t points, const char* start) {
        model::UnifiedTrack track;
        track.segments.resize(1);
        track.segments[0].points.assign(points, point(46.0, 14.0));
        track.segments[0].points.front().timestamp = utc(start);
        return track;
    };
    state::GuardedAppState guarded;
    guarded.with_lock([&](state::AppState& state) {
        // An hour apart: with the 60 bridge points the merge would have 8,000,050.
        state.add_track(ride(4'000'000, "2024-05-01T10:00:00Z"));
        // The rides alone add up to 7,999,990 points, which would fit, so the refusal depends on
        // the bridge points being counted.
        state.add_track(ride(3'999'990, "2024-05-01T11:00:00Z"));
    });
    // Left empty: calling it would throw std::bad_function_call, so neither merge command may need
    // it.
    const std::function<Reply()> no_settings_import;
    CommandContext context{guarded, no_settings_import};
    const Reply refusal = Reply::error(
        error::AppError::edit("The merged track would have 8,000,050 points; Cobblestrand opens "
                              "tracks of up to 8,000,000 points."));
    // The later ride is the primary here, which must not change the count.
    const nlohmann::json pair = {{"primaryId", "track_2"}, {"secondaryId", "track_1"}};
    EXPECT_EQ(merging::preview_merge(context, Arguments("preview_merge", pair)), refusal);
    nlohmann::json merge = pair;
    merge["mergeType"] = "Sequential";
    EXPECT_EQ(merging::merge_tracks(context, Arguments("merge_tracks", merge)), refusal);

    // The refusal must leave both tracks at full size and no pending record, and the next id shows
    // that none was spent.
    guarded.with_lock([](state::AppState& state) {
        EXPECT_EQ(state.document_count(), 2u);
        EXPECT_EQ(state.get_track("track_1").value()->point_count(), 4'000'000u);
        EXPECT_EQ(state.get_track("track_2").value()->point_count(), 3'999'990u);
        EXPECT_FALSE(state.pending_merge.has_value());
        EXPECT_EQ(state.add_track(model::UnifiedTrack{}), "track_3");
    });
}

}  // namespace
}  // namespace cobblestrand::commands
