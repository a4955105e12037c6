#include "parser/xml/namespace_scope.h"

#include "parser/xml/attributes.h"

namespace cobblestrand::parser::xml {

void NamespaceScope::open_element(std::string_view attribute_list) {
    bindings_before_element_.push_back(bindings_.size());
    // Most tags carry no declaration at all.
    if (attribute_list.find("xmlns") == std::string_view::npos) {
        return;
    }
    AttributeCursor cursor(attribute_list);
    while (const auto attribute = cursor.next()) {
        const std::string_view name = attribute->name;
        if (name == "xmlns") {
            bindings_.push_back({{}, attribute->value});
        } else if (name.size() > 6 && name.substr(0, 6) == "xmlns:") {
            bindings_.push_back({name.substr(6), attribute->value});
        }
    }
}

void NamespaceScope::close_element() {
    if (bindings_before_element_.empty()) {
        return;
    }
    bindings_.resize(bindings_before_element_.back());
    bindings_before_element_.pop_back();
}

Namespace NamespaceScope::resolve(std::string_view qualified_name) const {
    const std::size_t colon = qualified_name.find(':');
    return resolve_prefix(colon == std::string_view::npos ? std::string_view()
                                                          : qualified_name.substr(0, colon));
}

Namespace NamespaceScope::resolve_prefix(std::string_view prefix) const {
    for (auto binding = bindings_.rbegin(); binding != bindings_.rend(); ++binding) {
        if (binding->prefix != prefix) {
            continue;
        }
        if (!binding->name.empty()) {
            return Namespace::named(binding->name);
        }
        return prefix.empty() ? Namespace::none() : Namespace::undeclared();
    }
    if (prefix.empty()) {
        return Namespace::none();
    }
    if (prefix == "xml") {
        return Namespace::named(kXmlNamespace);
    }
    return Namespace::undeclared();
}

}  // namespace cobblestrand::parser::xml
