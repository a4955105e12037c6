/*
 * Checks a scan that tells whether JSON text nests deeper than a limit, also for text that is
 * unclosed or empty.
 */
#include "support/json_nesting.h"

#include <gtest/gtest.h>

#include <string>

namespace cobblestrand::support {
namespace {

// The limit itself is still allowed: "{}" has depth 1, which exceeds 0 but not 1. Siblings do not
// add up, so "[[],[],[]]" stays at 2.
TEST(JsonNesting, CountsOpenArraysAndObjectsButNotBracketsInStrings) {
    const struct {
        std::string json;
        int limit;
        bool deeper;
    } cases[] = {
        {"{}", 0, true},
        {"{}", 1, false},
        {R"({"a":[1,{"b":2}]})", 3, false},
        {R"({"a":[1,{"b":2}]})", 2, true},
        {R"({"a":"[[[[{{{{"})", 1, false},
        {R"({"a":"\"[[[["})", 1, false},
        {R"([[],[],[]])", 2, false},
        {std::string(100000, '['), 64, true},
        {std::string(64, '[') + std::string(64, ']'), 64, false},
        {"", 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json_nests_deeper_than(c.json, c.limit), c.deeper)
            << c.json.substr(0, 40) << " " << c.limit;
    }
}

}  // namespace
}  // namespace cobblestrand::support
