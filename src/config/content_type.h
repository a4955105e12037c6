// The content type with which an embedded file is served, by its file name's extension.
#pragma once

#include <string_view>

namespace cobblestrand::config {

// The standard type of the file's kind (HTML, script, style sheet, SVG and the other kinds a
// front-end build emits), compared without regard to letter case; anything else is served as
// "application/octet-stream".
std::string_view content_type_for(std::string_view path);

}  // namespace cobblestrand::config
