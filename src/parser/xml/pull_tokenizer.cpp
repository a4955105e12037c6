/*
 * Turns the document into events, with one position that moves from markup to markup. Each call to
 * next first finishes a pending empty element, then reads text or hands a "<" to the reader chosen
 * by the byte after it. Start tags push their name and resolved namespace on a stack, and end tags
 * are checked against its top and take their event fields from there. The namespace scope is
 * opened and closed in step with that stack, except that an empty element holds its scope open
 * until the following call. The position moves past markup only once it is read whole, so after an
 * error the next call meets the same markup again.
 */
#include "parser/xml/pull_tokenizer.h"

#include <algorithm>
#include <cstring>

#include "parser/xml/attributes.h"
#include "parser/xml/characters.h"
#include "support/number_text.h"
#include "support/utf8.h"

namespace cobblestrand::parser::xml {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view trim_xml_space(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && is_xml_space(text[begin])) {
        ++begin;
    }
    while (end > begin && is_xml_space(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::size_t scan_name(std::string_view text, std::size_t pos) {
    while (pos < text.size() && is_name_character(text[pos])) {
        ++pos;
    }
    return pos;
}

// A name for an error description; names may hold any bytes.
std::string quoted_tag(std::string_view prefix, std::string_view name) {
    std::string out(prefix);
    support::append_valid_utf8(out, name);
    out.push_back('>');
    return out;
}

}  // namespace

std::string describe_position(std::string_view document, std::size_t offset) {
    offset = std::min(offset, document.size());
    const std::string_view before = document.substr(0, offset);
    const auto line =
        static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n')) + 1;
    const std::size_t line_start = before.rfind('\n');
    const auto column = static_cast<std::uint64_t>(
        line_start == std::string_view::npos ? offset + 1 : offset - line_start);
    std::string out = "line ";
    support::append_integer(out, line);
    out.append(", column ");
    support::append_integer(out, column);
    return out;
}

PullTokenizer::PullTokenizer(std::string_view document) : document_(document) {
    // The mark is stepped over, not cut off, so offsets and first-line columns still count its
    // three bytes.
    if (document_.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        pos_ = kByteOrderMark.size();
    }
}

Failure<XmlError> PullTokenizer::error_at(std::size_t offset, std::string_view what) const {
    std::string description(what);
    description.append(" at ");
    description.append(describe_position(document_, offset));
    return fail(XmlError{std::move(description), offset});
}

Result<void, XmlError> PullTokenizer::next() {
    if (close_empty_element_) {
        // Done before anything else is read, so that the empty element's declarations do not reach
        // its siblings and the scope matches the open elements again.
        scope_.close_element();
        close_empty_element_ = false;
    }
    const std::size_t size = document_.size();
    while (pos_ < size) {
        if (document_[pos_] == '<') {
            return read_markup();
        }
        // Most text between tags is a line break and some indentation.
        const std::size_t start = pos_;
        while (pos_ < size && is_xml_space(document_[pos_])) {
            ++pos_;
        }
        // A run of blanks alone gives no event; the loop then reads the markup or falls through to
        // the end of the input.
        if (pos_ >= size || document_[pos_] == '<') {
            continue;
        }
        const void* next_markup = std::memchr(document_.data() + pos_, '<', size - pos_);
        const std::size_t end = next_markup == nullptr
                                    ? size
                                    : static_cast<std::size_t>(
                                          static_cast<const char*>(next_markup) - document_.data());
        pos_ = end;
        // Starts before the skipped blanks and trims both ends. The byte that stopped the blank
        // scan is neither blank nor "<", so the content cannot become empty.
        set_content(EventKind::Text, trim_xml_space(document_.substr(start, end - start)));
        return {};
    }
    // The position stays at the end, so a repeated call comes back here. Elements still on the
    // stack are not looked at.
    set_content(EventKind::EndOfInput, {});
    return {};
}

// The tag fields keep their values from an earlier event, so a reader has to check the kind before
// using them.
void PullTokenizer::set_content(EventKind kind, std::string_view content) {
    event_.kind = kind;
    event_.content = content;
}

void PullTokenizer::set_tag(EventKind kind, std::string_view name, std::string_view local_name,
                            const Namespace& name_space, std::string_view attributes) {
    event_.kind = kind;
    event_.name = name;
    event_.local_name = local_name;
    event_.name_space = name_space;
    event_.attributes = attributes;
}

Result<void, XmlError> PullTokenizer::read_markup() {
    if (pos_ + 1 >= document_.size()) {
        return error_at(pos_, "unclosed tag");
    }
    const char c = document_[pos_ + 1];
    if (c == '/') {
        return read_end_tag();
    }
    if (c == '!') {
        return read_bang_markup();
    }
    if (c == '?') {
        return read_processing_instruction();
    }
    if (is_name_start(c)) {
        return read_start_tag();
    }
    return error_at(pos_, "invalid character after '<'");
}

Result<void, XmlError> PullTokenizer::read_start_tag() {
    const std::size_t tag_start = pos_;
    const std::size_t name_start = pos_ + 1;
    const std::size_t name_end = scan_name(document_, name_start);
    const std::string_view name = document_.substr(name_start, name_end - name_start);
    if (name_end >= document_.size()) {
        return error_at(tag_start, "unclosed tag " + quoted_tag("<", name));
    }
    // A slash may follow the name directly, as in "<a/>"; whether it really ends the tag is left
    // to the attribute scan.
    const char after_name = document_[name_end];
    if (!is_xml_space(after_name) && after_name != '>' && after_name != '/') {
        return error_at(name_end, "invalid character in the name of " + quoted_tag("<", name));
    }

    // EndOfInput serves as the mark for "end of the tag not found yet"; the loop below runs until
    // a real kind replaces it.
    EventKind kind = EventKind::EndOfInput;
    std::string_view attributes;
    std::size_t pos = name_end;
    if (after_name == '>') {  // no attributes, the usual case
        kind = EventKind::StartTag;
        ++pos;
    }
    while (kind == EventKind::EndOfInput) {
        // The attributes are scanned only to find the end of the tag, since a quoted value may
        // hold a ">". Their names and values are dropped here, and users of the event read them
        // again from the list.
        switch (scan_attribute(document_, pos).kind) {
            case AttributeStep::Kind::Attribute:
            case AttributeStep::Kind::Malformed:
                break;
            case AttributeStep::Kind::TagEnd:
                kind = EventKind::StartTag;
                attributes = document_.substr(name_end, pos - 1 - name_end);
                break;
            case AttributeStep::Kind::EmptyElementEnd:
                kind = EventKind::EmptyElementTag;
                // For `<a b="1"/>` at offset 0, name_end is 2 and pos is 10, so the list is the 10
                // - 2 - 2 = 6 bytes between the name and "/>", leading blank included. The case
                // above takes off one byte for ">" instead.
                attributes = document_.substr(name_end, pos - 2 - name_end);
                break;
            case AttributeStep::Kind::EndOfText:
                return error_at(tag_start, "unclosed tag " + quoted_tag("<", name));
        }
    }
    pos_ = pos;

    // Must come before the prefix is resolved, because a tag's own declarations apply to its own
    // name, as in `<p:a xmlns:p="...">`.
    scope_.open_element(attributes);
    const std::size_t colon = name.find(':');
    const std::string_view local_name =
        colon == std::string_view::npos ? name : name.substr(colon + 1);
    const Namespace name_space = scope_.resolve_prefix(
        colon == std::string_view::npos ? std::string_view() : name.substr(0, colon));
    set_tag(kind, name, local_name, name_space, attributes);
    if (kind == EventKind::StartTag) {
        // The namespace is stored with the name, so the end tag needs no second lookup. An empty
        // element has no end tag to match and is not pushed; the flag below makes next close its
        // scope.
        open_elements_.push_back({name, local_name, name_space});
    } else {
        close_empty_element_ = true;
    }
    return {};
}

Result<void, XmlError> PullTokenizer::read_end_tag() {
    const std::size_t tag_start = pos_;
    const std::size_t name_start = pos_ + 2;
    // Nearly always the end tag of the open element: compare with its name instead of scanning.
    if (!open_elements_.empty()) {
        const std::string_view open_name = open_elements_.back().name;
        const std::size_t name_end = name_start + open_name.size();
        // The bounds test comes first: it guarantees that the byte after the name exists and that
        // the whole name can be compared. Requiring ">" right there keeps "</ab>" from passing as
        // the end of "a".
        if (name_end < document_.size() && document_[name_end] == '>' &&
            document_.compare(name_start, open_name.size(), open_name) == 0) {
            close_open_element(name_end + 1);
            return {};
        }
    }

    // The slower path handles blanks before ">", as in "</a >", and finds the exact error for a
    // tag that is cut off, malformed or does not match.
    if (name_start >= document_.size()) {
        return error_at(tag_start, "unclosed end tag");
    }
    if (!is_name_start(document_[name_start])) {
        return error_at(name_start, "invalid end tag");
    }
    const std::size_t name_end = scan_name(document_, name_start);
    const std::string_view name = document_.substr(name_start, name_end - name_start);
    std::size_t pos = name_end;
    while (pos < document_.size() && is_xml_space(document_[pos])) {
        ++pos;
    }
    if (pos >= document_.size()) {
        return error_at(tag_start, "unclosed end tag " + quoted_tag("</", name));
    }
    if (document_[pos] != '>') {
        return error_at(pos, "invalid character in end tag " + quoted_tag("</", name));
    }
    if (open_elements_.empty()) {
        return error_at(tag_start, "end tag " + quoted_tag("</", name) + " without a start tag");
    }
    // Names are compared as written, prefix included, so two prefixes bound to the same namespace
    // do not match each other.
    if (open_elements_.back().name != name) {
        return error_at(tag_start, "end tag " + quoted_tag("</", name) + " does not match " +
                                       quoted_tag("<", open_elements_.back().name));
    }
    close_open_element(pos + 1);  // the name was followed by blanks
    return {};
}

void PullTokenizer::close_open_element(std::size_t next_pos) {
    // A reference into the stack, so the event must be filled before pop_back. The views copied
    // into the event point into the document, or at a constant for the xml prefix, and stay valid
    // after both the scope and the stack have dropped the element.
    const OpenElement& open = open_elements_.back();
    set_tag(EventKind::EndTag, open.name, open.local_name, open.name_space, {});
    scope_.close_element();
    open_elements_.pop_back();
    pos_ = next_pos;
}

Result<void, XmlError> PullTokenizer::read_bang_markup() {
    const std::size_t start = pos_;
    const std::string_view rest = document_.substr(pos_);
    const auto delimited = [&](EventKind kind, std::size_t open_length, std::string_view close,
                               std::string_view unclosed) -> Result<void, XmlError> {
        // The search starts after the whole opening, so the dashes of "<!-->" cannot serve as its
        // close as well. For "<!--a-->" at offset 0, end is 5, the content is the single byte at
        // 4, and reading goes on at 8.
        const std::size_t end = document_.find(close, start + open_length);
        if (end == std::string_view::npos) {
            return error_at(start, unclosed);
        }
        pos_ = end + close.size();
        set_content(kind, document_.substr(start + open_length, end - start - open_length));
        return {};
    };
    if (rest.starts_with("<!--")) {
        return delimited(EventKind::Comment, 4, "-->", "unclosed comment");
    }
    if (rest.starts_with("<![CDATA[")) {
        return delimited(EventKind::CData, 9, "]]>", "unclosed CDATA section");
    }
    if (rest.starts_with("<!DOCTYPE")) {
        return read_document_type(start);
    }
    return error_at(start, "invalid markup declaration");
}

Result<void, XmlError> PullTokenizer::read_document_type(std::size_t start) {
    // Only its extent is found: quoted strings, comments and the internal subset in brackets may
    // each hold a ">" that does not end the declaration.
    std::size_t pos = start + 9;
    int bracket_depth = 0;
    while (pos < document_.size()) {
        const char c = document_[pos];
        // Quotes are skipped at any bracket depth, so brackets and ">" inside a string are not
        // counted.
        if (c == '"' || c == '\'') {
            const std::size_t close = document_.find(c, pos + 1);
            if (close == std::string_view::npos) {
                break;
            }
            pos = close + 1;
        } else if (c == '<' && document_.substr(pos).starts_with("<!--")) {
            const std::size_t close = document_.find("-->", pos + 4);
            if (close == std::string_view::npos) {
                break;
            }
            pos = close + 3;
        } else if (c == '[') {
            ++bracket_depth;
            ++pos;
        } else if (c == ']') {
            // Held at zero, because a stray "]" would otherwise make the depth negative and the
            // ">" that ends the declaration would no longer be recognised.
            bracket_depth = std::max(0, bracket_depth - 1);
            ++pos;
        } else if (c == '>' && bracket_depth == 0) {
            // Only "<!" is cut from the front, so the content begins with the word DOCTYPE.
            set_content(EventKind::DocumentType, document_.substr(start + 2, pos - start - 2));
            pos_ = pos + 1;
            return {};
        } else {
            ++pos;
        }
    }
    return error_at(start, "unclosed document type declaration");
}

Result<void, XmlError> PullTokenizer::read_processing_instruction() {
    const std::size_t start = pos_;
    // Searching from after "<?" keeps the question mark of "<?>" from counting as part of the
    // close.
    const std::size_t end = document_.find("?>", start + 2);
    if (end == std::string_view::npos) {
        return error_at(start, "unclosed processing instruction");
    }
    pos_ = end + 2;
    const std::string_view content = document_.substr(start + 2, end - start - 2);
    // The whole leading name is compared, so "xml-stylesheet" remains a processing instruction.
    // The match is case-sensitive, and a declaration is accepted at any place in the document.
    const bool declaration = content.substr(0, scan_name(content, 0)) == "xml";
    set_content(declaration ? EventKind::Declaration : EventKind::ProcessingInstruction, content);
    return {};
}

}  // namespace cobblestrand::parser::xml
