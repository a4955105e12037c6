/*
 * Computes the icon from geometry, one pixel at a time. Distances from the pixel's centre to each
 * shape become coverages between 0 and 1, which blend the colours layer by layer: background,
 * strands, merged line, then border. The rounded outline supplies the alpha.
 */
#include "config/window_icon.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace cobblestrand::config {
namespace {

struct Colour {
    double r, g, b;
};

struct Point {
    double x, y;
};

constexpr Colour kBorder{0.09, 0.66, 0.58};
constexpr Colour kNavy{0.06, 0.10, 0.24};
constexpr Colour kPaper{0.95, 0.96, 0.97};
constexpr Colour kMerged{0.13, 0.77, 0.37};

struct Strand {
    Point from;
    Colour colour;
};

// Coordinates are in pixels from the top left corner, with y growing downwards.
constexpr Point kJoin{19.5, 13.5};
constexpr Point kExit{28.5, 4.0};
constexpr std::array<Strand, 5> kStrands{{
    {{2.5, 8.0}, {0.58, 0.34, 0.92}},    // purple
    {{2.5, 14.0}, {0.94, 0.27, 0.27}},   // red
    {{2.5, 20.0}, {0.23, 0.51, 0.96}},   // blue
    {{9.0, 29.5}, {0.98, 0.45, 0.09}},   // orange
    {{15.0, 29.5}, {0.92, 0.70, 0.03}},  // yellow
}};

double distance_to_segment(Point p, Point a, Point b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // Clamping the projection to 0..1 keeps the nearest point on the segment, which gives lines
    // round ends. The end points must differ, as the squared length is the divisor.
    const double t =
        std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Signed distance to the rounded square's outline: negative inside.
double rounded_square_distance(Point p) {
    constexpr double half = kWindowIconSize / 2.0;
    constexpr double radius = 7.0;
    // Offsets are taken from an inner square reaching 9 pixels from the centre. The corner pixel
    // at (0.5, 0.5) has 6.5 on both axes, so its distance is about 9.19 - 7 = 2.19, outside the
    // outline.
    const double qx = std::abs(p.x - half) - (half - radius);
    const double qy = std::abs(p.y - half) - (half - radius);
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) -
           radius;
}

// Coverage of a shape whose edge lies `distance` away (negative inside), smoothed over one pixel.
double coverage(double distance) { return std::clamp(0.5 - distance, 0.0, 1.0); }

Colour mix(Colour under, Colour over, double amount) {
    return {under.r + (over.r - under.r) * amount, under.g + (over.g - under.g) * amount,
            under.b + (over.b - under.b) * amount};
}

std::uint8_t channel(double value) {
    // Clamping first keeps the rounded value within a byte; 0.5 becomes 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

}  // namespace

std::vector<std::uint8_t> default_window_icon() {
    std::vector<std::uint8_t> pixels(kWindowIconSize * kWindowIconSize * 4);
    for (int y = 0; y < kWindowIconSize; ++y) {
        for (int x = 0; x < kWindowIconSize; ++x) {
            const Point p{x + 0.5, y + 0.5};
            const double outline = rounded_square_distance(p);
            // The navy ends sharply between columns: coverage is 0 at centre 16.5 and 1 at 17.5.
            Colour colour = mix(kNavy, kPaper, coverage(17.0 - p.x));
            for (const Strand& strand : kStrands) {
                // Subtracting 0.9 from the distance to the centre line makes a strand 1.8 pixels
                // wide. Later strands cover earlier ones where they meet.
                colour = mix(colour, strand.colour,
                             coverage(distance_to_segment(p, strand.from, kJoin) - 0.9));
            }
            colour = mix(colour, kMerged, coverage(distance_to_segment(p, kJoin, kExit) - 1.4));
            // Drawn last, so the border covers line ends that reach it. A distance of -1.5 gives
            // full border colour, -2.5 gives none.
            colour = mix(colour, kBorder,
                         coverage(-(outline + 2.0)));  // a two-pixel ring inside the edge
            std::uint8_t* pixel = &pixels[static_cast<std::size_t>((y * kWindowIconSize + x) * 4)];
            pixel[0] = channel(colour.r);
            pixel[1] = channel(colour.g);
            pixel[2] = channel(colour.b);
            pixel[3] = channel(coverage(outline));
        }
    }
    return pixels;
}

}  // namespace cobblestrand::config
