// The golden files of the wire, in tests/fixtures/wire/: what the back end sends the page, which
// the front end's unit tests check against its types. A test compares the JSON it was sent with
// the file, or, run with COBBLESTRAND_UPDATE_WIRE_FIXTURES=1, writes the file instead (to be
// reviewed and committed).
#pragma once

#include <string_view>

namespace cobblestrand::testing {

inline constexpr std::string_view kUpdateWireFixturesVariable = "COBBLESTRAND_UPDATE_WIRE_FIXTURES";

// Expects `json` (valid JSON text), laid out as laid_out_json does, to be the content of
// `<name>.json`; or writes it there, atomically, when the variable is set to 1.
void expect_wire_fixture(std::string_view name, std::string_view json);

}  // namespace cobblestrand::testing
