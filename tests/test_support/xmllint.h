// The system's xmllint (Debian's libxml2-utils) on a document, without network access.
#pragma once

#include <string>
#include <string_view>

namespace cobblestrand::testing {

// What xmllint says of `document` when run with --noout --nonet and `options`: nothing when it
// accepts the document, else its exit status and its messages.
std::string xmllint_complaints(std::string_view document, std::string_view options = "");

}  // namespace cobblestrand::testing
