// Writing XML into a growing buffer in memory, with no indentation.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace cobblestrand::parser::xml {

// Appends `text` as character data or an attribute value: "&", "<", ">", '"' and "'" become
// "&amp;", "&lt;", "&gt;", "&quot;" and "&apos;". What XML 1.0 allows in no document (control
// characters other than tab, line feed and carriage return; U+FFFE and U+FFFF) is dropped and
// invalid UTF-8 becomes U+FFFD, so the result is always well-formed character data.
void append_escaped(std::string& out, std::string_view text);

// Collects small pieces in a staging area and hands them to the output string in large blocks:
// a document of a million points is made of tens of millions of pieces. The output is complete
// only after `flush`; the destructor does not flush, since growing the output may fail.
class XmlWriter {
  public:
    using Attributes = std::initializer_list<std::pair<std::string_view, std::string_view>>;
    static constexpr std::size_t kStagingSize = 8192;

    explicit XmlWriter(std::string& out) : out_(out) {}
    XmlWriter(const XmlWriter&) = delete;
    XmlWriter& operator=(const XmlWriter&) = delete;

    // <?xml version="..." encoding="..."?>
    void declaration(std::string_view version, std::string_view encoding);
    // Attributes in the given order, their values escaped.
    void start_tag(std::string_view name, Attributes attributes);
    void start_tag(std::string_view name) {
        put('<');
        put(name);
        put('>');
    }
    void end_tag(std::string_view name) {
        put("</");
        put(name);
        put('>');
    }
    // Written unchanged: the caller has escaped it or knows it needs no escaping.
    void character_data(std::string_view text) { put(text); }
    // Written escaped (append_escaped).
    void escaped_text(std::string_view text);

    // Room for `size` bytes (at most kStagingSize) to be written at the returned position, then
    // `commit` the number of bytes actually written.
    char* room(std::size_t size) {
        if (size > kStagingSize - used_) {
            flush();
        }
        return staging_ + used_;
    }
    void commit(std::size_t size) { used_ += size; }

    // Everything written so far is in the output string.
    void flush() {
        out_.append(staging_, used_);
        used_ = 0;
    }

    void put(char c) {
        *room(1) = c;
        commit(1);
    }
    void put(std::string_view text) {
        if (text.size() > kStagingSize) {
            flush();
            out_.append(text);
            return;
        }
        std::memcpy(room(text.size()), text.data(), text.size());
        commit(text.size());
    }

  private:
    std::string& out_;
    std::size_t used_ = 0;
    char staging_[kStagingSize];
};

}  // namespace cobblestrand::parser::xml
