/*
 * Pins the JSON form of the merge type in both directions: reading an argument into an optional
 * value, and writing a value as an object member. Input outside the two accepted shapes must come
 * back as an empty optional, not as a default variant.
 */
#include "merging/merge_type.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/json_writer.h"

namespace cobblestrand::merging {
namespace {

// Matching is exact: another case, a trailing space or two members at once give no value, and the
// object form counts only when its one member holds null.
TEST(MergeType, ReadsTheVariantNameOrAOneMemberObjectWithNull) {
    const struct {
        const char* argument;
        std::optional<MergeType> expected;
    } cases[] = {
        {R"("Sequential")", MergeType::Sequential},
        {R"("Overlay")", MergeType::Overlay},
        {R"({"Sequential":null})", MergeType::Sequential},
        {R"({"Overlay":null})", MergeType::Overlay},
        {R"("overlay")", std::nullopt},
        {R"("Overlay ")", std::nullopt},
        {R"("")", std::nullopt},
        {R"({"Overlay":1})", std::nullopt},
        {R"({"Overlay":{}})", std::nullopt},
        {R"({"overlay":null})", std::nullopt},
        {R"({})", std::nullopt},
        {R"({"Overlay":null,"Sequential":null})", std::nullopt},
        {R"(["Overlay"])", std::nullopt},
        {R"(null)", std::nullopt},
        {R"(1)", std::nullopt},
        {R"(true)", std::nullopt},
    };
    for (const auto& c : cases) {
        // Every argument has to be valid JSON, because parse throws on malformed text.
        EXPECT_EQ(merge_type_from_argument(nlohmann::json::parse(c.argument)), c.expected)
            << c.argument;
    }
}

TEST(MergeType, WritesTheVariantNameAsAMember) {
    std::string out;
    support::JsonWriter json(out);
    json.begin_object();
    write_merge_type_member(json, "merge_type", MergeType::Overlay);
    write_merge_type_member(json, "other", MergeType::Sequential);
    json.end_object();
    EXPECT_EQ(out, R"({"merge_type":"Overlay","other":"Sequential"})");
}

}  // namespace
}  // namespace cobblestrand::merging
