#include "config/glob_match.h"

namespace cobblestrand::config {

bool glob_match(std::string_view pattern, std::string_view text) {
    // Greedy matching with one remembered star: linear in practice and never recursive, so a
    // pattern with many stars cannot blow up on a long address.
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t star = std::string_view::npos;
    std::size_t star_text = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_text = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++star_text;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

}  // namespace cobblestrand::config
