/*
 * Splits the text after an element name into steps, one per call, and classifies each as an
 * attribute, a malformed piece, a tag end or the end of the text. The position belongs to the
 * caller, and each branch moves it to where the next call must start. The cursor loops over these
 * steps and passes on just the well-formed attributes; the lookup by name runs a fresh cursor from
 * the start of the list. Names and values are views into the given text, so that text must outlive
 * them.
 */
#include "parser/xml/attributes.h"

#include "parser/xml/characters.h"

namespace cobblestrand::parser::xml {

namespace {

bool ends_attribute_name(char c) {
    return is_xml_space(c) || c == '=' || c == '>' || c == '/' || c == '"' || c == '\'';
}

void skip_space(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && is_xml_space(text[pos])) {
        ++pos;
    }
}

// Moves `pos` from an opening quote to just after its closing one; false when there is none.
bool skip_quoted(std::string_view text, std::size_t& pos, std::string_view* inner) {
    const char quote = text[pos];
    const std::size_t close = text.find(quote, pos + 1);
    if (close == std::string_view::npos) {
        // Moving to the end makes each later scan report EndOfText too, so an unclosed quote
        // cannot start a new attribute halfway through its value.
        pos = text.size();
        return false;
    }
    if (inner != nullptr) {
        *inner = text.substr(pos + 1, close - pos - 1);
    }
    pos = close + 1;
    return true;
}

}  // namespace

AttributeStep scan_attribute(std::string_view text, std::size_t& pos) {
    using Kind = AttributeStep::Kind;
    skip_space(text, pos);
    if (pos >= text.size()) {
        return {Kind::EndOfText, {}};
    }
    const char c = text[pos];
    if (c == '>') {
        ++pos;
        return {Kind::TagEnd, {}};
    }
    if (c == '/') {
        if (pos + 1 >= text.size()) {
            pos = text.size();
            return {Kind::EndOfText, {}};
        }
        if (text[pos + 1] == '>') {
            pos += 2;
            return {Kind::EmptyElementEnd, {}};
        }
        // Only the slash is consumed, so "/ >" gives Malformed here and TagEnd on the next call.
        ++pos;
        return {Kind::Malformed, {}};
    }
    if (c == '"' || c == '\'') {
        // A value without a name; skipping it whole keeps a ">" inside it from ending the tag.
        return {skip_quoted(text, pos, nullptr) ? Kind::Malformed : Kind::EndOfText, {}};
    }
    if (c == '=') {
        ++pos;
        return {Kind::Malformed, {}};
    }

    // The byte here is neither blank nor a delimiter, so the name holds at least one byte and the
    // scan moves forward.
    const std::size_t name_start = pos;
    while (pos < text.size() && !ends_attribute_name(text[pos])) {
        ++pos;
    }
    const std::string_view name = text.substr(name_start, pos - name_start);
    skip_space(text, pos);
    if (pos >= text.size()) {
        return {Kind::EndOfText, {}};
    }
    // The position stays on the byte that was not "=", so in `a b="1"` the bare a is Malformed and
    // b is still read whole.
    if (text[pos] != '=') {
        return {Kind::Malformed, {}};
    }
    ++pos;
    skip_space(text, pos);
    if (pos >= text.size()) {
        return {Kind::EndOfText, {}};
    }
    if (text[pos] != '"' && text[pos] != '\'') {
        // An unquoted value: skipped up to the next blank or the end of the tag.
        while (pos < text.size() && !is_xml_space(text[pos]) && text[pos] != '>' &&
               !(text[pos] == '/' && pos + 1 < text.size() && text[pos + 1] == '>')) {
            ++pos;
        }
        // In "a=>" nothing is skipped as a value, and the ">" is left to end the tag on the next
        // call.
        return {Kind::Malformed, {}};
    }
    std::string_view value;
    if (!skip_quoted(text, pos, &value)) {
        return {Kind::EndOfText, {}};
    }
    return {Kind::Attribute, {name, value}};
}

std::optional<Attribute> AttributeCursor::next() {
    while (true) {
        const AttributeStep step = scan_attribute(list_, pos_);
        switch (step.kind) {
            case AttributeStep::Kind::Attribute:
                return step.attribute;
            case AttributeStep::Kind::Malformed:
                continue;
            case AttributeStep::Kind::TagEnd:
            case AttributeStep::Kind::EmptyElementEnd:
            case AttributeStep::Kind::EndOfText:
                // A list without its closing ">" finishes through EndOfText, the same result as a
                // value whose quote never closes.
                return std::nullopt;
        }
    }
}

std::optional<std::string_view> find_attribute(std::string_view list, std::string_view name) {
    AttributeCursor cursor(list);
    while (const auto attribute = cursor.next()) {
        if (attribute->name == name) {
            return attribute->value;
        }
    }
    return std::nullopt;
}

}  // namespace cobblestrand::parser::xml
