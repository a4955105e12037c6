// White space in the Unicode sense (the White_Space property), not only the ASCII blanks.
#pragma once

#include <string_view>

namespace cobblestrand::support {

// `text` (valid UTF-8) without the white space characters at both ends: tab, line feed, vertical
// tab, form feed, carriage return, space, U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028,
// U+2029, U+202F, U+205F and U+3000.
std::string_view trim_unicode_white_space(std::string_view text);

}  // namespace cobblestrand::support
