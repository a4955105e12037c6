/*
 * Compares JSON with a stored golden file, or rewrites that file when an environment variable asks
 * for it. Both ways share the path and the laid-out text, so a file just written matches the same
 * JSON on the next run. The ASSERT macros return from this helper alone; the calling test runs on
 * after a failure.
 */
#include "test_support/wire_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/file_io.h"
#include "test_support/json_layout.h"

namespace cobblestrand::testing {

namespace {

bool updating() {
    const char* value = std::getenv(std::string(kUpdateWireFixturesVariable).c_str());
    // Just the exact text "1" turns writing on; unset, empty or "true" still compares.
    return value != nullptr && std::string_view(value) == "1";
}

}  // namespace

void expect_wire_fixture(std::string_view name, std::string_view json) {
    const std::filesystem::path folder = std::filesystem::path(COBBLESTRAND_FIXTURES_DIR) / "wire";
    const std::string path = (folder / (std::string(name) + ".json")).string();
    const std::string laid_out = laid_out_json(json);
    // The layout changes only white space.
    ASSERT_EQ(nlohmann::json::parse(laid_out), nlohmann::json::parse(json)) << name;

    // Comes after the parse check above, so a layout that altered a value never reaches the golden
    // file.
    if (updating()) {
        std::filesystem::create_directories(folder);
        const auto written = support::replace_file_content(path, laid_out);
        ASSERT_TRUE(written.ok()) << path << ": " << written.error();
        return;
    }
    // The result has two levels: an error when reading failed, and an empty optional when there is
    // no file.
    const auto golden = support::read_whole_file_if_present(path);
    ASSERT_TRUE(golden.ok()) << path << ": " << golden.error();
    ASSERT_TRUE(golden.value().has_value()) << path << " is missing; run the test with "
                                            << kUpdateWireFixturesVariable << "=1 to write it";
    EXPECT_EQ(*golden.value(), laid_out)
        << "The answers differ from " << path << ". When the change is meant, run the test with "
        << kUpdateWireFixturesVariable
        << "=1, review the files it writes, and update the front end's "
        << "types (ui/src/commands/types.ts) to match.";
}

}  // namespace cobblestrand::testing
