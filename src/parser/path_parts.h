// The parts of a path that choose a file format: the extension and the stem of its final
// component.
#pragma once

#include <optional>
#include <string_view>

namespace cobblestrand::parser {

// The final component, trailing separators ignored.
std::string_view final_component(std::string_view path);

// The text after the last full stop of the final component. None when the component has no full
// stop, when its only full stop is its first character (".gpx"), or when it is ".."; empty when
// it ends in a full stop.
std::optional<std::string_view> extension_of(std::string_view path);

// The final component without its extension and the full stop before it.
std::string_view file_stem_of(std::string_view path);

// Exactly three bytes equal to `format` ("gpx" or "fit") with ASCII letters compared without
// regard to case.
bool extension_matches(std::string_view path, std::string_view format);

}  // namespace cobblestrand::parser
