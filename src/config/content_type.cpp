/*
 * Picks a content type by comparing the end of a path with a table of known extensions, ignoring
 * ASCII letter case, and falls back to a generic binary type.
 */
#include "config/content_type.h"

#include <algorithm>
#include <array>
#include <utility>

namespace cobblestrand::config {
namespace {

// Each entry keeps its dot, so ".js" does not match "app.mjs". No entry is the ending of another,
// so their order does not affect the answer.
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kTypes{{
    {".html", "text/html"},
    {".js", "text/javascript"},
    {".mjs", "text/javascript"},
    {".css", "text/css"},
    {".svg", "image/svg+xml"},
    {".json", "application/json"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".webp", "image/webp"},
    {".ico", "image/vnd.microsoft.icon"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".wasm", "application/wasm"},
}};

bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
    // For a text shorter than the suffix, the iterator computed below would lie before the text's
    // start.
    if (text.size() < suffix.size()) {
        return false;
    }
    return std::equal(suffix.begin(), suffix.end(),
                      text.end() - static_cast<std::ptrdiff_t>(suffix.size()), [](char a, char b) {
                          const auto lower = [](char c) {
                              return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
                          };
                          return lower(a) == lower(b);
                      });
}

}  // namespace

std::string_view content_type_for(std::string_view path) {
    for (const auto& [extension, type] : kTypes) {
        if (ends_with_ignoring_case(path, extension)) {
            return type;
        }
    }
    return "application/octet-stream";
}

}  // namespace cobblestrand::config
