/*
 * Keeps the declarations of all open elements on one stack, with a count saved per element so that
 * closing it can drop exactly what it added. A map gives the top entry for each prefix, and each
 * entry remembers the one it hides. Opens and closes must pair up, even for tags that declare
 * nothing. Prefixes and names are views into the attribute lists, which must outlive the scope.
 */
#include "parser/xml/namespace_scope.h"

#include "parser/xml/attributes.h"

namespace cobblestrand::parser::xml {

void NamespaceScope::open_element(std::string_view attribute_list) {
    // Saved before the early return below, so that a tag without declarations still has a count
    // for its close_element to pop.
    bindings_before_element_.push_back(bindings_.size());
    // Most tags carry no declaration at all.
    if (attribute_list.find("xmlns") == std::string_view::npos) {
        return;
    }
    AttributeCursor cursor(attribute_list);
    while (const auto attribute = cursor.next()) {
        const std::string_view name = attribute->name;
        if (name == "xmlns") {
            bind({}, attribute->value);
        } else if (name.size() > 6 && name.substr(0, 6) == "xmlns:") {
            bind(name.substr(6), attribute->value);
        }
    }
}

// If prefix p is bound at index 0 and again at index 3, the map moves to 3 and the new entry
// stores shadowed = 0. A prefix repeated within one tag is chained the same way.
void NamespaceScope::bind(std::string_view prefix, std::string_view name) {
    const std::size_t index = bindings_.size();
    const auto [entry, inserted] = innermost_.try_emplace(prefix, index);
    std::size_t shadowed = kNoBinding;
    if (!inserted) {
        shadowed = entry->second;
        entry->second = index;
    }
    bindings_.push_back({prefix, name, shadowed});
}

void NamespaceScope::close_element() {
    if (bindings_before_element_.empty()) {
        return;
    }
    const std::size_t keep = bindings_before_element_.back();
    bindings_before_element_.pop_back();
    // Unwinding from the top restores each hidden index in turn; the map entry goes away only with
    // the outermost binding of its prefix, so the find below succeeds.
    while (bindings_.size() > keep) {
        const Binding& binding = bindings_.back();
        if (binding.shadowed == kNoBinding) {
            innermost_.erase(binding.prefix);
        } else {
            innermost_.find(binding.prefix)->second = binding.shadowed;
        }
        bindings_.pop_back();
    }
}

const NamespaceScope::Binding* NamespaceScope::innermost_binding(std::string_view prefix) const {
    // A document declares a handful of namespaces; looking through those is cheaper than hashing.
    constexpr std::size_t kSearchLimit = 16;
    if (bindings_.size() <= kSearchLimit) {
        // Searching from the back finds the latest binding first, the same one the map would give.
        for (auto binding = bindings_.rbegin(); binding != bindings_.rend(); ++binding) {
            if (binding->prefix == prefix) {
                return &*binding;
            }
        }
        return nullptr;
    }
    const auto entry = innermost_.find(prefix);
    return entry == innermost_.end() ? nullptr : &bindings_[entry->second];
}

Namespace NamespaceScope::resolve(std::string_view qualified_name) const {
    const std::size_t colon = qualified_name.find(':');
    return resolve_prefix(colon == std::string_view::npos ? std::string_view()
                                                          : qualified_name.substr(0, colon));
}

Namespace NamespaceScope::resolve_prefix(std::string_view prefix) const {
    if (const Binding* binding = innermost_binding(prefix)) {
        if (!binding->name.empty()) {
            return Namespace::named(binding->name);
        }
        return prefix.empty() ? Namespace::none() : Namespace::undeclared();
    }
    if (prefix.empty()) {
        return Namespace::none();
    }
    // Reached only when no open element binds "xml" itself.
    if (prefix == "xml") {
        return Namespace::named(kXmlNamespace);
    }
    return Namespace::undeclared();
}

}  // namespace cobblestrand::parser::xml
