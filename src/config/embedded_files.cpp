/*
 * Answers a request path from a table of compressed files. The path is percent-decoded and brought
 * to the form of a table key with a leading slash, then a few candidate keys are tried in turn.
 * The first candidate that is both present and decompresses completely becomes the answer.
 */
#include "config/embedded_files.h"

#include <brotli/decode.h>

#include <array>
#include <memory>

#include "config/content_type.h"
#include "support/utf8.h"

namespace cobblestrand::config {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The content type comes from the key that answered, not from the request: "/about" answered by
// "/about.html" is served as text/html.
std::optional<ServedFile> serve(const EmbeddedFiles& files, const std::string& key) {
    const auto found = files.find(key);
    if (found == files.end()) {
        return std::nullopt;
    }
    auto bytes = brotli_decompress(found->second);
    if (!bytes) {
        return std::nullopt;
    }
    return ServedFile{key, std::move(*bytes), content_type_for(key)};
}

}  // namespace

std::string percent_decode_path(std::string_view path) {
    std::string decoded;
    decoded.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        // An escape needs two characters after the percent sign. An incomplete or non-hexadecimal
        // one, such as "%4" at the end or "%zz", is kept literally.
        if (path[i] == '%' && i + 2 < path.size()) {
            const int high = hex_value(path[i + 1]);
            const int low = hex_value(path[i + 2]);
            if (high >= 0 && low >= 0) {
                // For "%2F", 2 * 16 + 15 gives 47, the slash.
                decoded.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        decoded.push_back(path[i]);
    }
    // Validity is checked on the whole result because one character can span several escapes, as
    // "%C3%A9" does.
    return support::to_valid_utf8(decoded);
}

std::optional<ServedFile> resolve_request(const EmbeddedFiles& files,
                                          std::string_view request_path) {
    // Just one literal trailing slash goes, before decoding, so "/docs/" tries "/docs",
    // "/docs.html" and "/docs/index.html".
    if (request_path.ends_with('/')) {
        request_path.remove_suffix(1);
    }
    std::string path = percent_decode_path(request_path);
    if (path.starts_with('/')) {
        path.erase(0, 1);
    }
    if (path.empty()) {
        path = "index.html";
    }
    const std::string key = "/" + path;
    for (const std::string& candidate : {key, key + ".html", key + "/index.html"}) {
        if (auto served = serve(files, candidate)) {
            return served;
        }
    }
    return serve(files, "/index.html");
}

std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> stored) {
    const std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!decoder) {
        return std::nullopt;
    }
    std::string out;
    std::array<std::uint8_t, 64 * 1024> chunk;
    const std::uint8_t* next_in = stored.data();
    std::size_t available_in = stored.size();
    while (true) {
        std::uint8_t* next_out = chunk.data();
        std::size_t available_out = chunk.size();
        // The decoder moves the input pointer and count forward, so they persist between rounds,
        // while the output chunk starts afresh. The loop repeats only when the chunk was too small
        // for the remaining output.
        const BrotliDecoderResult result = BrotliDecoderDecompressStream(
            decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
        if (result == BROTLI_DECODER_RESULT_SUCCESS) {
            // Bytes after the end of the stream mean the table entry is not what was stored.
            return available_in == 0 ? std::optional<std::string>(std::move(out)) : std::nullopt;
        }
        // All the input was supplied at the start, so a request for more means a truncated stream.
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT ||
            result == BROTLI_DECODER_RESULT_ERROR) {
            return std::nullopt;
        }
    }
}

}  // namespace cobblestrand::config
