// GPX files come from anywhere. Whatever the bytes, reading ends in a track or a ParseError,
// and a track that reads writes a well-formed document that reads back with the same shape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "parser/gpx_reader.h"
#include "parser/gpx_writer.h"
#include "support/utf8.h"

using namespace cobblestrand;

namespace {

// Aborts instead of using assert, so the check also holds in builds with NDEBUG, and the fuzzer
// records the input as a crash.
void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Compares segment and point counts, three sensor channels and whether a time is present.
// Positions, elevations and the times themselves are not compared.
bool same_shape(const model::UnifiedTrack& a, const model::UnifiedTrack& b) {
    if (a.segments.size() != b.segments.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.segments.size(); ++i) {
        const auto& left = a.segments[i].points;
        const auto& right = b.segments[i].points;
        // Must come before the inner loop, which indexes both lists by the left one's size.
        if (left.size() != right.size()) {
            return false;
        }
        for (std::size_t j = 0; j < left.size(); ++j) {
            if (left[j].heart_rate != right[j].heart_rate || left[j].cadence != right[j].cadence ||
                left[j].power != right[j].power ||
                left[j].timestamp.has_value() != right[j].timestamp.has_value()) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto track = parser::gpx_reader::parse_gpx(bytes);
    // A refusal is a valid outcome as long as it is a ParseError whose message is valid UTF-8,
    // even when the input's bytes are not.
    if (!track.ok()) {
        check(track.error().kind == error::AppErrorKind::ParseError);
        check(support::is_valid_utf8(track.error().message));
        return 0;
    }
    const auto document = parser::gpx_writer::write_gpx(track.value());
    // Once the reader has accepted a track, the writer has no excuse to refuse it: a failure here
    // counts as a finding.
    check(document.ok());
    check(support::is_valid_utf8(document.value()));
    const auto back = parser::gpx_reader::parse_gpx(document.value());
    check(back.ok());
    // The second reading is held against the first, not against the input, so whatever the first
    // reading left out of the track plays no part.
    check(same_shape(track.value(), back.value()));
    return 0;
}
