/*
 * Makes one pass over the bytes with a depth counter and an in-string flag, so deep nesting costs
 * it no stack.
 */
#include "support/json_nesting.h"

#include <cstddef>

namespace cobblestrand::support {

bool json_nests_deeper_than(std::string_view json, int limit) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (in_string) {
            if (c == '\\') {
                // Skips the escaped byte, so the quote in \" does not end the string.
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return true;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace cobblestrand::support
