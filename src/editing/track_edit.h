// One undoable edit of a track: what it asks for, what it recorded when it was last applied, and
// the label that the undo and redo buttons show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "editing/metadata.h"
#include "editing/remove.h"
#include "editing/segment_layout.h"
#include "error/result.h"
#include "model/track.h"

namespace cobblestrand::editing {

// A command fills only the parameters (the cut index, the range, the indices, the field and its
// new value, the offset); applying the edit fills the rest. The edits that take points out record
// them, how many came from each segment, and the point count of every segment before the edit,
// which their undo rebuilds.

struct TrimStart {
    std::vector<model::TrackPoint> removed_points{};
    std::vector<SegmentCount> segment_counts{};
    std::vector<std::uint64_t> original_segment_sizes{};
    std::uint64_t cut_index = 0;  // number of leading points to remove
};

struct TrimEnd {
    std::vector<model::TrackPoint> removed_points{};
    std::vector<SegmentCount> segment_counts{};
    std::vector<std::uint64_t> original_segment_sizes{};
    std::uint64_t cut_index = 0;  // global index of the last point to keep
};

struct Crop {
    std::vector<model::TrackPoint> removed_points{};
    std::vector<SegmentCount> segment_counts{};
    std::vector<std::uint64_t> original_segment_sizes{};
    std::uint64_t start_index = 0;  // first and last global index to remove
    std::uint64_t end_index = 0;
};

struct RemovePoints {
    std::vector<std::uint64_t> indices{};  // as requested: any order, repeats allowed
    std::vector<remove::RemovedPoint> removed{};
    std::vector<std::uint64_t> original_segment_sizes{};
};

struct UpdateMetadata {
    MetadataField field = MetadataField::Name;
    std::optional<std::string> old_value{};
    std::optional<std::string> new_value{};
};

struct ShiftTimestamps {
    std::int64_t offset_seconds = 0;
};

class TrackEdit {
  public:
    using Kind =
        std::variant<TrimStart, TrimEnd, Crop, RemovePoints, UpdateMetadata, ShiftTimestamps>;

    template <typename Edit>
    requires std::is_constructible_v<Kind, Edit&&> TrackEdit(Edit&& edit)
        : kind_(std::forward<Edit>(edit)) {}

    // Applies the edit, the first time and again on redo, recording afresh what it removes or
    // replaces. Fails only for a refused timestamp shift or start time, and then changes nothing.
    Result<void, std::string> edit(model::UnifiedTrack& track);

    // Reverts the edit from its record; the removed points stay in the record. Never fails.
    void undo(model::UnifiedTrack& track);

    // "Trim start (3 points)", "Remove 1 points", "Edit start time", "Shift timestamps (-90s)"...
    std::string label() const;

    const Kind& kind() const { return kind_; }

  private:
    Kind kind_;
};

}  // namespace cobblestrand::editing
