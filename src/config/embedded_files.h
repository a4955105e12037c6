// The front end's built files, carried brotli-compressed inside the program, and the rule by which
// a request of the page is answered from them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace cobblestrand::config {

// Stored (compressed) bytes by request path ("/index.html", "/assets/index-x.js").
using EmbeddedFiles = std::map<std::string, std::span<const std::uint8_t>, std::less<>>;

struct ServedFile {
    std::string path;  // the table key that answered
    std::string bytes;
    std::string_view content_type;
};

// Percent-decodes a request path; decoded bytes that are not valid UTF-8 become U+FFFD.
std::string percent_decode_path(std::string_view path);

// The file for the request path: the path itself, then with ".html", then with "/index.html",
// and finally the entry page, so that every address inside the page's origin that names no file
// shows the entry page. Each answer is decompressed afresh; a file that does not decompress
// counts as absent. Nothing only when not even the entry page can be served.
std::optional<ServedFile> resolve_request(const EmbeddedFiles& files,
                                          std::string_view request_path);

// The whole brotli stream, or nothing when it is damaged or truncated.
std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> stored);

}  // namespace cobblestrand::config
