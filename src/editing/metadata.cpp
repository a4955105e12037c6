/*
 * Changes one metadata field or moves every time of a track, and settles any refusal before the
 * first write, so a refused edit leaves the track as it was. Text fields are exchanged as they
 * are, while the start time is turned into text for the record and read back from text when set.
 * The shift walks the track twice, first to check every time and then to move it.
 */
#include "editing/metadata.h"

#include "support/number_text.h"
#include "support/utc_time.h"

namespace cobblestrand::editing::metadata {

namespace {

// Null means the field is not held as text, which sends the caller on to the start time handling.
std::optional<std::string>* text_field(model::TrackMetadata& metadata, MetadataField field) {
    switch (field) {
        case MetadataField::Name:
            return &metadata.name;
        case MetadataField::ActivityType:
            return &metadata.activity_type;
        case MetadataField::Description:
            return &metadata.description;
        case MetadataField::StartTime:
            break;
    }
    return nullptr;
}

std::string shift_refusal(std::int64_t offset_seconds) {
    std::string message = "Cannot shift timestamps by ";
    support::append_integer(message, offset_seconds);
    message += " seconds: the times would leave the supported range (1677 to 2262)";
    return message;
}

}  // namespace

Result<void, std::string> apply_metadata_update(model::UnifiedTrack& track, MetadataField field,
                                                std::optional<std::string>& receiving_slot,
                                                std::optional<std::string> value_to_set) {
    model::TrackMetadata& metadata = track.metadata;
    if (std::optional<std::string>* text = text_field(metadata, field)) {
        // Moving out of an optional leaves it set, so the assignment after this is needed even
        // when the new value is none.
        receiving_slot = std::move(*text);
        *text = std::move(value_to_set);
        return {};
    }
    // Stays unset when no value is given or the text is not a time, which then clears the field.
    std::optional<support::UtcTime> start_time;
    if (value_to_set.has_value()) {
        const support::TimeText read = support::read_rfc3339(*value_to_set);
        if (read.reading == support::TimeText::OutOfRange) {
            return fail(std::string(kStartTimeOutOfRangeText));
        }
        if (read.reading == support::TimeText::Time) {
            start_time = read.time;
        }
    }
    // Cleared first, so that a start time that was unset is recorded as none and the undo unsets
    // it again.
    receiving_slot.reset();
    if (metadata.start_time.has_value()) {
        receiving_slot = support::time_text(*metadata.start_time);
    }
    metadata.start_time = start_time;
    return {};
}

Result<void, std::string> apply_shift_timestamps(model::UnifiedTrack& track,
                                                 std::int64_t offset_seconds) {
    if (offset_seconds < -kMaxShiftSeconds || offset_seconds > kMaxShiftSeconds) {
        return fail(shift_refusal(offset_seconds));
    }
    // In 128 bits: the offset in nanoseconds, and a time moved by it, can exceed 64 bits.
    const support::WideNanoseconds offset =
        support::WideNanoseconds{offset_seconds} * 1'000'000'000;
    // A missing time always fits, so untimed points never block a shift.
    const auto fits = [offset](const std::optional<support::UtcTime>& time) {
        return !time.has_value() || support::add_checked(*time, offset).has_value();
    };
    if (!fits(track.metadata.start_time)) {
        return fail(shift_refusal(offset_seconds));
    }
    for (const model::TrackSegment& segment : track.segments) {
        for (const model::TrackPoint& point : segment.points) {
            if (!fits(point.timestamp)) {
                return fail(shift_refusal(offset_seconds));
            }
        }
    }

    // add_checked gives none for a time out of range, which would erase it here; the pass above
    // has ruled that out for the same times and offset.
    const auto shift = [offset](std::optional<support::UtcTime>& time) {
        if (time.has_value()) {
            time = support::add_checked(*time, offset);
        }
    };
    shift(track.metadata.start_time);
    for (model::TrackSegment& segment : track.segments) {
        for (model::TrackPoint& point : segment.points) {
            shift(point.timestamp);
        }
    }
    return {};
}

}  // namespace cobblestrand::editing::metadata
