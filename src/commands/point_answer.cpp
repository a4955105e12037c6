#include "commands/point_answer.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "support/json_writer.h"
#include "support/memory_hint.h"
#include "support/number_text.h"

namespace cobblestrand::commands {
namespace {

// The bits of a list's channels.
constexpr std::uint32_t kElevation = 1u << 0;
constexpr std::uint32_t kHeartRate = 1u << 1;  // then cadence and power
constexpr std::uint32_t kCadence = 1u << 2;
constexpr std::uint32_t kPower = 1u << 3;
constexpr std::uint32_t kSpeed = 1u << 4;
constexpr std::uint32_t kTemperature = 1u << 5;
constexpr std::uint32_t kTimestamp = 1u << 6;

std::uint32_t channels_of(const std::vector<TrackPointData>& points) {
    std::uint32_t channels = 0;
    for (const TrackPointData& point : points) {
        channels |= (point.elevation ? kElevation : 0u) | (point.heart_rate ? kHeartRate : 0u) |
                    (point.cadence ? kCadence : 0u) | (point.power ? kPower : 0u) |
                    (point.speed ? kSpeed : 0u) | (point.temperature ? kTemperature : 0u) |
                    (point.timestamp ? kTimestamp : 0u);
    }
    return channels;
}

// Little-endian values, as the page reads them; this program is built for little-endian
// machines only.
static_assert(std::endian::native == std::endian::little);

std::size_t aligned(std::size_t size) { return size + (8 - size % 8) % 8; }

void append_u32(std::string& out, std::uint32_t value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void pad(std::string& out) { out.append((8 - out.size() % 8) % 8, '\0'); }

constexpr double kNull = std::numeric_limits<double>::quiet_NaN();

double finite_or_null(double value) { return std::isfinite(value) ? value : kNull; }
double finite_or_null(const std::optional<double>& value) {
    return value ? finite_or_null(*value) : kNull;
}

// Where each column of a list starts in the output, or nothing for a channel left out.
struct ListLayout {
    static constexpr std::size_t kAbsent = std::numeric_limits<std::size_t>::max();
    std::size_t lat, lon;
    std::size_t elevation = kAbsent, speed = kAbsent, temperature = kAbsent;
    std::size_t counts[3] = {kAbsent, kAbsent, kAbsent};   // heart rate, cadence, power
    std::size_t present[3] = {kAbsent, kAbsent, kAbsent};  // their presence marks
    std::size_t ends = kAbsent;
    std::size_t end;  // where the fixed-size columns end

    ListLayout(std::size_t start, std::size_t n, std::uint32_t channels) {
        std::size_t at = start;
        auto take = [&at](std::size_t bytes) {
            const std::size_t column = at;
            at = aligned(at + bytes);
            return column;
        };
        lat = take(n * 8);
        lon = take(n * 8);
        if (channels & kElevation) elevation = take(n * 8);
        if (channels & kSpeed) speed = take(n * 8);
        if (channels & kTemperature) temperature = take(n * 8);
        for (int i = 0; i < 3; ++i) {
            if (channels & (kHeartRate << i)) {
                counts[i] = take(n * 2);
                present[i] = take(n);
            }
        }
        if (channels & kTimestamp) ends = take(n * 4);
        end = at;
    }
};

template <typename T>
void put(char* base, std::size_t column, std::size_t index, T value) {
    std::memcpy(base + column + index * sizeof(T), &value, sizeof value);
}

// The most room the time text of a point takes: "2024-05-01T10:00:00.123456789Z" and more for
// years beyond four digits; the texts of a list are rarely that long, and more room is made when
// they are.
constexpr std::size_t kTimeTextRoom = 36;

// One pass over the points, each value written straight into its column and each time text after
// the columns: the points of a long track are tens of megabytes, read once and written once.
// The bytes a list takes at most, its columns starting at a multiple of 8.
std::size_t list_room(std::size_t n, std::uint32_t channels) {
    return 8 + ListLayout(0, n, channels).end +
           ((channels & kTimestamp) ? n * kTimeTextRoom + 8 : 0);
}

void write_list(std::string& out, const std::vector<TrackPointData>& points,
                std::uint32_t channels) {
    const std::size_t n = points.size();
    append_u32(out, static_cast<std::uint32_t>(n));
    append_u32(out, channels);
    const ListLayout layout(out.size(), n, channels);
    const bool timed = layout.ends != ListLayout::kAbsent;
    out.resize(layout.end, '\0');
    const std::optional<std::uint16_t> TrackPointData::*count_members[3] = {
        &TrackPointData::heart_rate, &TrackPointData::cadence, &TrackPointData::power};
    for (std::size_t i = 0; i < n; ++i) {
        const TrackPointData& point = points[i];
        if (timed) {
            if (point.timestamp) {
                support::append_time_text(out, *point.timestamp);
            }
            put(out.data(), layout.ends, i, static_cast<std::uint32_t>(out.size() - layout.end));
        }
        // After the text: appending may have moved the buffer.
        char* base = out.data();
        put(base, layout.lat, i, finite_or_null(point.lat));
        put(base, layout.lon, i, finite_or_null(point.lon));
        if (layout.elevation != ListLayout::kAbsent)
            put(base, layout.elevation, i, finite_or_null(point.elevation));
        if (layout.speed != ListLayout::kAbsent)
            put(base, layout.speed, i, finite_or_null(point.speed));
        if (layout.temperature != ListLayout::kAbsent) {
            put(base, layout.temperature, i, finite_or_null(point.temperature));
        }
        for (int c = 0; c < 3; ++c) {
            if (layout.counts[c] != ListLayout::kAbsent) {
                const auto& value = point.*count_members[c];
                put<std::uint16_t>(base, layout.counts[c], i, value.value_or(0));
                put<std::uint8_t>(base, layout.present[c], i, value.has_value() ? 1 : 0);
            }
        }
    }
    pad(out);
}

}  // namespace

PointAnswer PointAnswer::of_list(std::vector<TrackPointData> points) {
    PointAnswer answer;
    answer.pieces = {"", ""};
    answer.lists.push_back(std::move(points));
    return answer;
}

std::size_t PointAnswer::point_count() const {
    std::size_t count = 0;
    for (const auto& list : lists) {
        count += list.size();
    }
    return count;
}

std::string PointAnswer::json() const {
    std::string out;
    out.reserve(point_count() * 170 + 256);
    support::prefer_huge_pages(out.data(), out.capacity());
    for (std::size_t i = 0; i < lists.size(); ++i) {
        out.append(pieces[i]);
        support::JsonWriter json(out);
        json.begin_array();
        for (const TrackPointData& point : lists[i]) {
            point.write_json(json);
        }
        json.end_array();
    }
    out.append(pieces.back());
    return out;
}

std::string PointAnswer::columns() const {
    std::string skeleton;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        skeleton.append(pieces[i]).append("{\"$points\":");
        support::append_integer(skeleton, static_cast<std::uint64_t>(i));
        skeleton.push_back('}');
    }
    skeleton.append(pieces.back());

    std::vector<std::uint32_t> channels;
    std::size_t room = 64 + skeleton.size();
    for (const auto& list : lists) {
        channels.push_back(channels_of(list));
        room += list_room(list.size(), channels.back());
    }
    std::string out;
    out.reserve(room);
    support::prefer_huge_pages(out.data(), out.capacity());
    out.append(kPointColumnsMagic);
    append_u32(out, kPointColumnsVersion);
    append_u32(out, static_cast<std::uint32_t>(skeleton.size()));
    append_u32(out, static_cast<std::uint32_t>(lists.size()));
    out.append(skeleton);
    pad(out);
    for (std::size_t i = 0; i < lists.size(); ++i) {
        write_list(out, lists[i], channels[i]);
    }
    return out;
}

}  // namespace cobblestrand::commands
