// The namespace declarations in force at one point of a document, and the resolution of element
// names against them.
#pragma once

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cobblestrand::parser::xml {

// The namespace that an element name resolves to.
struct Namespace {
    enum class Kind {
        None,        // no namespace
        Named,       // the namespace `name`
        Undeclared,  // the name's prefix is not declared
    };
    Kind kind = Kind::None;
    std::string_view name;  // empty unless Kind::Named

    static Namespace none() { return {}; }
    static Namespace named(std::string_view name) { return {Kind::Named, name}; }
    static Namespace undeclared() { return {Kind::Undeclared, {}}; }

    // Names are compared byte for byte; names from one declaration are the same bytes.
    bool operator==(const Namespace& other) const {
        return kind == other.kind &&
               ((name.data() == other.name.data() && name.size() == other.name.size()) ||
                name == other.name);
    }
};

inline constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

class NamespaceScope {
  public:
    // Reads the declarations (xmlns="..." and xmlns:prefix="...") of a start tag's attribute list
    // and puts them in force until the matching `close_element`.
    void open_element(std::string_view attribute_list);
    void close_element();

    // An unprefixed name takes the default namespace; "xml" is always bound.
    Namespace resolve(std::string_view qualified_name) const;
    // The same for a name's prefix (empty for an unprefixed name).
    Namespace resolve_prefix(std::string_view prefix) const;

  private:
    static constexpr std::size_t kNoBinding = static_cast<std::size_t>(-1);
    struct Binding {
        std::string_view prefix;  // empty for the default namespace
        std::string_view name;    // empty: no namespace (undeclares the prefix)
        std::size_t shadowed;     // the binding of the same prefix that this one hides
    };
    void bind(std::string_view prefix, std::string_view name);
    const Binding* innermost_binding(std::string_view prefix) const;

    std::vector<Binding> bindings_;
    std::vector<std::size_t> bindings_before_element_;
    // The innermost binding of each prefix in scope. A search through all bindings for every
    // element name would make a document that nests thousands of declarations take hours.
    std::unordered_map<std::string_view, std::size_t> innermost_;
};

}  // namespace cobblestrand::parser::xml
