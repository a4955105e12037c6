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

std::string_view local_part(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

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
    const auto line = static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n')) + 1;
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

Result<Event, XmlError> PullTokenizer::next() {
    if (close_empty_element_) {
        scope_.close_element();
        close_empty_element_ = false;
    }
    while (pos_ < document_.size()) {
        if (document_[pos_] == '<') {
            return read_markup();
        }
        const char* start = document_.data() + pos_;
        const void* next_markup = std::memchr(start, '<', document_.size() - pos_);
        const std::size_t end = next_markup == nullptr
                                    ? document_.size()
                                    : static_cast<std::size_t>(static_cast<const char*>(next_markup) -
                                                               document_.data());
        const std::string_view text = trim_xml_space(document_.substr(pos_, end - pos_));
        pos_ = end;
        if (!text.empty()) {
            Event event;
            event.kind = EventKind::Text;
            event.content = text;
            return event;
        }
    }
    return Event{};
}

Result<Event, XmlError> PullTokenizer::read_markup() {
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

Result<Event, XmlError> PullTokenizer::read_start_tag() {
    const std::size_t tag_start = pos_;
    const std::size_t name_end = scan_name(document_, pos_ + 1);
    const std::string_view name = document_.substr(pos_ + 1, name_end - pos_ - 1);
    if (name_end >= document_.size()) {
        return error_at(tag_start, "unclosed tag " + quoted_tag("<", name));
    }
    const char after_name = document_[name_end];
    if (!is_xml_space(after_name) && after_name != '>' && after_name != '/') {
        return error_at(name_end, "invalid character in the name of " + quoted_tag("<", name));
    }

    Event event;
    std::size_t pos = name_end;
    while (event.kind == EventKind::EndOfInput) {
        const AttributeStep step = scan_attribute(document_, pos);
        switch (step.kind) {
            case AttributeStep::Kind::Attribute:
            case AttributeStep::Kind::Malformed:
                break;
            case AttributeStep::Kind::TagEnd:
                event.kind = EventKind::StartTag;
                event.attributes = document_.substr(name_end, pos - 1 - name_end);
                break;
            case AttributeStep::Kind::EmptyElementEnd:
                event.kind = EventKind::EmptyElementTag;
                event.attributes = document_.substr(name_end, pos - 2 - name_end);
                break;
            case AttributeStep::Kind::EndOfText:
                return error_at(tag_start, "unclosed tag " + quoted_tag("<", name));
        }
    }
    pos_ = pos;

    scope_.open_element(event.attributes);
    event.name = name;
    event.local_name = local_part(name);
    event.name_space = scope_.resolve(name);
    if (event.kind == EventKind::StartTag) {
        open_elements_.push_back(name);
    } else {
        close_empty_element_ = true;
    }
    return event;
}

Result<Event, XmlError> PullTokenizer::read_end_tag() {
    const std::size_t tag_start = pos_;
    const std::size_t name_start = pos_ + 2;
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
    if (open_elements_.back() != name) {
        return error_at(tag_start, "end tag " + quoted_tag("</", name) + " does not match " +
                                       quoted_tag("<", open_elements_.back()));
    }
    pos_ = pos + 1;

    Event event;
    event.kind = EventKind::EndTag;
    event.name = name;
    event.local_name = local_part(name);
    event.name_space = scope_.resolve(name);
    scope_.close_element();
    open_elements_.pop_back();
    return event;
}

Result<Event, XmlError> PullTokenizer::read_bang_markup() {
    const std::size_t start = pos_;
    const std::string_view rest = document_.substr(pos_);
    const auto delimited = [&](EventKind kind, std::size_t open_length, std::string_view close,
                               std::string_view unclosed) -> Result<Event, XmlError> {
        const std::size_t end = document_.find(close, start + open_length);
        if (end == std::string_view::npos) {
            return error_at(start, unclosed);
        }
        pos_ = end + close.size();
        Event event;
        event.kind = kind;
        event.content = document_.substr(start + open_length, end - start - open_length);
        return event;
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

Result<Event, XmlError> PullTokenizer::read_document_type(std::size_t start) {
    // Only its extent is found: quoted strings, comments and the internal subset in brackets may
    // each hold a ">" that does not end the declaration.
    std::size_t pos = start + 9;
    int bracket_depth = 0;
    while (pos < document_.size()) {
        const char c = document_[pos];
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
            bracket_depth = std::max(0, bracket_depth - 1);
            ++pos;
        } else if (c == '>' && bracket_depth == 0) {
            Event event;
            event.kind = EventKind::DocumentType;
            event.content = document_.substr(start + 2, pos - start - 2);
            pos_ = pos + 1;
            return event;
        } else {
            ++pos;
        }
    }
    return error_at(start, "unclosed document type declaration");
}

Result<Event, XmlError> PullTokenizer::read_processing_instruction() {
    const std::size_t start = pos_;
    const std::size_t end = document_.find("?>", start + 2);
    if (end == std::string_view::npos) {
        return error_at(start, "unclosed processing instruction");
    }
    pos_ = end + 2;
    Event event;
    event.content = document_.substr(start + 2, end - start - 2);
    const std::size_t target_end = scan_name(event.content, 0);
    event.kind = event.content.substr(0, target_end) == "xml" ? EventKind::Declaration
                                                              : EventKind::ProcessingInstruction;
    return event;
}

}  // namespace cobblestrand::parser::xml
