// How two tracks are merged, and the forms in which that choice crosses the message bridge.
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace cobblestrand::support {
class JsonWriter;
}

namespace cobblestrand::merging {

// Classification of how two tracks should be merged.
enum class MergeType {
    // Tracks cover different time periods -- concatenate end-to-end with bridge points.
    Sequential,
    // Tracks cover the same time period -- overlay unique data channels from secondary onto
    // primary.
    Overlay,
};

// "Sequential" or "Overlay".
std::string_view merge_type_name(MergeType type);

// `"key":"Sequential"` or `"key":"Overlay"` as one member of a record.
void write_merge_type_member(support::JsonWriter& json, std::string_view key, MergeType type);

// Reads a command argument: the variant name as a string (case matters) or an object whose one
// member is the variant name with the value null. Anything else gives nothing.
std::optional<MergeType> merge_type_from_argument(const nlohmann::json& argument);

}  // namespace cobblestrand::merging
