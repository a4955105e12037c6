/*
 * Splits paths by searching backwards for the last slash and full stop. The results are views into
 * the caller's path, which must outlive them.
 */
#include "parser/path_parts.h"

namespace cobblestrand::parser {

namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Position of the full stop that starts the extension, if the component has one.
std::optional<std::size_t> extension_dot(std::string_view component) {
    // The search below would find the second full stop and split ".." into the stem "." and an
    // empty extension.
    if (component == "..") {
        return std::nullopt;
    }
    const std::size_t dot = component.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return std::nullopt;
    }
    return dot;
}

}  // namespace

std::string_view final_component(std::string_view path) {
    // "/a/b.gpx//" is cut to "/a/b.gpx" before the search, giving "b.gpx"; a path of slashes alone
    // gives an empty component.
    while (!path.empty() && path.back() == '/') {
        path.remove_suffix(1);
    }
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::optional<std::string_view> extension_of(std::string_view path) {
    const std::string_view component = final_component(path);
    const auto dot = extension_dot(component);
    if (!dot.has_value()) {
        return std::nullopt;
    }
    return component.substr(*dot + 1);
}

std::string_view file_stem_of(std::string_view path) {
    const std::string_view component = final_component(path);
    const auto dot = extension_dot(component);
    return dot.has_value() ? component.substr(0, *dot) : component;
}

bool extension_matches(std::string_view path, std::string_view format) {
    const auto extension = extension_of(path);
    if (!extension.has_value() || extension->size() != 3 || format.size() != 3) {
        return false;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        // Only the path's letter is lowered, so `format` must be given in lower case.
        if (ascii_lower((*extension)[i]) != format[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace cobblestrand::parser
