// Which field of a track point a sensor element of a GPX file fills, by its schema and name.
#pragma once

#include <optional>
#include <string_view>

#include "parser/xml/namespace_scope.h"

namespace cobblestrand::parser::gpx_reader {

// The field that the next text of the document fills.
enum class TextTarget {
    Name,          // track name
    Type,          // activity type
    Desc,          // track description
    Ele,           // elevation of the open point
    PointTime,     // time of the open point
    MetadataTime,  // start time of the track
    HeartRate,
    Cadence,
    Temperature,
    Speed,
    Power,
};

// The extension schemas whose elements are recognised wherever they stand.
enum class ExtensionSchema {
    TrackPointExtension,  // v1 and v2
    GpxData,
    PowerExtension,
};

std::optional<ExtensionSchema> extension_schema(const xml::Namespace& name_space);

// The target of an element of an extension schema (local names compared exactly).
std::optional<TextTarget> extension_target(ExtensionSchema schema, std::string_view local_name);

// The target of an unprefixed sensor element inside a point's `extensions`.
std::optional<TextTarget> unprefixed_extension(std::string_view local_name);

}  // namespace cobblestrand::parser::gpx_reader
