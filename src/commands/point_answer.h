// An answer that carries point lists (the track's points, the three lists of a merge preview),
// in either of two forms: its JSON text, or point columns, from which the page's bridge builds
// exactly the value that the JSON text parses to, several times faster than the text is parsed.
//
// The columns, all numbers little-endian, every part starting at a multiple of 8 bytes:
//   "CSPC", u32 version (1), u32 skeleton length, u32 number of lists
//   the skeleton: the answer's JSON text with list k standing as {"$points":k}
//   then each list:
//     u32 points n, u32 channels (bit 0 elevation, 1 heart_rate, 2 cadence, 3 power, 4 speed,
//       5 temperature, 6 timestamp: set when at least one point has a value)
//     f64 lat[n], f64 lon[n]
//     f64 [n] for each of elevation, speed, temperature that is set (not a finite number: null)
//     u16 [n] and u8 present[n] for each of heart_rate, cadence, power that is set
//     for the timestamp when set: u32 end[n] (where each point's text ends; a point without a
//       time ends where the one before it ends), then the texts, ASCII, one after the other
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "commands/track_point_data.h"

namespace cobblestrand::commands {

inline constexpr std::string_view kPointColumnsMagic = "CSPC";
inline constexpr std::uint32_t kPointColumnsVersion = 1;

struct PointAnswer {
    // The JSON text around the lists: pieces.size() is lists.size() + 1, and the answer is
    // pieces[0], list 0, pieces[1], list 1, ..., the last piece.
    std::vector<std::string> pieces;
    std::vector<std::vector<TrackPointData>> lists;

    // An answer that is one point list and nothing else.
    static PointAnswer of_list(std::vector<TrackPointData> points);

    std::size_t point_count() const;
    std::string json() const;
    std::string columns() const;
};

}  // namespace cobblestrand::commands
