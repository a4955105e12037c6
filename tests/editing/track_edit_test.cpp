/*
 * Wraps the different edits in one type and checks that each can be applied, labelled and undone
 * through it. Labels for removals report how many points the latest application took out, so they
 * are read only after the edit has run. The undo relies on what that run recorded in the same
 * object.
 */
#include "editing/track_edit.h"

#include <gtest/gtest.h>

#include "test_support/numbered_track.h"

namespace cobblestrand::editing {
namespace {

using testing::numbered_track;

TEST(TrackEdit, LabelsCountWhatTheLatestApplicationRemoved) {
    const struct {
        // The track has ten points. A trim at the start removes those before the cut, so 3 gives
        // three points and 1000 gives all ten. A trim at the end removes those after it, so 3
        // leaves points 0 to 3 and removes six.
        TrackEdit edit;
        const char* label;
    } cases[] = {
        {TrimStart{.cut_index = 3}, "Trim start (3 points)"},
        {TrimStart{.cut_index = 0}, "Trim start (0 points)"},
        {TrimStart{.cut_index = 1000}, "Trim start (10 points)"},
        {TrimEnd{.cut_index = 3}, "Trim end (6 points)"},
        {TrimEnd{.cut_index = 9}, "Trim end (0 points)"},
        {Crop{.start_index = 2, .end_index = 4}, "Crop (3 points)"},
        {Crop{.start_index = 20, .end_index = 40}, "Crop (0 points)"},
        {RemovePoints{.indices = {5, 2, 5, 99}}, "Remove 2 points"},
        {RemovePoints{.indices = {7, 70}}, "Remove 1 points"},
        {RemovePoints{}, "Remove 0 points"},
        {UpdateMetadata{.field = MetadataField::Name, .new_value = "x"}, "Edit name"},
        {UpdateMetadata{.field = MetadataField::ActivityType}, "Edit activity type"},
        {UpdateMetadata{.field = MetadataField::Description, .new_value = ""}, "Edit description"},
        {UpdateMetadata{.field = MetadataField::StartTime, .new_value = "junk"}, "Edit start time"},
        {ShiftTimestamps{.offset_seconds = -90}, "Shift timestamps (-90s)"},
        {ShiftTimestamps{.offset_seconds = 86400}, "Shift timestamps (86400s)"},
    };
    for (const auto& c : cases) {
        // Applying an edit changes its record, and the cases are constant, so each one runs on a
        // copy.
        TrackEdit edit = c.edit;
        model::UnifiedTrack track = numbered_track({4, 6});
        ASSERT_TRUE(edit.edit(track).ok()) << c.label;
        EXPECT_EQ(edit.label(), c.label);
        edit.undo(track);
        // A freshly built track is the reference, which also shows that the border between the
        // four and the six points returns.
        EXPECT_EQ(track, numbered_track({4, 6})) << c.label;
        EXPECT_EQ(edit.label(), c.label) << "undo keeps the record behind the label";
    }
}

TEST(TrackEdit, MetadataUndoAndRedoExchangeTheTwoValues) {
    model::UnifiedTrack track;
    track.metadata.name = "Before";
    TrackEdit edit = UpdateMetadata{.field = MetadataField::Name, .new_value = "After"};

    ASSERT_TRUE(edit.edit(track).ok());
    EXPECT_EQ(track.metadata.name, "After");
    edit.undo(track);
    EXPECT_EQ(track.metadata.name, "Before");
    // The redo uses the same object as the first run, so the undo must have left the new value in
    // it.
    ASSERT_TRUE(edit.edit(track).ok());
    EXPECT_EQ(track.metadata.name, "After");
    const auto& record = std::get<UpdateMetadata>(edit.kind());
    // Each call swaps the roles of the two values, and after the redo they must be back in their
    // original places for a further undo.
    EXPECT_EQ(record.old_value, "Before");
    EXPECT_EQ(record.new_value, "After");
}

}  // namespace
}  // namespace cobblestrand::editing
