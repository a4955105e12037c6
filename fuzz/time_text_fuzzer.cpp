// Time texts come from files and from the page. Whatever the bytes, reading never fails badly,
// and a time that reads writes a text that reads back to the same time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "support/utc_time.h"

using namespace cobblestrand::support;

namespace {

void check_round_trip(const std::optional<UtcTime>& time) {
    if (!time.has_value()) {
        return;
    }
    const auto back = parse_rfc3339(time_text(*time));
    if (!back.has_value() || *back != *time) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_round_trip(parse_rfc3339(text));
    check_round_trip(parse_utc_without_offset(text, true));
    check_round_trip(parse_utc_without_offset(text, false));
    return 0;
}
