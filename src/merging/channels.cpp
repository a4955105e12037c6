/*
 * Lists which optional point values occur anywhere in a track, by setting one flag per channel in
 * a single pass and then collecting the names of the flags set.
 */
#include "merging/channels.h"

namespace cobblestrand::merging {

std::vector<std::string> detect_channels(const model::UnifiedTrack& track) {
    bool heart_rate = false;
    bool cadence = false;
    bool power = false;
    bool temperature = false;
    bool speed = false;
    bool elevation = false;
    for (const model::TrackSegment& segment : track.segments) {
        for (const model::TrackPoint& point : segment.points) {
            // One point with a value is enough, and a value of zero counts too; the flag then
            // stays set.
            heart_rate |= point.heart_rate.has_value();
            cadence |= point.cadence.has_value();
            power |= point.power.has_value();
            temperature |= point.temperature.has_value();
            speed |= point.speed.has_value();
            elevation |= point.elevation.has_value();
        }
    }
    std::vector<std::string> names;
    // The order here is the order of the result, wherever the values occur in the track.
    const std::pair<bool, const char*> channels[] = {
        {heart_rate, "heart_rate"},   {cadence, "cadence"}, {power, "power"},
        {temperature, "temperature"}, {speed, "speed"},     {elevation, "elevation"},
    };
    for (const auto& [present, name] : channels) {
        if (present) {
            names.emplace_back(name);
        }
    }
    return names;
}

}  // namespace cobblestrand::merging
