// The operating system's text for an error number, in English whatever locale GTK has switched
// the process to: "No such file or directory (os error 2)".
#pragma once

#include <string>

namespace cobblestrand::storage {

std::string system_error_text(int error_number);

}  // namespace cobblestrand::storage
