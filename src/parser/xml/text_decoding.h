// Turning the raw text of a document into the text it stands for.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "error/result.h"

namespace cobblestrand::parser::xml {

struct DecodeError {
    std::string description;
    std::size_t offset = 0;  // into the raw text
};

// Checks that `raw` is UTF-8 and replaces the five predefined entity references (&amp; &lt; &gt;
// &quot; &apos;) and decimal and hexadecimal character references. Any other entity reference, a
// malformed one, a reference to no character (zero, a surrogate, above U+10FFFF) or invalid
// UTF-8 is an error. The result is `raw` itself when it holds no reference, else a view into
// `scratch`, valid until the next call with the same scratch.
Result<std::string_view, DecodeError> decode_text(std::string_view raw, std::string& scratch);

// The UTF-8 check alone, for content taken literally (CDATA sections).
Result<void, DecodeError> check_utf8(std::string_view raw);

}  // namespace cobblestrand::parser::xml
