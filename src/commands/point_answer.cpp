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

enum Channel : std::uint32_t {
    kElevation = 1u << 0,
    kHeartRate = 1u << 1,
    kCadence = 1u << 2,
    kPower = 1u << 3,
    kSpeed = 1u << 4,
    kTemperature = 1u << 5,
    kTimestamp = 1u << 6,
};

std::uint32_t channels_of(const std::vector<TrackPointData>& points) {
    std::uint32_t channels = 0;
    for (const TrackPointData& point : points) {
        channels |= (point.elevation ? kElevation : 0) | (point.heart_rate ? kHeartRate : 0) |
                    (point.cadence ? kCadence : 0) | (point.power ? kPower : 0) |
                    (point.speed ? kSpeed : 0) | (point.temperature ? kTemperature : 0) |
                    (point.timestamp ? kTimestamp : 0);
    }
    return channels;
}

// Appends little-endian values; this program is built for little-endian machines only.
static_assert(std::endian::native == std::endian::little);

class ColumnWriter {
  public:
    explicit ColumnWriter(std::string& out) : out_(out) {}

    void u32(std::uint32_t value) { raw(&value, sizeof value); }
    void bytes(std::string_view text) { out_.append(text); }
    void align() { out_.append((8 - out_.size() % 8) % 8, '\0'); }

    // One value per point, as `value_of` gives it, written in place.
    template <typename T, typename ValueOf>
    void column(const std::vector<TrackPointData>& points, ValueOf value_of) {
        const std::size_t start = out_.size();
        out_.resize(start + points.size() * sizeof(T));
        char* at = out_.data() + start;
        for (const TrackPointData& point : points) {
            const T value = value_of(point);
            std::memcpy(at, &value, sizeof value);
            at += sizeof value;
        }
        align();
    }

  private:
    void raw(const void* data, std::size_t size) { out_.append(static_cast<const char*>(data), size); }

    std::string& out_;
};

constexpr double kNull = std::numeric_limits<double>::quiet_NaN();

double finite_or_null(double value) { return std::isfinite(value) ? value : kNull; }
double finite_or_null(const std::optional<double>& value) { return value ? finite_or_null(*value) : kNull; }

void write_list(ColumnWriter& writer, const std::vector<TrackPointData>& points) {
    const std::uint32_t channels = channels_of(points);
    writer.u32(static_cast<std::uint32_t>(points.size()));
    writer.u32(channels);
    writer.column<double>(points, [](const TrackPointData& p) { return finite_or_null(p.lat); });
    writer.column<double>(points, [](const TrackPointData& p) { return finite_or_null(p.lon); });
    using Real = std::optional<double> TrackPointData::*;
    for (const auto& [channel, member] : {std::pair<Channel, Real>{kElevation, &TrackPointData::elevation},
                                          {kSpeed, &TrackPointData::speed},
                                          {kTemperature, &TrackPointData::temperature}}) {
        if (channels & channel) {
            writer.column<double>(points, [member](const TrackPointData& p) { return finite_or_null(p.*member); });
        }
    }
    using Count = std::optional<std::uint16_t> TrackPointData::*;
    for (const auto& [channel, member] : {std::pair<Channel, Count>{kHeartRate, &TrackPointData::heart_rate},
                                          {kCadence, &TrackPointData::cadence},
                                          {kPower, &TrackPointData::power}}) {
        if (channels & channel) {
            writer.column<std::uint16_t>(points, [member](const TrackPointData& p) { return (p.*member).value_or(0); });
            writer.column<std::uint8_t>(points, [member](const TrackPointData& p) {
                return static_cast<std::uint8_t>((p.*member).has_value());
            });
        }
    }
    if (channels & kTimestamp) {
        std::string texts;
        texts.reserve(points.size() * 25);
        writer.column<std::uint32_t>(points, [&texts](const TrackPointData& p) {
            if (p.timestamp) {
                support::append_time_text(texts, *p.timestamp);
            }
            return static_cast<std::uint32_t>(texts.size());
        });
        writer.bytes(texts);
        writer.align();
    }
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

    std::string out;
    out.reserve(64 + skeleton.size() + point_count() * 96);
    support::prefer_huge_pages(out.data(), out.capacity());
    ColumnWriter writer(out);
    writer.bytes(kPointColumnsMagic);
    writer.u32(kPointColumnsVersion);
    writer.u32(static_cast<std::uint32_t>(skeleton.size()));
    writer.u32(static_cast<std::uint32_t>(lists.size()));
    writer.bytes(skeleton);
    writer.align();
    for (const auto& list : lists) {
        write_list(writer, list);
    }
    return out;
}

}  // namespace cobblestrand::commands
