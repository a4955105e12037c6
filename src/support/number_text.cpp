#include "support/number_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace cobblestrand::support {

void append_shortest_decimal(std::string& out, double value) {
    char buffer[400];
    const double magnitude = std::fabs(value);
    if (magnitude == 0.0) {
        out.append(std::signbit(value) ? "-0.0" : "0.0");
        return;
    }
    if (magnitude >= 1e-5 && magnitude < 1e16) {
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                             std::chars_format::fixed);
        const std::string_view digits(buffer, static_cast<std::size_t>(end - buffer));
        out.append(digits);
        if (digits.find('.') == std::string_view::npos) {
            out.append(".0");
        }
        return;
    }
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                         std::chars_format::scientific);
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

void append_integer(std::string& out, std::int64_t value) {
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

void append_integer(std::string& out, std::uint64_t value) {
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

std::optional<std::uint64_t> parse_unsigned_decimal(std::string_view text, bool allow_plus) {
    if (allow_plus && !text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace cobblestrand::support
