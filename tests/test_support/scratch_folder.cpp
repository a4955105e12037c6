/*
 * Gives a test its own folder under the system's temporary folder: the constructor makes it, write
 * and read resolve names against it, and the destructor deletes the whole tree.
 */
#include "test_support/scratch_folder.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace cobblestrand::testing {

ScratchFolder::ScratchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "cobblestrand-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        std::abort();
    }
    path_ = name.data();
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path ScratchFolder::write(std::string_view name, std::string_view content) const {
    const std::filesystem::path file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file;
}

std::string ScratchFolder::read(std::string_view name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream content;
    // Inserting from a missing or empty file only sets failbit on content, so the result is "".
    content << in.rdbuf();
    return content.str();
}

}  // namespace cobblestrand::testing
