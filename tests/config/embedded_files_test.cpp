/*
 * Checks how a request path becomes a served file: the path is percent-decoded, looked up in a
 * table of brotli-compressed files, decompressed and given a content type. The tests build small
 * tables of their own, so they do not depend on a built front end. Whatever cannot be found or
 * decompressed falls back to the entry page, and only when that fails too is there no answer. The
 * decoding, decompression and content type steps are also tested alone, where their edge cases are
 * easier to see.
 */
#include "config/embedded_files.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "config/content_type.h"

namespace cobblestrand::config {
namespace {

// Builds a table the way the build step does: each file brotli-compressed under its path.
class Table {
  public:
    Table& add(std::string path, std::string_view content) {
        std::vector<std::uint8_t>& stored =
            storage_.emplace_back(BrotliEncoderMaxCompressedSize(content.size()));
        // Passed in as the room available and set by the encoder to the number of bytes written.
        std::size_t size = stored.size();
        EXPECT_TRUE(BrotliEncoderCompress(
            BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, content.size(),
            reinterpret_cast<const std::uint8_t*>(content.data()), &size, stored.data()));
        // The buffer is cut to its real length before the span is taken from it. Otherwise the
        // entry would include the unused tail, which counts as trailing bytes and makes
        // decompression fail.
        stored.resize(size);
        files_[std::move(path)] = stored;
        return *this;
    }
    // Stores the bytes as they are, without compressing them, so that a test can plant damaged
    // data.
    Table& add_raw(std::string path, std::vector<std::uint8_t> stored) {
        files_[std::move(path)] = storage_.emplace_back(std::move(stored));
        return *this;
    }
    const EmbeddedFiles& files() const { return files_; }

  private:
    // Adding at the end of a deque leaves the earlier elements where they are, so entries can be
    // added after others were handed out.
    std::deque<std::vector<std::uint8_t>> storage_;  // keeps every span valid
    EmbeddedFiles files_;
};

// Returning the table keeps its buffers in place. A copied Table would not: the spans in the copy
// would still point into the original's storage.
Table front_end() {
    Table table;
    table.add("/index.html", "<!doctype html>entry")
        .add("/assets/index-LZy5QOOl.js", "main module")
        .add("/assets/index-DfFKvvYQ.css", "body{}")
        .add("/favicon.svg", "<svg/>");
    return table;
}

// A missing leading slash is added, one trailing slash is dropped and escapes are decoded before
// the lookup. An unknown path gets the entry page, even one that looks like a script, so a missing
// asset does not show up as an empty result.
TEST(EmbeddedFiles, ResolvesRequestPaths) {
    const Table table = front_end();
    const struct {
        std::string_view request;
        std::string_view served;
    } cases[] = {
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/index.html", "/index.html"},
        {"index.html", "/index.html"},
        {"/assets/index-DfFKvvYQ.css/", "/assets/index-DfFKvvYQ.css"},
        {"/assets/index%2DLZy5QOOl.js", "/assets/index-LZy5QOOl.js"},
        {"/%61ssets/index-LZy5QOOl.js", "/assets/index-LZy5QOOl.js"},
        {"/settings", "/index.html"},
        {"/assets/missing.js", "/index.html"},
        {"/assets/index-DfFKvvYQ.css//", "/index.html"},  // only one slash is dropped
        {"/favicon.svg", "/favicon.svg"},
    };
    for (const auto& c : cases) {
        const auto served = resolve_request(table.files(), c.request);
        ASSERT_TRUE(served) << c.request;
        EXPECT_EQ(served->path, c.served) << c.request;
    }
    const auto module = resolve_request(table.files(), "/assets/index-LZy5QOOl.js");
    EXPECT_EQ(module->bytes, "main module");
    EXPECT_EQ(module->content_type, "text/javascript");
}

// The table grows between the requests, so each step shows a better match taking over: "/settings"
// first finds only the folder's index, and once "/settings.html" exists that file wins. The order
// of the add() calls is therefore part of the test.
TEST(EmbeddedFiles, TriesHtmlThenFolderIndexBeforeTheEntryPage) {
    Table table = front_end();
    table.add("/settings/index.html", "folder index");
    EXPECT_EQ(resolve_request(table.files(), "/settings")->path, "/settings/index.html");
    table.add("/settings.html", "page");
    EXPECT_EQ(resolve_request(table.files(), "/settings")->path, "/settings.html");
    EXPECT_EQ(resolve_request(table.files(), "/settings/")->path, "/settings.html");
}

TEST(EmbeddedFiles, DataThatDoesNotDecompressCountsAsAbsent) {
    Table table = front_end();
    table.add_raw("/assets/broken.js", {0x1b, 0x02, 0x00, 0xff, 0xff});
    EXPECT_EQ(resolve_request(table.files(), "/assets/broken.js")->path, "/index.html");

    // Here the fallback itself is damaged, so nothing is left to serve and the result is empty.
    Table without_entry;
    without_entry.add_raw("/index.html", {0xde, 0xad});
    EXPECT_FALSE(resolve_request(without_entry.files(), "/"));
}

TEST(EmbeddedFiles, DecompressionRefusesTruncatedAndTrailingBytes) {
    Table table;
    table.add("/a", std::string(5000, 'x'));
    // Copied out of the table because the test goes on to change the bytes. The intact copy is
    // decompressed first, so the refusals after it can only come from the one byte removed or
    // added.
    std::vector<std::uint8_t> stored(table.files().at("/a").begin(), table.files().at("/a").end());
    EXPECT_EQ(brotli_decompress(stored), std::string(5000, 'x'));
    std::vector<std::uint8_t> truncated(stored.begin(), stored.end() - 1);
    EXPECT_FALSE(brotli_decompress(truncated));
    stored.push_back(0);
    EXPECT_FALSE(brotli_decompress(stored));
}

// Escapes that are cut short or not hexadecimal stay as written. UTF-8 is judged on the decoded
// bytes: %C3%A9 together form one valid character, while %FF alone becomes U+FFFD, whose three
// bytes are spelled out below. An escaped slash turns into a real one.
TEST(EmbeddedFiles, PercentDecodingKeepsMalformedEscapesAndRepairsUtf8) {
    const std::string fffd = "\xEF\xBF\xBD";
    const struct {
        std::string_view input;
        std::string expected;
    } cases[] = {
        {"/a%20b", "/a b"},   {"/%C3%A9t%C3%A9", "/\xC3\xA9t\xC3\xA9"},
        {"/%FF", "/" + fffd}, {"/%2", "/%2"},
        {"/%G1", "/%G1"},     {"/100%", "/100%"},
        {"/%2f", "//"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(percent_decode_path(c.input), c.expected) << c.input;
    }
}

// The type comes from the extension in any letter case. "/html" has no dot and so no extension,
// and gets the general binary type just as an unknown extension does.
TEST(ContentType, FollowsTheFileKind) {
    const struct {
        std::string_view path;
        std::string_view type;
    } cases[] = {
        {"/index.html", "text/html"},
        {"/assets/index-LZy5QOOl.js", "text/javascript"},
        {"/assets/index-DfFKvvYQ.css", "text/css"},
        {"/vite.svg", "image/svg+xml"},
        {"/LOGO.SVG", "image/svg+xml"},
        {"/fonts/a.woff2", "font/woff2"},
        {"/data.bin", "application/octet-stream"},
        {"/html", "application/octet-stream"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(content_type_for(c.path), c.type) << c.path;
    }
}

}  // namespace
}  // namespace cobblestrand::config
