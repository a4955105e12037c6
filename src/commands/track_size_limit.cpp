/*
 * Checks a point count against a limit and, when it is over, builds a message naming both numbers,
 * which the two public checks wrap as a parse error or an edit error.
 */
#include "commands/track_size_limit.h"

#include <string>

#include "support/number_text.h"

namespace cobblestrand::commands {
namespace {

// 8000000 as "8,000,000".
std::string grouped(std::size_t number) {
    std::string digits;
    support::append_integer(digits, static_cast<std::uint64_t>(number));
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where a multiple of three digits remains: 8000000 gets one at i = 1 (six
        // left) and at i = 4 (three left). The test on i keeps 100 from becoming ",100".
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            text += ',';
        }
        text += digits[i];
    }
    return text;
}

// "{opening} N points; Cobblestrand opens tracks of up to M points." when `points` is more
// than `most`.
std::optional<std::string> over_the_most(std::string_view opening, std::size_t points,
                                         std::size_t most) {
    // A count equal to the limit passes: 8,000,000 points give no error, 8,000,001 do.
    if (points <= most) {
        return std::nullopt;
    }
    return std::string(opening) + grouped(points) + " points; Cobblestrand opens tracks of up to " +
           grouped(most) + " points.";
}

}  // namespace

std::optional<error::AppError> too_many_points(std::size_t points, std::size_t most) {
    auto text = over_the_most("This track has ", points, most);
    return text ? std::optional(error::AppError::parse(std::move(*text))) : std::nullopt;
}

std::optional<error::AppError> too_many_merged_points(std::size_t points, std::size_t most) {
    auto text = over_the_most("The merged track would have ", points, most);
    return text ? std::optional(error::AppError::edit(std::move(*text))) : std::nullopt;
}

}  // namespace cobblestrand::commands
