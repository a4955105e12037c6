// A small non-validating XML pull reader over bytes held in memory. It hands out one event per
// call as views into the input (nothing is copied), keeps its own stack instead of recursing,
// resolves element namespaces, and matches end tags. It reads no document type declaration,
// expands no entity and fetches nothing: text is handed out raw, for `decode_text`.
//
// Lenient where a reader of track files has to be: attributes are not checked (a malformed one is
// skipped by AttributeCursor), an undeclared prefix is a verdict rather than an error, elements
// may still be open at the end of the input, and more than one top-level element may follow
// another.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "error/result.h"
#include "parser/xml/namespace_scope.h"

namespace cobblestrand::parser::xml {

enum class EventKind {
    StartTag,
    EndTag,
    EmptyElementTag,  // <name/>: the caller handles it as a start tag directly followed by its end
    Text,
    CData,
    Comment,
    Declaration,  // <?xml ...?>
    ProcessingInstruction,
    DocumentType,
    EndOfInput,
};

struct Event {
    EventKind kind = EventKind::EndOfInput;
    // Tags: the name as written, the part after its first colon (or the whole name), and the
    // namespace it resolves to.
    std::string_view name;
    std::string_view local_name;
    Namespace name_space;
    // Start and empty-element tags: the attribute list, for AttributeCursor.
    std::string_view attributes;
    // Text: the raw text without space, tab, CR and LF at either end (never empty). CData: the
    // section's literal content. Comment, Declaration, ProcessingInstruction, DocumentType: what
    // lies between the delimiters.
    std::string_view content;
};

struct XmlError {
    std::string description;  // ends with the line and column where reading stopped
    std::size_t offset = 0;   // byte offset into the document
};

// "line L, column C" of a byte offset, both counted from 1 (columns in bytes).
std::string describe_position(std::string_view document, std::size_t offset);

class PullTokenizer {
  public:
    // A UTF-8 byte-order mark at the very start is skipped; the bytes are read as UTF-8 whatever
    // an XML declaration says.
    explicit PullTokenizer(std::string_view document);

    // Moves to the next event, or fails with the error that ends reading. After EndOfInput,
    // every call gives EndOfInput again.
    Result<void, XmlError> next();
    // The current event; only the fields of its kind are meaningful. Valid until `next`.
    const Event& event() const { return event_; }

    std::string_view document() const { return document_; }
    // Bytes read so far.
    std::size_t offset() const { return pos_; }

  private:
    Result<void, XmlError> read_markup();
    Result<void, XmlError> read_start_tag();
    Result<void, XmlError> read_end_tag();
    // The end tag of the innermost open element; reading goes on at `next_pos`.
    void close_open_element(std::size_t next_pos);
    Result<void, XmlError> read_bang_markup();
    Result<void, XmlError> read_processing_instruction();
    Result<void, XmlError> read_document_type(std::size_t start);
    void set_content(EventKind kind, std::string_view content);
    void set_tag(EventKind kind, std::string_view name, std::string_view local_name,
                 const Namespace& name_space, std::string_view attributes);
    Failure<XmlError> error_at(std::size_t offset, std::string_view what) const;

    // What an end tag reports is known from its start tag.
    struct OpenElement {
        std::string_view name;
        std::string_view local_name;
        Namespace name_space;
    };

    std::string_view document_;
    std::size_t pos_ = 0;
    std::vector<OpenElement> open_elements_;
    Event event_;
    NamespaceScope scope_;
    // An empty-element tag's declarations stay in force until the caller asks for the next event.
    bool close_empty_element_ = false;
};

}  // namespace cobblestrand::parser::xml
