// The attribute list of a start tag, read leniently: a malformed attribute is skipped, not an
// error. Values stay raw: references in them are not decoded.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace cobblestrand::parser::xml {

struct Attribute {
    std::string_view name;   // full name, prefix included
    std::string_view value;  // between the quotes, as written
};

// One step through the text after an element name.
struct AttributeStep {
    enum class Kind {
        Attribute,        // a well-formed name="value" or name='value'
        Malformed,        // something that is not one, skipped
        TagEnd,           // ">"
        EmptyElementEnd,  // "/>"
        EndOfText,        // the text ran out, maybe inside a quoted value
    };
    Kind kind = Kind::EndOfText;
    Attribute attribute;  // for Kind::Attribute
};

// Reads the next step at `pos` in `text` and moves `pos` past it; every step but EndOfText
// consumes at least one byte.
AttributeStep scan_attribute(std::string_view text, std::size_t& pos);

// Iterates over the well-formed attributes of an attribute list (the text between an element name
// and the end of its tag, as the tokenizer hands it out).
class AttributeCursor {
  public:
    explicit AttributeCursor(std::string_view list) : list_(list) {}

    std::optional<Attribute> next();

  private:
    std::string_view list_;
    std::size_t pos_ = 0;
};

// The value of the first well-formed attribute whose full name is exactly `name`.
std::optional<std::string_view> find_attribute(std::string_view list, std::string_view name);

}  // namespace cobblestrand::parser::xml
