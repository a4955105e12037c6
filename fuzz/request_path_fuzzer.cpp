// Request paths come from the page and from whatever it links to. Whatever the bytes, resolving
// one never fails badly: the decoded path is valid UTF-8, and the answer is a file of the table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/embedded_files.h"
#include "support/utf8.h"

using namespace cobblestrand;

namespace {

// "<html>" compressed with brotli.
constexpr std::uint8_t kPage[] = {0x8b, 0x02, 0x80, 0x3c, 0x68, 0x74, 0x6d, 0x6c, 0x3e, 0x03};
constexpr std::uint8_t kDamaged[] = {0x8b, 0x02, 0x80};

const config::EmbeddedFiles& table() {
    static const config::EmbeddedFiles files{{"/index.html", kPage},
                                             {"/assets/index-x.js", kPage},
                                             {"/settings.html", kPage},
                                             {"/docs/index.html", kPage},
                                             {"/assets/broken.css", kDamaged}};
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view path(reinterpret_cast<const char*>(data), size);
    if (!support::is_valid_utf8(config::percent_decode_path(path))) {
        std::abort();
    }
    const auto served = config::resolve_request(table(), path);
    if (!served || !table().contains(served->path) || served->path == "/assets/broken.css" ||
        served->bytes != "<html>") {
        std::abort();
    }
    return 0;
}
