// Writing XML into a growing buffer in memory, with no indentation.
#pragma once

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

class XmlWriter {
public:
    using Attributes = std::initializer_list<std::pair<std::string_view, std::string_view>>;

    explicit XmlWriter(std::string& out) : out_(out) {}

    // <?xml version="..." encoding="..."?>
    void declaration(std::string_view version, std::string_view encoding);
    // Attributes in the given order, their values escaped.
    void start_tag(std::string_view name, Attributes attributes = {});
    void end_tag(std::string_view name);
    // Written unchanged: the caller has escaped it (append_escaped) or knows it needs none.
    void character_data(std::string_view text) { out_.append(text); }

    std::string& buffer() { return out_; }

private:
    std::string& out_;
};

}  // namespace cobblestrand::parser::xml
