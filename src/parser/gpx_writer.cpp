#include "parser/gpx_writer.h"

#include <cmath>
#include <new>
#include <stdexcept>
#include <string_view>

#include "parser/gpx_namespaces.h"
#include "parser/xml/xml_writer.h"
#include "support/number_text.h"

namespace cobblestrand::parser::gpx_writer {

namespace {

using error::AppError;
using xml::XmlWriter;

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

void append_fixed(std::string& out, double value, int fraction_digits) {
    if (std::isnan(value)) {
        out.append("NaN");
    } else if (std::isinf(value)) {
        out.append(value < 0 ? "-inf" : "inf");
    } else {
        support::append_fixed_decimal(out, value, fraction_digits);
    }
}

// Start tag, escaped text, end tag.
void write_text_element(XmlWriter& writer, std::string_view name, std::string_view text) {
    writer.start_tag(name);
    xml::append_escaped(writer.buffer(), text);
    writer.end_tag(name);
}

// Numbers and times are plain ASCII without a character to escape, so they go straight into the
// buffer.
void write_fixed_element(XmlWriter& writer, std::string_view name, double value,
                         int fraction_digits) {
    writer.start_tag(name);
    append_fixed(writer.buffer(), value, fraction_digits);
    writer.end_tag(name);
}

void write_integer_element(XmlWriter& writer, std::string_view name, std::uint16_t value) {
    writer.start_tag(name);
    support::append_integer(writer.buffer(), std::uint64_t{value});
    writer.end_tag(name);
}

void write_time_element(XmlWriter& writer, support::UtcTime time) {
    writer.start_tag("time");
    append_timestamp(writer.buffer(), time);
    writer.end_tag("time");
}

void write_trackpoint(XmlWriter& writer, const model::TrackPoint& point) {
    std::string& out = writer.buffer();
    out.append("<trkpt lat=\"");
    append_fixed(out, point.lat, 7);
    out.append("\" lon=\"");
    append_fixed(out, point.lon, 7);
    out.append("\">");
    if (point.elevation.has_value()) {
        write_fixed_element(writer, "ele", *point.elevation, 1);
    }
    if (point.timestamp.has_value()) {
        write_time_element(writer, *point.timestamp);
    }
    const bool has_track_point_extension = point.heart_rate.has_value() ||
                                           point.cadence.has_value() ||
                                           point.temperature.has_value() || point.speed.has_value();
    if (has_track_point_extension || point.power.has_value() || !point.unknown_extensions.empty()) {
        writer.start_tag("extensions");
        if (has_track_point_extension) {
            writer.start_tag("gpxtpx:TrackPointExtension");
            if (point.heart_rate.has_value()) {
                write_integer_element(writer, "gpxtpx:hr", *point.heart_rate);
            }
            if (point.cadence.has_value()) {
                write_integer_element(writer, "gpxtpx:cad", *point.cadence);
            }
            if (point.temperature.has_value()) {
                write_fixed_element(writer, "gpxtpx:atemp", *point.temperature, 1);
            }
            if (point.speed.has_value()) {
                write_fixed_element(writer, "gpxtpx:speed", *point.speed, 2);
            }
            writer.end_tag("gpxtpx:TrackPointExtension");
        }
        if (point.power.has_value()) {
            write_integer_element(writer, "power", *point.power);
        }
        for (const std::string& extension : point.unknown_extensions) {
            xml::append_escaped(out, extension);
        }
        writer.end_tag("extensions");
    }
    writer.end_tag("trkpt");
}

// A guess that spares most regrowing of the buffer on big tracks.
std::size_t estimated_size(const model::UnifiedTrack& track) {
    return 1024 + track.point_count() * 160;
}

void write_document(XmlWriter& writer, const model::UnifiedTrack& track) {
    const model::TrackMetadata& metadata = track.metadata;
    writer.declaration("1.0", "UTF-8");
    const std::string location = schema_location();
    writer.start_tag("gpx", {{"version", "1.1"},
                             {"creator", kCreator},
                             {"xmlns", gpx::kGpx11Namespace},
                             {"xmlns:gpxtpx", gpx::kTrackPointExtensionV2Namespace},
                             {"xmlns:xsi", gpx::kXmlSchemaInstanceNamespace},
                             {"xsi:schemaLocation", location}});
    if (metadata.start_time.has_value()) {
        writer.start_tag("metadata");
        write_time_element(writer, *metadata.start_time);
        writer.end_tag("metadata");
    }
    writer.start_tag("trk");
    if (metadata.name.has_value()) {
        write_text_element(writer, "name", *metadata.name);
    }
    if (metadata.activity_type.has_value()) {
        write_text_element(writer, "type", *metadata.activity_type);
    }
    if (metadata.description.has_value()) {
        write_text_element(writer, "desc", *metadata.description);
    }
    for (const model::TrackSegment& segment : track.segments) {
        writer.start_tag("trkseg");
        for (const model::TrackPoint& point : segment.points) {
            write_trackpoint(writer, point);
        }
        writer.end_tag("trkseg");
    }
    writer.end_tag("trk");
    writer.end_tag("gpx");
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
        XmlWriter writer(out);
        write_document(writer, track);
        return out;
    } catch (const std::bad_alloc&) {
        return fail(AppError::export_failure("XML write error: out of memory"));
    } catch (const std::length_error&) {
        return fail(AppError::export_failure("XML write error: document too large"));
    }
}

}  // namespace cobblestrand::parser::gpx_writer
