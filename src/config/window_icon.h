// The default window icon, drawn when the program starts: a rounded square with a teal-green
// border, dark navy at the left and near-white at the right, in which five coloured strands from
// the left and from below run together into one green line leaving at the upper right.
#pragma once

#include <cstdint>
#include <vector>

namespace cobblestrand::config {

inline constexpr int kWindowIconSize = 32;

// 32 x 32 pixels, 8-bit RGBA, rows from the top (4,096 bytes); straight, not premultiplied, alpha.
std::vector<std::uint8_t> default_window_icon();

}  // namespace cobblestrand::config
