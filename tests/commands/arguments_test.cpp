/*
 * Runs a table of JSON argument texts through the typed getters of Arguments and compares what
 * comes back with the expected JSON text. For each row, decode parses the text, picks a getter by
 * the row's type word and turns the result into text again, or into an empty optional when the
 * getter refuses. The test at the end holds the table and judges that outcome. Comparing text
 * rather than values lets rows of different C++ types share one table.
 */
#include "commands/arguments.h"

#include <gtest/gtest.h>

namespace cobblestrand::commands {
namespace {

using nlohmann::json;

// Each row decodes `key` of `args` as one wire type: the expected value as compact JSON, or
// nullptr for a refusal.
struct Row {
    const char* type;
    const char* args;
    const char* expected;
};

// A refusal and an absent optional value stay distinct: the first gives std::nullopt, the second
// the text null. A real string could not be mistaken for the latter, because dump puts quotes
// around it.
std::optional<std::string> decode(const Row& row) {
    const json object = json::parse(row.args);
    const Arguments arguments("some_command", object);
    const std::string type = row.type;
    auto out = [](const auto& decoded) -> std::optional<std::string> {
        if (!decoded.ok()) {
            EXPECT_NE(decoded.error().find("some_command"), std::string::npos);
            // The command name holds no letter k, so it cannot satisfy this search by itself.
            EXPECT_NE(decoded.error().find("k"), std::string::npos);
            return std::nullopt;
        }
        // Dumping shows the decoded type as well: the integer 20 read as a number prints as 20.0,
        // which proves it became a floating-point value.
        return json(decoded.value()).dump();
    };
    if (type == "text") return out(arguments.text("k"));
    if (type == "unsigned") return out(arguments.unsigned_integer("k"));
    if (type == "signed") return out(arguments.signed_integer("k"));
    if (type == "number") return out(arguments.number("k"));
    if (type == "boolean") return out(arguments.boolean("k"));
    if (type == "list") return out(arguments.unsigned_list("k"));
    // Type words other than the six above end up here, so a new getter needs its own branch before
    // this line.
    const auto optional = arguments.optional_text("k");
    if (!optional.ok()) return std::nullopt;
    return optional.value().has_value() ? json(*optional.value()).dump() : "null";
}

TEST(Arguments, DecodeEveryWireTypeStrictly) {
    // Integer rows sit on both sides of each limit. 18446744073709551615 is the largest 64-bit
    // unsigned value; one more is parsed by the JSON library as floating point and must be
    // refused, as must 3.0 and 1e2 despite being whole.
    const Row rows[] = {
        {"text", R"({"k":"track_1"})", R"("track_1")"},
        {"text", R"({"k":""})", R"("")"},
        {"text", R"({"k":1})", nullptr},
        {"text", R"({"k":null})", nullptr},
        {"text", R"({})", nullptr},
        {"text", R"({"K":"x"})", nullptr},
        {"text", R"({"k":"x","extra":[1,2]})", R"("x")"},
        {"unsigned", R"({"k":0})", "0"},
        {"unsigned", R"({"k":18446744073709551615})", "18446744073709551615"},
        {"unsigned", R"({"k":18446744073709551616})", nullptr},
        {"unsigned", R"({"k":-1})", nullptr},
        {"unsigned", R"({"k":2.5})", nullptr},
        {"unsigned", R"({"k":3.0})", nullptr},
        {"unsigned", R"({"k":1e2})", nullptr},
        {"unsigned", R"({"k":"3"})", nullptr},
        {"unsigned", R"({"k":true})", nullptr},
        {"signed", R"({"k":-9223372036854775808})", "-9223372036854775808"},
        {"signed", R"({"k":9223372036854775807})", "9223372036854775807"},
        {"signed", R"({"k":9223372036854775808})", nullptr},
        {"signed", R"({"k":-3600})", "-3600"},
        {"signed", R"({"k":1.5})", nullptr},
        {"number", R"({"k":20})", "20.0"},
        {"number", R"({"k":-2.5e1})", "-25.0"},
        {"number", R"({"k":"20"})", nullptr},
        {"boolean", R"({"k":true})", "true"},
        {"boolean", R"({"k":0})", nullptr},
        {"list", R"({"k":[]})", "[]"},
        {"list", R"({"k":[5,0,5,18446744073709551615]})", "[5,0,5,18446744073709551615]"},
        {"list", R"({"k":[1,-1]})", nullptr},
        {"list", R"({"k":[1,2.0]})", nullptr},
        {"list", R"({"k":5})", nullptr},
        {"optional", R"({"k":"x"})", R"("x")"},
        {"optional", R"({"k":null})", "null"},
        {"optional", R"({})", "null"},
        {"optional", R"({"k":5})", nullptr},
        {"text", R"([])", nullptr},
        {"optional", R"(null)", "null"},
    };
    for (const Row& row : rows) {
        const auto decoded = decode(row);
        if (row.expected == nullptr) {
            EXPECT_FALSE(decoded.has_value())
                << row.type << " " << row.args << " gave " << decoded.value_or("");
        } else {
            EXPECT_EQ(decoded, std::optional<std::string>(row.expected))
                << row.type << " " << row.args;
        }
    }
}

}  // namespace
}  // namespace cobblestrand::commands
