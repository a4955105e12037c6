// GPS spikes: single points that jump away from the line between their neighbours and back at a
// speed the user calls impossible. Detection only reads the track.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/track.h"

namespace cobblestrand::support {
class JsonWriter;
}

namespace cobblestrand::editing::spike {

// A candidate GPS spike point found by the speed heuristic.
struct SpikeCandidate {
    std::uint64_t point_index = 0;  // global point index
    std::uint64_t segment_index = 0;
    std::uint64_t local_index = 0;  // index within its segment
    double lat = 0.0;
    double lon = 0.0;
    double distance_from_prev = 0.0;  // metres
    double distance_from_next = 0.0;  // metres
    double implied_speed = 0.0;       // metres per second; may be +infinity (sent as null)
    double severity = 0.0;            // at most 1.0; 0.0 to 1.0 for a positive threshold

    void write_json(support::JsonWriter& json) const;
    static std::string list_to_reply_body(const std::vector<SpikeCandidate>& candidates);

    bool operator==(const SpikeCandidate&) const = default;
};

// Candidates in ascending global index order. The threshold (metres per second) is used as
// given, whatever its sign or size.
std::vector<SpikeCandidate> detect_spikes(const model::UnifiedTrack& track, double max_speed_ms);

}  // namespace cobblestrand::editing::spike
