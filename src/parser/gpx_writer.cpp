#include "parser/gpx_writer.h"

#include <charconv>
#include <cmath>
#include <new>
#include <stdexcept>
#include <string_view>

#include "parser/gpx_namespaces.h"
#include "parser/xml/xml_writer.h"
#include "support/memory_hint.h"
#include "support/number_text.h"

namespace cobblestrand::parser::gpx_writer {

namespace {

using error::AppError;

constexpr std::string_view kCreator = "Cobblestrand Desktop";
// "YYYY-MM-DDThh:mm:ss": the part of the program's time text before its fraction and offset;
// every representable time has a four-digit year.
constexpr std::size_t kWholeSecondLength = 19;

std::string schema_location() {
    std::string location(gpx::kGpx11Namespace);
    for (const std::string_view item : {gpx::kGpx11Schema, gpx::kTrackPointExtensionV2Namespace,
                                        gpx::kTrackPointExtensionV2Schema}) {
        location.push_back(' ');
        location.append(item);
    }
    return location;
}

void append_timestamp(std::string& out, support::UtcTime time) {
    const std::size_t start = out.size();
    support::append_time_text(out, time);
    out.resize(start + kWholeSecondLength);
    out.push_back('Z');
}

// What the extension's schema can hold: a heart rate of 1 to 255 beats and a cadence of up to 254
// revolutions a minute. A heart rate of 0 is what a sensor sends while it reads nothing (a strap
// that is not worn); such values are no reading and are left out of the point.
std::optional<std::uint16_t> writable_heart_rate(std::optional<std::uint16_t> heart_rate) {
    return heart_rate && *heart_rate >= 1 && *heart_rate <= 255 ? heart_rate : std::nullopt;
}

std::optional<std::uint16_t> writable_cadence(std::optional<std::uint16_t> cadence) {
    return cadence && *cadence <= 254 ? cadence : std::nullopt;
}

// A guess of the document's size from what its points hold, so that the buffer rarely regrows.
std::size_t estimated_size(const model::UnifiedTrack& track) {
    std::size_t size = 1024;
    for (const model::TrackSegment& segment : track.segments) {
        size += 20;
        for (const model::TrackPoint& p : segment.points) {
            size += 56;
            size += p.elevation ? 20 : 0;
            size += p.timestamp ? 33 : 0;
            const bool extension = p.heart_rate || p.cadence || p.temperature || p.speed;
            size += extension ? 57 : 0;
            size += (p.heart_rate ? 28 : 0) + (p.cadence ? 30 : 0) + (p.temperature ? 35 : 0) +
                    (p.speed ? 35 : 0);
            size += (extension || p.power || !p.unknown_extensions.empty()) ? 25 : 0;
            size += p.power ? 20 : 0;
            for (const std::string& text : p.unknown_extensions) {
                size += text.size() + text.size() / 4;
            }
        }
    }
    return size;
}

// Writes one document; lives for one call.
class DocumentWriter {
  public:
    explicit DocumentWriter(std::string& out) : xml_(out) {}

    void write(const model::UnifiedTrack& track);

  private:
    // Start tag, escaped text, end tag.
    void write_text_element(std::string_view name, std::string_view text);
    void write_trackpoint(const model::TrackPoint& point);
    // Numbers and times are plain ASCII without a character to escape.
    void write_fixed(double value, int fraction_digits);
    void write_fixed_element(std::string_view name, double value, int fraction_digits);
    void write_integer_element(std::string_view name, std::uint16_t value);
    void write_time_element(support::UtcTime time);

    xml::XmlWriter xml_;
    std::string time_text_;
};

void DocumentWriter::write(const model::UnifiedTrack& track) {
    const model::TrackMetadata& metadata = track.metadata;
    xml_.declaration("1.0", "UTF-8");
    const std::string location = schema_location();
    xml_.start_tag("gpx", {{"version", "1.1"},
                           {"creator", kCreator},
                           {"xmlns", gpx::kGpx11Namespace},
                           {"xmlns:gpxtpx", gpx::kTrackPointExtensionV2Namespace},
                           {"xmlns:xsi", gpx::kXmlSchemaInstanceNamespace},
                           {"xsi:schemaLocation", location}});
    if (metadata.start_time.has_value()) {
        xml_.start_tag("metadata");
        write_time_element(*metadata.start_time);
        xml_.end_tag("metadata");
    }
    // In the order of the GPX 1.1 schema (name, cmt, desc, src, link, number, type), which strict
    // validators and uploaders hold files to.
    xml_.start_tag("trk");
    if (metadata.name.has_value()) {
        write_text_element("name", *metadata.name);
    }
    if (metadata.description.has_value()) {
        write_text_element("desc", *metadata.description);
    }
    if (metadata.activity_type.has_value()) {
        write_text_element("type", *metadata.activity_type);
    }
    for (const model::TrackSegment& segment : track.segments) {
        xml_.start_tag("trkseg");
        for (const model::TrackPoint& point : segment.points) {
            write_trackpoint(point);
        }
        xml_.end_tag("trkseg");
    }
    xml_.end_tag("trk");
    xml_.end_tag("gpx");
    xml_.flush();
}

void DocumentWriter::write_text_element(std::string_view name, std::string_view text) {
    xml_.start_tag(name);
    xml_.escaped_text(text);
    xml_.end_tag(name);
}

void DocumentWriter::write_trackpoint(const model::TrackPoint& point) {
    xml_.put("<trkpt lat=\"");
    write_fixed(point.lat, 7);
    xml_.put("\" lon=\"");
    write_fixed(point.lon, 7);
    xml_.put("\">");
    if (point.elevation.has_value()) {
        write_fixed_element("ele", *point.elevation, 1);
    }
    if (point.timestamp.has_value()) {
        write_time_element(*point.timestamp);
    }
    const std::optional<std::uint16_t> heart_rate = writable_heart_rate(point.heart_rate);
    const std::optional<std::uint16_t> cadence = writable_cadence(point.cadence);
    const bool has_track_point_extension = heart_rate.has_value() || cadence.has_value() ||
                                           point.temperature.has_value() || point.speed.has_value();
    if (has_track_point_extension || point.power.has_value() || !point.unknown_extensions.empty()) {
        xml_.start_tag("extensions");
        if (has_track_point_extension) {
            // In the order of the extension's schema: atemp, wtemp, depth, hr, cad, speed.
            xml_.start_tag("gpxtpx:TrackPointExtension");
            if (point.temperature.has_value()) {
                write_fixed_element("gpxtpx:atemp", *point.temperature, 1);
            }
            if (heart_rate.has_value()) {
                write_integer_element("gpxtpx:hr", *heart_rate);
            }
            if (cadence.has_value()) {
                write_integer_element("gpxtpx:cad", *cadence);
            }
            if (point.speed.has_value()) {
                write_fixed_element("gpxtpx:speed", *point.speed, 2);
            }
            xml_.end_tag("gpxtpx:TrackPointExtension");
        }
        if (point.power.has_value()) {
            write_integer_element("power", *point.power);
        }
        for (const std::string& extension : point.unknown_extensions) {
            xml_.escaped_text(extension);
        }
        xml_.end_tag("extensions");
    }
    xml_.end_tag("trkpt");
}

void DocumentWriter::write_fixed(double value, int fraction_digits) {
    if (std::isnan(value)) {
        xml_.put("NaN");
    } else if (std::isinf(value)) {
        xml_.put(value < 0 ? "-inf" : "inf");
    } else {
        char* first = xml_.room(support::kMaxFixedDecimalLength);
        const char* last = support::write_fixed_decimal(first, value, fraction_digits);
        xml_.commit(static_cast<std::size_t>(last - first));
    }
}

void DocumentWriter::write_fixed_element(std::string_view name, double value, int fraction_digits) {
    xml_.start_tag(name);
    write_fixed(value, fraction_digits);
    xml_.end_tag(name);
}

void DocumentWriter::write_integer_element(std::string_view name, std::uint16_t value) {
    xml_.start_tag(name);
    constexpr std::size_t kDigits = 5;
    char* first = xml_.room(kDigits);
    const char* last = std::to_chars(first, first + kDigits, value).ptr;
    xml_.commit(static_cast<std::size_t>(last - first));
    xml_.end_tag(name);
}

void DocumentWriter::write_time_element(support::UtcTime time) {
    time_text_.clear();
    append_timestamp(time_text_, time);
    xml_.start_tag("time");
    xml_.put(time_text_);
    xml_.end_tag("time");
}

}  // namespace

std::string format_timestamp(support::UtcTime time) {
    std::string out;
    append_timestamp(out, time);
    return out;
}

Result<std::string> write_gpx(const model::UnifiedTrack& track) {
    // Growing the buffer is the one thing that can fail; it must not escape as an exception.
    try {
        std::string out;
        out.reserve(estimated_size(track));
        support::prefer_huge_pages(out.data(), out.capacity());
        DocumentWriter(out).write(track);
        return out;
    } catch (const std::bad_alloc&) {
        return fail(AppError::export_failure("XML write error: out of memory"));
    } catch (const std::length_error&) {
        return fail(AppError::export_failure("XML write error: document too large"));
    }
}

}  // namespace cobblestrand::parser::gpx_writer
