#include "parser/gpx_extensions.h"

#include "parser/gpx_namespaces.h"

namespace cobblestrand::parser::gpx_reader {

std::optional<ExtensionSchema> extension_schema(const xml::Namespace& name_space) {
    if (name_space.kind != xml::Namespace::Kind::Named) {
        return std::nullopt;
    }
    const std::string_view name = name_space.name;
    if (name == gpx::kTrackPointExtensionV1Namespace || name == gpx::kTrackPointExtensionV2Namespace) {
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

std::optional<TextTarget> extension_target(ExtensionSchema schema, std::string_view local_name) {
    switch (schema) {
        case ExtensionSchema::TrackPointExtension:
            if (local_name == "hr") return TextTarget::HeartRate;
            if (local_name == "cad") return TextTarget::Cadence;
            if (local_name == "atemp") return TextTarget::Temperature;
            if (local_name == "speed") return TextTarget::Speed;
            if (local_name == "power") return TextTarget::Power;
            return std::nullopt;
        case ExtensionSchema::GpxData:
            if (local_name == "hr" || local_name == "heartrate") return TextTarget::HeartRate;
            if (local_name == "cadence") return TextTarget::Cadence;
            if (local_name == "temp") return TextTarget::Temperature;
            if (local_name == "speed") return TextTarget::Speed;
            if (local_name == "power") return TextTarget::Power;
            return std::nullopt;
        case ExtensionSchema::PowerExtension:
            if (local_name == "power" || local_name == "PowerInWatts") return TextTarget::Power;
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<TextTarget> unprefixed_extension(std::string_view local_name) {
    if (local_name == "hr" || local_name == "heartrate") return TextTarget::HeartRate;
    if (local_name == "cad" || local_name == "cadence") return TextTarget::Cadence;
    if (local_name == "temp" || local_name == "atemp") return TextTarget::Temperature;
    if (local_name == "speed") return TextTarget::Speed;
    if (local_name == "power") return TextTarget::Power;
    return std::nullopt;
}

}  // namespace cobblestrand::parser::gpx_reader
