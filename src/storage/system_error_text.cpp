/*
 * Looks the error number up in a C locale created once and kept, then appends the number itself.
 */
#include "storage/system_error_text.h"

#include <locale.h>
#include <string.h>

#include <cstdint>

#include "support/number_text.h"

namespace cobblestrand::storage {

std::string system_error_text(int error_number) {
    // strerror_l with the C locale is thread-safe and never translated.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // newlocale answers null on failure; the fixed phrase then stands in, and the appended number
    // still tells errors apart.
    std::string text = c_locale != static_cast<locale_t>(nullptr)
                           ? strerror_l(error_number, c_locale)
                           : "Unknown error";
    text.append(" (os error ");
    support::append_integer(text, static_cast<std::int64_t>(error_number));
    text.append(")");
    return text;
}

}  // namespace cobblestrand::storage
