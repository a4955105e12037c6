// The made ride of the window's benchmarks: one point a second about 5 m apart along a winding
// way, with elevation and heart rate.
#pragma once

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "track_files.h"

namespace cobblestrand::bench {

// Writes `points` points of the ride to `file` below `folder` under the track name `name`, unless
// `reuse` and the file is there already. `thrown` tells the points that a GPS glitch puts a
// kilometre north of the way.
inline std::filesystem::path write_winding_ride(const std::filesystem::path& folder,
                                                const std::string& file, const std::string& name,
                                                int points,
                                                const std::function<bool(std::size_t)>& thrown = {},
                                                bool reuse = false) {
    const std::filesystem::path path = folder / file;
    if (reuse && std::filesystem::exists(path)) return path;
    double lat = 46.0, lon = 7.0;
    e2e::TrackShape shape;
    shape.name = name;
    shape.points = static_cast<std::size_t>(points);
    shape.point = [&lat, &lon, &thrown](std::size_t second) {
        const double n = static_cast<double>(second);
        const double heading = 2.5 * std::sin(n / 2000.0) + n / 9000.0;
        lat += 4.5e-5 * std::cos(heading);
        lon += 6.5e-5 * std::sin(heading);
        const double off = thrown && thrown(second) ? 0.01 : 0.0;
        e2e::MadePoint point;
        point.lat = std::round((lat + off) * 1e7) / 1e7;
        point.lon = std::round(lon * 1e7) / 1e7;
        point.elevation =
            std::round((500.0 + 300.0 * std::sin(n / 5000.0) + 5.0 * std::sin(n / 13.0)) * 10) / 10;
        point.heart_rate = 130 + static_cast<int>(25 * std::sin(n / 700.0));
        return point;
    };
    e2e::write_track(path, shape);
    return path;
}

}  // namespace cobblestrand::bench
