#include "support/temporary_name.h"

#include "support/utf8.h"

namespace cobblestrand::support {

std::string temporary_name_beside(std::string_view name, std::string_view unique,
                                  std::size_t name_limit) {
    constexpr std::string_view kSuffix = ".tmp";
    const std::size_t fixed = 2 + unique.size() + kSuffix.size();
    const std::size_t room = name_limit > fixed ? name_limit - fixed : 0;
    std::size_t kept = 0;
    while (kept < name.size()) {
        // A byte that starts no character is taken on its own: file names may hold any bytes.
        std::size_t length = utf8_sequence_length(name, kept);
        if (length == 0) {
            length = 1;
        }
        if (kept + length > room) {
            break;
        }
        kept += length;
    }
    std::string temporary;
    temporary.reserve(fixed + kept);
    temporary += '.';
    temporary.append(name.substr(0, kept));
    temporary += '.';
    temporary.append(unique);
    temporary.append(kSuffix);
    return temporary;
}

}  // namespace cobblestrand::support
