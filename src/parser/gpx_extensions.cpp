#include "parser/gpx_extensions.h"

#include <cstddef>

#include "parser/gpx_namespaces.h"

namespace cobblestrand::parser::gpx_reader {

std::optional<ExtensionSchema> extension_schema(const xml::Namespace& name_space) {
    if (name_space.kind != xml::Namespace::Kind::Named) {
        return std::nullopt;
    }
    const std::string_view name = name_space.name;
    if (name == gpx::kTrackPointExtensionV1Namespace ||
        name == gpx::kTrackPointExtensionV2Namespace) {
        return ExtensionSchema::TrackPointExtension;
    }
    if (name == gpx::kGpxDataNamespace) {
        return ExtensionSchema::GpxData;
    }
    if (name == gpx::kPowerExtensionV1Namespace) {
        return ExtensionSchema::PowerExtension;
    }
    return std::nullopt;
}

namespace {

struct NamedTarget {
    std::string_view local_name;
    TextTarget target;
};

constexpr NamedTarget kTrackPointExtensionNames[] = {
    {"hr", TextTarget::HeartRate}, {"cad", TextTarget::Cadence}, {"atemp", TextTarget::Temperature},
    {"speed", TextTarget::Speed},  {"power", TextTarget::Power},
};
// GPXDATA calls cadence "cadence" only, not "cad".
constexpr NamedTarget kGpxDataNames[] = {
    {"hr", TextTarget::HeartRate},    {"heartrate", TextTarget::HeartRate},
    {"cadence", TextTarget::Cadence}, {"temp", TextTarget::Temperature},
    {"speed", TextTarget::Speed},     {"power", TextTarget::Power},
};
constexpr NamedTarget kPowerExtensionNames[] = {
    {"power", TextTarget::Power},
    {"PowerInWatts", TextTarget::Power},
};
constexpr NamedTarget kUnprefixedNames[] = {
    {"hr", TextTarget::HeartRate},     {"heartrate", TextTarget::HeartRate},
    {"cad", TextTarget::Cadence},      {"cadence", TextTarget::Cadence},
    {"temp", TextTarget::Temperature}, {"atemp", TextTarget::Temperature},
    {"speed", TextTarget::Speed},      {"power", TextTarget::Power},
};

template <std::size_t N>
std::optional<TextTarget> find_target(const NamedTarget (&table)[N], std::string_view local_name) {
    for (const NamedTarget& entry : table) {
        if (entry.local_name == local_name) {
            return entry.target;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<TextTarget> extension_target(ExtensionSchema schema, std::string_view local_name) {
    switch (schema) {
        case ExtensionSchema::TrackPointExtension:
            return find_target(kTrackPointExtensionNames, local_name);
        case ExtensionSchema::GpxData:
            return find_target(kGpxDataNames, local_name);
        case ExtensionSchema::PowerExtension:
            return find_target(kPowerExtensionNames, local_name);
    }
    return std::nullopt;
}

std::optional<TextTarget> unprefixed_extension(std::string_view local_name) {
    return find_target(kUnprefixedNames, local_name);
}

}  // namespace cobblestrand::parser::gpx_reader
