// GPX files made by the end-to-end tests and benchmarks: one long ride with every channel the
// point list carries (elevation, time, heart rate, cadence, power, temperature), tracks of any
// other shape whose points the caller makes, written the same way, and copies of a real file with
// one point changed.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cobblestrand::e2e {

// One point of a made track, besides its time. A channel without a value is left out.
struct MadePoint {
    double lat = 0;
    double lon = 0;
    std::optional<double> elevation;
    std::optional<double> temperature;
    std::optional<int> heart_rate;
    std::optional<int> cadence;
    std::optional<double> speed;
    std::optional<int> power;
};

// A track of one point a second, the first `first_second` seconds after 2024-05-01T00:00:00Z.
struct TrackShape {
    std::string name;
    std::size_t points = 0;
    std::size_t first_second = 0;
    // A new segment after every so many points; 0 keeps them all in one.
    std::size_t points_per_segment = 0;
    // Digits after the decimal point of positions and of elevations; the shortest text that reads
    // back as the same number when not given.
    std::optional<int> position_digits;
    std::optional<int> elevation_digits;
    // Every element on a line of its own, as cycling computers write; otherwise a point a line.
    bool element_per_line = false;
    // The point of each second, from `first_second` on; asked once for each, in order.
    std::function<MadePoint(std::size_t second)> point;
};

// The whole GPX 1.1 document of one track.
std::string track_document(const TrackShape& shape);

// Writes the document to `path`, a part at a time.
void write_track(const std::filesystem::path& path, const TrackShape& shape);

// The long ride: from 06:00, with positions to seven digits and elevations to one.
TrackShape long_ride(std::size_t points);

// Writes a GPX 1.1 file of one track with one segment of `points` points to `path`.
void write_long_ride(const std::filesystem::path& path, std::size_t points);

// Writes to `path` the GPX file `source` with the attribute `attribute` ("lat" or "lon") of its
// point `index` (from 0) set to `value`, as a file may hold a point that a receiver threw off the
// earth.
void write_with_point_moved(const std::filesystem::path& source, const std::filesystem::path& path,
                            std::size_t index, std::string_view attribute, std::string_view value);

// Writes to `path` the GPX file `source` without its point `index` (from 0).
void write_without_point(const std::filesystem::path& source, const std::filesystem::path& path,
                         std::size_t index);

}  // namespace cobblestrand::e2e
