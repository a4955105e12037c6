/*
 * Translates MergeType to and from its text. merge_type_name holds the only spelling of each
 * variant: the writer emits it and the parser compares against it, so both directions stay in
 * step.
 */
#include "merging/merge_type.h"

#include <nlohmann/json.hpp>

#include "support/json_writer.h"

namespace cobblestrand::merging {

namespace {

std::optional<MergeType> merge_type_named(std::string_view name) {
    // A new variant must be listed here too, or its name could be written but not read back.
    for (const MergeType type : {MergeType::Sequential, MergeType::Overlay}) {
        if (name == merge_type_name(type)) {
            return type;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string_view merge_type_name(MergeType type) {
    switch (type) {
        case MergeType::Sequential:
            return "Sequential";
        case MergeType::Overlay:
            return "Overlay";
    }
    return "Sequential";
}

void write_merge_type_member(support::JsonWriter& json, std::string_view key, MergeType type) {
    json.key(key);
    json.string(merge_type_name(type));
}

std::optional<MergeType> merge_type_from_argument(const nlohmann::json& argument) {
    if (argument.is_string()) {
        return merge_type_named(argument.get_ref<const std::string&>());
    }
    // Accepts {"Overlay": null}. The size test comes first because begin() of an empty object must
    // not be dereferenced.
    if (argument.is_object() && argument.size() == 1 && argument.begin().value().is_null()) {
        return merge_type_named(argument.begin().key());
    }
    return std::nullopt;
}

}  // namespace cobblestrand::merging
