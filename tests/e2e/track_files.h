// GPX files made by the end-to-end tests and benchmarks: one long ride with every channel the
// point list carries (elevation, time, heart rate, cadence, power, temperature).
#pragma once

#include <cstddef>
#include <filesystem>

namespace cobblestrand::e2e {

// Writes a GPX 1.1 file of one track with one segment of `points` points to `path`.
void write_long_ride(const std::filesystem::path& path, std::size_t points);

}  // namespace cobblestrand::e2e
