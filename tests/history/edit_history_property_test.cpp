// Random tracks and random sequences of edits, undos and redos, checked against a plain model of
// what each edit does: a point survives unless its global index is chosen.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

#include "editing/track_edit.h"
#include "history/edit_history.h"
#include "support/utc_time.h"

namespace cobblestrand::history {
namespace {

using namespace editing;
using model::TrackPoint;
using model::UnifiedTrack;

constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();

// Source of all draws in a trial. The standard fixes the output of std::mt19937_64 for a seed, and
// taking the remainder does without the library's distributions, whose results may differ between
// implementations, so a seed replays the same trial.
class Random {
  public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}

    // The result lies in 0 to bound - 1; bound must not be 0, which is why callers with a point
    // count add 2 or 3 to it.
    std::uint64_t below(std::uint64_t bound) { return engine_() % bound; }
    bool chance(int percent) { return below(100) < static_cast<std::uint64_t>(percent); }
    template <typename T>
    const T& pick(const std::vector<T>& choices) {
        return choices[below(choices.size())];
    }

  private:
    std::mt19937_64 engine_;
};

support::UtcTime time_at(const char* text) { return *support::parse_rfc3339(text); }

// Several segments, some empty; every point numbered by its latitude so that order shows; times
// sometimes close to either end of the representable range, so that some shifts are refused.
UnifiedTrack random_track(Random& random) {
    UnifiedTrack track;
    const support::UtcTime base = random.pick(std::vector<support::UtcTime>{
        time_at("2024-05-01T10:00:00Z"), time_at("2262-04-11T20:00:00Z"),
        time_at("1677-09-21T03:00:00.5Z")});
    int number = 0;
    const auto segment_count = random.below(6);
    for (std::uint64_t s = 0; s < segment_count; ++s) {
        auto& points = track.segments.emplace_back().points;
        // About three in ten segments are empty and the others hold 1 to 8 points, so a track has
        // at most 5 * 8 = 40 points.
        const auto size = random.chance(30) ? 0 : 1 + random.below(8);
        for (std::uint64_t i = 0; i < size; ++i) {
            TrackPoint& p = points.emplace_back();
            p.lat = number++;
            // Sevenths, like the thirds used for the elevation, mostly have no exact binary form,
            // so a value rounded on the way would show up in the exact comparisons.
            p.lon = static_cast<double>(random.below(1000)) / 7;
            if (random.chance(70)) {
                // number has already gone up, so the point with latitude 0 lies 1.5 seconds after
                // base, and a 40th point would lie 60 seconds after it.
                p.timestamp = base + std::chrono::milliseconds(1500 * number);
            }
            if (random.chance(50)) {
                p.elevation = static_cast<double>(random.below(3000)) / 3;
            }
            if (random.chance(50)) {
                p.heart_rate = static_cast<std::uint16_t>(random.below(200));
            }
            if (random.chance(10)) {
                p.unknown_extensions = {"<x>" + std::to_string(number) + "</x>"};
            }
        }
    }
    if (random.chance(50)) {
        track.metadata.name = "Ride";
    }
    if (random.chance(50)) {
        track.metadata.start_time = base;
    }
    track.metadata.creator = "device";
    track.metadata.extensions["fit_skipped_records"] = "2";
    track.source_path = "/tracks/ride.gpx";
    return track;
}

// Favours the edges: the first index, the last, one past the last and the largest value. The
// default case covers 0 to total + 1, so it can also fall just outside the track.
std::uint64_t random_index(Random& random, std::uint64_t total) {
    switch (random.below(6)) {
        case 0:
            return 0;
        case 1:
            return total;
        case 2:
            return total == 0 ? 0 : total - 1;
        case 3:
            return kLargest;
        default:
            return random.below(total + 2);
    }
}

TrackEdit random_edit(Random& random, std::uint64_t total) {
    switch (random.below(6)) {
        case 0:
            return TrimStart{.cut_index = random_index(random, total)};
        case 1:
            return TrimEnd{.cut_index = random_index(random, total)};
        case 2:
            return Crop{.start_index = random_index(random, total),
                        .end_index = random_index(random, total)};
        case 3: {
            RemovePoints remove;
            // Draws 0 to total + 2 indices in no order, so the list may hold duplicates and
            // indices past the end.
            for (auto n = random.below(total + 3); n > 0; --n) {
                remove.indices.push_back(random_index(random, total));
            }
            return remove;
        }
        case 4: {
            const std::vector<std::optional<std::string>> values = {
                std::nullopt,
                "",
                "Evening run",
                "2024-05-01T10:00:00+02:00",
                "2024-05-01T10:00:00.123456789Z",
                "not a time",
                "2300-01-01T00:00:00Z"};
            const std::vector<MetadataField> fields = {
                MetadataField::Name, MetadataField::ActivityType, MetadataField::Description,
                MetadataField::StartTime};
            return UpdateMetadata{.field = random.pick(fields), .new_value = random.pick(values)};
        }
        default: {
            // Some offsets lie beyond the allowed bound. A shift can also fail because of the
            // times it meets: a year back leaves the range from 1677 but not from 2024.
            const std::vector<std::int64_t> offsets = {
                0,
                60,
                -90,
                3600,
                -86'400 * 365,
                std::int64_t{86'400} * 365 * 300,
                metadata::kMaxShiftSeconds,
                metadata::kMaxShiftSeconds + 1,
                std::numeric_limits<std::int64_t>::min(),
                static_cast<std::int64_t>(random.below(2'000'000)) - 1'000'000};
            return ShiftTimestamps{.offset_seconds = random.pick(offsets)};
        }
    }
}

// The track without the points whose global index is chosen; empty segments dropped or kept.
UnifiedTrack without(const UnifiedTrack& track, auto chosen, bool drop_empty_segments) {
    // The copy lets points be moved out of it below while the caller's track stays as it was.
    UnifiedTrack result = track;
    std::uint64_t index = 0;
    for (auto& segment : result.segments) {
        std::vector<TrackPoint> kept;
        for (TrackPoint& point : segment.points) {
            // The index goes up for removed points too, since it counts positions in the original
            // track across segments: with sizes {3, 0, 3} the last segment starts at 3.
            if (!chosen(index++)) {
                kept.push_back(std::move(point));
            }
        }
        segment.points = std::move(kept);
    }
    if (drop_empty_segments) {
        std::erase_if(result.segments, [](const auto& s) { return s.points.empty(); });
    }
    return result;
}

// What the track must look like after the edit, or nothing when the edit must be refused.
std::optional<UnifiedTrack> expected_after(const UnifiedTrack& track, const TrackEdit& edit) {
    const std::uint64_t total = track.point_count();
    const bool has_segments = !track.segments.empty();
    if (const auto* e = std::get_if<TrimStart>(&edit.kind())) {
        return without(
            track, [&](std::uint64_t i) { return i < e->cut_index; }, has_segments);
    }
    if (const auto* e = std::get_if<TrimEnd>(&edit.kind())) {
        // Empty segments are dropped only if a point goes. With sizes {3, 0} and cut index 2,
        // total - 1 is 2, so nothing changes and the empty segment stays. Testing total first
        // keeps total - 1 from wrapping on an empty track.
        const bool removes = total > 0 && e->cut_index < total - 1;
        return without(
            track, [&](std::uint64_t i) { return i > e->cut_index; }, removes);
    }
    if (const auto* e = std::get_if<Crop>(&edit.kind())) {
        // A reversed range changes nothing at all, so empty segments stay here, unlike with a
        // valid range that matches no point.
        if (e->end_index < e->start_index) {
            return track;
        }
        return without(
            track, [&](std::uint64_t i) { return i >= e->start_index && i <= e->end_index; },
            has_segments);
    }
    if (const auto* e = std::get_if<RemovePoints>(&edit.kind())) {
        return without(
            track,
            [&](std::uint64_t i) {
                // The search treats repeated indices as one and ignores those past the end.
                return std::find(e->indices.begin(), e->indices.end(), i) != e->indices.end();
            },
            has_segments);
    }
    UnifiedTrack result = track;
    if (const auto* e = std::get_if<UpdateMetadata>(&edit.kind())) {
        auto& m = result.metadata;
        switch (e->field) {
            case MetadataField::Name:
                m.name = e->new_value;
                break;
            case MetadataField::ActivityType:
                m.activity_type = e->new_value;
                break;
            case MetadataField::Description:
                m.description = e->new_value;
                break;
            case MetadataField::StartTime: {
                if (!e->new_value) {
                    m.start_time = std::nullopt;
                    break;
                }
                // A date-time outside the range is refused; text that is none unsets the time.
                const support::TimeText read = support::read_rfc3339(*e->new_value);
                if (read.reading == support::TimeText::OutOfRange) {
                    return std::nullopt;
                }
                m.start_time = read.reading == support::TimeText::Time ? std::optional(read.time)
                                                                       : std::nullopt;
                break;
            }
        }
        return result;
    }
    const std::int64_t offset = std::get<ShiftTimestamps>(edit.kind()).offset_seconds;
    // The bound is negated, not the offset, because the smallest int64 value has no positive
    // counterpart. A shift beyond the bound is refused even if the track has no times.
    if (offset < -metadata::kMaxShiftSeconds || offset > metadata::kMaxShiftSeconds) {
        return std::nullopt;
    }
    // One time out of range refuses the whole shift, so the flag stays set across the metadata and
    // all points.
    bool refused = false;
    const auto shift = [&](std::optional<support::UtcTime>& time) {
        if (time) {
            const auto moved =
                support::add_checked(*time, support::WideNanoseconds{offset} * 1'000'000'000);
            refused = refused || !moved;
            time = moved;
        }
    };
    shift(result.metadata.start_time);
    for (auto& segment : result.segments) {
        for (auto& point : segment.points) {
            shift(point.timestamp);
        }
    }
    return refused ? std::nullopt : std::optional(result);
}

// How many points an edit took out, or nothing for the edits that never do.
std::optional<std::size_t> removed_count(const TrackEdit& edit) {
    // Counts come from the record that applying the edit fills in, so the entry must be the one
    // held by the history, not the edit passed to apply.
    if (const auto* e = std::get_if<TrimStart>(&edit.kind())) {
        return e->removed_points.size();
    }
    if (const auto* e = std::get_if<TrimEnd>(&edit.kind())) {
        return e->removed_points.size();
    }
    if (const auto* e = std::get_if<Crop>(&edit.kind())) {
        return e->removed_points.size();
    }
    if (const auto* e = std::get_if<RemovePoints>(&edit.kind())) {
        return e->removed.size();
    }
    return std::nullopt;
}

// Gives the form in which tracks are compared when empty segments may have been lost: {3, 0, 3}
// and {3, 3} match, {6} does not.
UnifiedTrack without_empty_segments(UnifiedTrack track) {
    std::erase_if(track.segments, [](const auto& s) { return s.points.empty(); });
    return track;
}

// An ASSERT macro returns only from the function it stands in, so the loops in run must ask
// whether a step failed.
bool failed() { return ::testing::Test::HasFatalFailure(); }

// One trial: random edits, undos and redos, then every entry undone and redone.
class Trial {
  public:
    Trial(std::uint64_t seed) : random_(seed), track_(random_track(random_)), original_(track_) {}

    void run(bool interleave_undo_and_redo) {
        for (int step = 0; step < 32 && !failed(); ++step) {
            // Interleaved runs pick a new edit in five of ten cases, an undo in three and a redo
            // in two; straight runs take no draw and always edit.
            const auto action = interleave_undo_and_redo ? random_.below(10) : 0;
            if (action < 5) {
                apply_new_edit();
            } else if (action < 8) {
                undo();
            } else {
                redo();
            }
        }
        const UnifiedTrack after_last_edit = track_;
        while (history_.can_undo() && !failed()) {
            undo();
        }
        ASSERT_EQ(without_empty_segments(track_), without_empty_segments(original_));
        while (history_.can_redo() && !failed()) {
            redo();
        }
        // Redoing to the end also passes entries that were undone when the loop stopped, so the
        // last entry made is the reference, not the track at that point. If all edits were refused
        // there is none, and the original stands in.
        const UnifiedTrack& last_entry_made = made_.empty() ? original_ : made_.back();
        ASSERT_EQ(without_empty_segments(track_), without_empty_segments(last_entry_made));
        if (!interleave_undo_and_redo) {
            ASSERT_EQ(track_, after_last_edit) << "a straight run of edits comes back exactly";
        }
    }

  private:
    void apply_new_edit() {
        const TrackEdit edit = random_edit(random_, track_.point_count());
        const std::optional<UnifiedTrack> expected = expected_after(track_, edit);
        const UnifiedTrack before = track_;
        const std::size_t entries = history_.entries().size();
        const std::size_t index = history_.index();
        const auto applied = history_.apply(track_, edit);
        ASSERT_EQ(applied.ok(), expected.has_value()) << edit.label();
        if (!expected) {
            ASSERT_EQ(track_, before);
            ASSERT_EQ(history_.entries().size(), entries) << "the redo tail stays";
            ASSERT_EQ(history_.index(), index);
            return;
        }
        ASSERT_EQ(track_, *expected) << history_.entries().back().label();
        // Cuts off the undone entries as the history does, so that position i in these vectors
        // stays entry i: with four entries and index 2, the new edit becomes the third and last.
        met_.resize(index);
        made_.resize(index);
        labels_.resize(index);
        met_.push_back(before);
        made_.push_back(track_);
        labels_.push_back(history_.entries().back().label());
    }

    // A redo applies the entry afresh: the result is the plain model's, the label the first one.
    void redo() {
        if (!history_.can_redo()) {
            ASSERT_EQ(history_.redo(track_).error(), "Nothing to redo");
            return;
        }
        const std::size_t i = history_.index();
        const TrackEdit& entry = history_.entries()[i];
        const UnifiedTrack before = track_;
        const std::optional<UnifiedTrack> expected = expected_after(before, entry);
        // The entry was accepted when first applied, and undo restored the times it met, so a redo
        // must not be refused.
        ASSERT_TRUE(expected.has_value());
        ASSERT_TRUE(history_.redo(track_).ok());
        ASSERT_EQ(track_, *expected) << entry.label();
        ASSERT_EQ(entry.label(), labels_[i]);
        met_[i] = before;
        made_[i] = track_;
    }

    // An undo brings back every point, segment that held points and metadata. An undo that puts
    // points back rebuilds the whole layout that the entry met, empty segments included; one
    // whose entry removed nothing does nothing, so the empty segments it dropped stay dropped.
    void undo() {
        if (!history_.can_undo()) {
            ASSERT_EQ(history_.undo(track_).error(), "Nothing to undo");
            return;
        }
        const std::size_t i = history_.index() - 1;
        const TrackEdit& entry = history_.entries()[i];
        const UnifiedTrack before = track_;
        ASSERT_TRUE(history_.undo(track_).ok());
        ASSERT_EQ(without_empty_segments(track_), without_empty_segments(met_[i])) << entry.label();
        // Edits of metadata and times give nullopt, which is not equal to 0, so they go on to the
        // second branch.
        if (removed_count(entry) == 0) {
            ASSERT_EQ(track_, before) << entry.label();
        } else if (before == made_[i]) {
            // The whole layout comes back only from the state the entry made. Say a rename meets
            // {3, 0, 3} and a trim start of 0 follows: undoing the trim leaves {3, 3}, so the
            // rename's undo cannot bring the empty segment back.
            ASSERT_EQ(track_, met_[i]) << entry.label();
        }
        ASSERT_EQ(entry.label(), labels_[i]);
    }

    // random_, track_ and original_ must be declared in this order, since members are initialized
    // in it: the track is drawn from random_ and then copied.
    Random random_;
    UnifiedTrack track_;
    const UnifiedTrack original_;
    EditHistory history_;
    // For each entry, the track that its latest application met and made, and its first label.
    std::vector<UnifiedTrack> met_;
    std::vector<UnifiedTrack> made_;
    std::vector<std::string> labels_;
};

TEST(EditHistoryProperty, StraightRunsOfEditsUndoAndRedoExactly) {
    // The trace prints the seed, so a failed trial can be run again alone.
    for (std::uint64_t seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE(seed);
        Trial(seed).run(false);
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST(EditHistoryProperty, InterleavedUndoAndRedoKeepEveryPoint) {
    for (std::uint64_t seed = 1001; seed <= 1400; ++seed) {
        SCOPED_TRACE(seed);
        Trial(seed).run(true);
        if (HasFatalFailure()) {
            return;
        }
    }
}

}  // namespace
}  // namespace cobblestrand::history
