/*
 * Stores the document in a temporary file, runs the checker on it through a shell and collects
 * what it prints; the folder outlives the run and goes on return.
 */
#include "test_support/xmllint.h"

#include <cstdio>

#include "test_support/temp_folder.h"

namespace cobblestrand::testing {

std::string xmllint_complaints(std::string_view document, std::string_view options) {
    const TempFolder folder;
    const std::string path = folder.write("document.xml", document).string();
    const std::string command =
        "xmllint --noout --nonet " + std::string(options) + " '" + path + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return "xmllint did not start";
    }
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    // pclose gives the raw wait status, so exit code 1 shows as 256 on Linux.
    const int status = ::pclose(pipe);
    return status == 0 ? std::string() : "status " + std::to_string(status) + ": " + output;
}

}  // namespace cobblestrand::testing
