// The one in-memory form of a track, whatever file it came from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/utc_time.h"

namespace cobblestrand::model {

using support::UtcTime;

struct TrackSummary;

// Key under which the FIT reader keeps the count of records it skipped.
inline constexpr std::string_view kFitSkippedRecordsKey = "fit_skipped_records";

// Degrees, metres, metres per second, beats per minute, revolutions per minute, watts, degrees
// Celsius.
struct TrackPoint {
    double lat = 0.0;
    double lon = 0.0;
    std::optional<double> elevation;
    std::optional<UtcTime> timestamp;
    std::optional<std::uint16_t> heart_rate;
    std::optional<std::uint16_t> cadence;
    std::optional<std::uint16_t> power;
    std::optional<double> temperature;
    std::optional<double> speed;
    std::vector<std::string> unknown_extensions;

    bool operator==(const TrackPoint&) const = default;
};

// One continuous recording; may be empty.
struct TrackSegment {
    std::vector<TrackPoint> points;

    bool operator==(const TrackSegment&) const = default;
};

struct TrackMetadata {
    std::optional<std::string> name;
    std::optional<std::string> activity_type;
    std::optional<std::string> description;
    std::optional<UtcTime> start_time;
    std::optional<std::string> creator;
    std::map<std::string, std::string, std::less<>> extensions;

    TrackMetadata clone() const { return *this; }

    bool operator==(const TrackMetadata&) const = default;
};

struct UnifiedTrack {
    TrackMetadata metadata;
    std::vector<TrackSegment> segments;  // empty segments are kept
    std::optional<std::string> source_path;
    std::vector<std::string> track_extensions;

    // Number of points over all segments: one more than the last global point index.
    std::size_t point_count() const;

    // Defined with the summary (model/convert.cpp).
    TrackSummary to_summary(std::string_view id) const;

    bool operator==(const UnifiedTrack&) const = default;
};

}  // namespace cobblestrand::model
