/*
 * Routes each operation on an edit to the code for the kind it holds, by visiting the variant with
 * one handler per kind. Applying hands over the edit's own fields as the place for the record,
 * undo passes that record back, and the label takes its counts from it. An undo therefore relies
 * on an earlier successful apply to the same track, with any later edits already undone.
 */
#include "editing/track_edit.h"

#include <limits>

#include "editing/crop.h"
#include "editing/trim.h"
#include "support/number_text.h"

namespace cobblestrand::editing {

namespace {

// Joins several lambdas into one callable, so that std::visit picks the handler by the type held.
// A kind added to the variant without a handler here does not compile.
template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// Lets the compiler work out the handler types from the lambdas in the braces, which have no names
// to write down.
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// The text around the number is fixed, so a count of 1 also reads "points".
std::string counted(std::string_view before, std::uint64_t count, std::string_view after) {
    std::string label(before);
    support::append_integer(label, count);
    label += after;
    return label;
}

std::string_view field_label(MetadataField field) {
    switch (field) {
        case MetadataField::Name:
            return "Edit name";
        case MetadataField::ActivityType:
            return "Edit activity type";
        case MetadataField::Description:
            return "Edit description";
        case MetadataField::StartTime:
            return "Edit start time";
    }
    // Reached only for a value that no case above lists, so that every path returns a label.
    return "Edit name";
}

}  // namespace

Result<void, std::string> TrackEdit::edit(model::UnifiedTrack& track) {
    // The handlers take the held edit by non-const reference: what they record lands in kind_
    // itself, where undo and label find it.
    return std::visit(
        Overloaded{
            [&track](TrimStart& e) -> Result<void, std::string> {
                trim::apply_trim_start(track, e.cut_index, e.removed_points, e.segment_counts,
                                       e.original_segment_sizes);
                return {};
            },
            [&track](TrimEnd& e) -> Result<void, std::string> {
                trim::apply_trim_end(track, e.cut_index, e.removed_points, e.segment_counts,
                                     e.original_segment_sizes);
                return {};
            },
            [&track](Crop& e) -> Result<void, std::string> {
                crop::apply_crop(track, e.start_index, e.end_index, e.removed_points,
                                 e.segment_counts, e.original_segment_sizes);
                return {};
            },
            [&track](RemovePoints& e) -> Result<void, std::string> {
                remove::apply_remove(track, e.indices, e.removed, e.original_segment_sizes);
                return {};
            },
            [&track](UpdateMetadata& e) {
                // This handler and the next pass on the result of the call, since a start time or
                // a shift can be refused; the four above report success unconditionally.
                return metadata::apply_metadata_update(track, e.field, e.old_value, e.new_value);
            },
            [&track](ShiftTimestamps& e) {
                return metadata::apply_shift_timestamps(track, e.offset_seconds);
            },
        },
        kind_);
}

// Metadata edits are undone by their forward functions: an update runs with its two values
// swapped, so that old_value is the one set, and a shift of 90 seconds runs again as -90.
void TrackEdit::undo(model::UnifiedTrack& track) {
    std::visit(
        Overloaded{
            [&track](TrimStart& e) {
                // Neither trim needs its cut index here: the points of a trim start go back at
                // global index 0, and a trim end works out its position from the old segment
                // sizes.
                trim::undo_trim_start(track, e.removed_points, e.original_segment_sizes);
            },
            [&track](TrimEnd& e) {
                trim::undo_trim_end(track, e.removed_points, e.original_segment_sizes);
            },
            [&track](Crop& e) {
                // The removed points and the old sizes alone do not tell where in the track the
                // range began, so a crop passes its start index too.
                crop::undo_crop(track, e.start_index, e.removed_points, e.original_segment_sizes);
            },
            [&track](RemovePoints& e) {
                remove::undo_remove(track, e.removed, e.original_segment_sizes);
            },
            [&track](UpdateMetadata& e) {
                // The value it puts back was read from the track: a start time as its
                // time text, which lies within the range.
                (void)metadata::apply_metadata_update(track, e.field, e.new_value, e.old_value);
            },
            [&track](ShiftTimestamps& e) {
                // A shift that was applied lies within the bound, so its negation exists
                // and the times it produced can always be moved back.
                if (e.offset_seconds != std::numeric_limits<std::int64_t>::min()) {
                    (void)metadata::apply_shift_timestamps(track, -e.offset_seconds);
                }
            },
        },
        kind_);
}

// Counts come from the record and not from the request: a trim start with cut index 10 on a track
// of 4 points reads "Trim start (4 points)", but would show 0 before it is applied. The record
// outlives an undo, so a redo label keeps its count.
std::string TrackEdit::label() const {
    return std::visit(
        Overloaded{
            [](const TrimStart& e) {
                return counted("Trim start (", e.removed_points.size(), " points)");
            },
            [](const TrimEnd& e) {
                return counted("Trim end (", e.removed_points.size(), " points)");
            },
            [](const Crop& e) { return counted("Crop (", e.removed_points.size(), " points)"); },
            [](const RemovePoints& e) { return counted("Remove ", e.removed.size(), " points"); },
            [](const UpdateMetadata& e) { return std::string(field_label(e.field)); },
            [](const ShiftTimestamps& e) {
                std::string label = "Shift timestamps (";
                support::append_integer(label, e.offset_seconds);
                label += "s)";
                return label;
            },
        },
        kind_);
}

}  // namespace cobblestrand::editing
