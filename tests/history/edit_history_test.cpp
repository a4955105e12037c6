/*
 * Takes a TrackDocument, which holds a track together with its edit history, through apply, undo
 * and redo and checks labels, entries and the track after the steps. Calls to apply, undo and redo
 * are handed document.track and change it in place, so a history must stay paired with its track.
 * state_of gathers in one value which steps are possible and how they are labelled. Errors come
 * back as results, and a refused call must leave track and history as they were.
 */
#include "history/edit_history.h"

#include <gtest/gtest.h>

#include "history/track_document.h"
#include "test_support/numbered_track.h"
#include "test_support/track_builder.h"

namespace cobblestrand::history {
namespace {

using editing::Crop;
using editing::MetadataField;
using editing::ShiftTimestamps;
using editing::TrimEnd;
using editing::TrimStart;
using editing::UpdateMetadata;
using testing::layout_of;
using testing::numbered_track;

// Comparing the four fields at once catches a flag and a description that disagree, such as
// can_redo being false with a redo label still present.
struct State {
    bool can_undo;
    bool can_redo;
    std::optional<std::string> undo_description;
    std::optional<std::string> redo_description;

    bool operator==(const State&) const = default;
};

State state_of(const TrackDocument& document) {
    return {document.history.can_undo(), document.history.can_redo(), document.undo_description(),
            document.redo_description()};
}

TEST(EditHistory, NewDocumentHasNothingToUndoOrRedo) {
    TrackDocument document{numbered_track({3})};
    // The extra parentheses keep the macro from taking the commas inside the braces as argument
    // separators.
    EXPECT_EQ(state_of(document), (State{false, false, std::nullopt, std::nullopt}));
    EXPECT_EQ(document.history.undo(document.track).error(), "Nothing to undo");
    EXPECT_EQ(document.history.redo(document.track).error(), "Nothing to redo");
    EXPECT_EQ(document.track, numbered_track({3}));
    EXPECT_EQ(document.history.index(), 0u);
}

TEST(EditHistory, UndoAndRedoStepThroughTheEntriesWithTheirLabels) {
    TrackDocument document{numbered_track({10})};
    ASSERT_TRUE(document.history.apply(document.track, TrimStart{.cut_index = 2}).ok());
    ASSERT_TRUE(document.history.apply(document.track, TrimEnd{.cut_index = 4}).ok());
    // The second cut index counts in the track as the first trim left it: of 2 to 9, indices 0 to
    // 4 are the points 2 to 6, and 7, 8 and 9 go.
    EXPECT_EQ(layout_of(document.track), (testing::Layout{{2, 3, 4, 5, 6}}));
    EXPECT_EQ(state_of(document), (State{true, false, "Trim end (3 points)", std::nullopt}));

    ASSERT_TRUE(document.history.undo(document.track).ok());
    EXPECT_EQ(state_of(document),
              (State{true, true, "Trim start (2 points)", "Trim end (3 points)"}));
    ASSERT_TRUE(document.history.undo(document.track).ok());
    EXPECT_EQ(state_of(document), (State{false, true, std::nullopt, "Trim start (2 points)"}));
    EXPECT_EQ(document.track, numbered_track({10}));
    EXPECT_EQ(document.history.undo(document.track).error(), "Nothing to undo");

    ASSERT_TRUE(document.history.redo(document.track).ok());
    ASSERT_TRUE(document.history.redo(document.track).ok());
    EXPECT_EQ(layout_of(document.track), (testing::Layout{{2, 3, 4, 5, 6}}));
    EXPECT_EQ(state_of(document), (State{true, false, "Trim end (3 points)", std::nullopt}));
    EXPECT_EQ(document.history.redo(document.track).error(), "Nothing to redo");
}

TEST(EditHistory, NewEditAfterUndoDropsTheRedoTail) {
    TrackDocument document{numbered_track({10})};
    ASSERT_TRUE(document.history.apply(document.track, TrimStart{.cut_index = 1}).ok());
    ASSERT_TRUE(document.history.apply(document.track, TrimStart{.cut_index = 1}).ok());
    ASSERT_TRUE(document.history.undo(document.track).ok());
    ASSERT_TRUE(
        document.history.apply(document.track, Crop{.start_index = 0, .end_index = 2}).ok());

    // The crop took the place of the undone second trim; without dropping that one there would be
    // three entries.
    EXPECT_EQ(document.history.entries().size(), 2u);
    EXPECT_EQ(state_of(document), (State{true, false, "Crop (3 points)", std::nullopt}));
    // Crop removes the range it names: after one trim the track starts at 1, so indices 0 to 2 are
    // the points 1, 2 and 3.
    EXPECT_EQ(layout_of(document.track), (testing::Layout{{4, 5, 6, 7, 8, 9}}));
    ASSERT_TRUE(document.history.undo(document.track).ok());
    ASSERT_TRUE(document.history.undo(document.track).ok());
    EXPECT_EQ(document.track, numbered_track({10}));
}

TEST(EditHistory, RefusedShiftRecordsNothingAndKeepsTheRedoTail) {
    TrackDocument document{
        testing::track_of({{testing::timed_point(0, 0, "2024-05-01T10:00:00Z")}})};
    ASSERT_TRUE(document.history.apply(document.track, ShiftTimestamps{.offset_seconds = 60}).ok());
    ASSERT_TRUE(
        document.history
            .apply(document.track, UpdateMetadata{.field = MetadataField::Name, .new_value = "A"})
            .ok());
    // Leaves the rename as a redo tail, which the refused shift must not discard.
    ASSERT_TRUE(document.history.undo(document.track).ok());
    const model::UnifiedTrack before = document.track;
    const State state = state_of(document);

    // About 317 years, which would take the 2024 timestamp to around 2341, past the end of the
    // range.
    const auto refused =
        document.history.apply(document.track, ShiftTimestamps{.offset_seconds = 10'000'000'000});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(),
              "Cannot shift timestamps by 10000000000 seconds: the times would leave the supported "
              "range (1677 to 2262)");
    EXPECT_EQ(document.track, before);
    EXPECT_EQ(state_of(document), state);
    EXPECT_EQ(document.history.entries().size(), 2u);

    // The tail must still work, not just be counted.
    ASSERT_TRUE(document.history.redo(document.track).ok());
    EXPECT_EQ(document.track.metadata.name, "A");
}

// An edit that changes nothing is still an entry that can be undone and redone.
TEST(EditHistory, EditsThatChangeNothingAreRecorded) {
    TrackDocument document{numbered_track({3})};
    // The track has indices 0 to 2, so 7 to 9 matches no point.
    ASSERT_TRUE(
        document.history.apply(document.track, Crop{.start_index = 7, .end_index = 9}).ok());
    // The default offset is 0, as the label below shows.
    ASSERT_TRUE(document.history.apply(document.track, ShiftTimestamps{}).ok());
    EXPECT_EQ(state_of(document), (State{true, false, "Shift timestamps (0s)", std::nullopt}));
    ASSERT_TRUE(document.history.undo(document.track).ok());
    ASSERT_TRUE(document.history.undo(document.track).ok());
    ASSERT_TRUE(document.history.redo(document.track).ok());
    EXPECT_EQ(state_of(document), (State{true, true, "Crop (0 points)", "Shift timestamps (0s)"}));
    EXPECT_EQ(document.track, numbered_track({3}));
}

}  // namespace
}  // namespace cobblestrand::history
