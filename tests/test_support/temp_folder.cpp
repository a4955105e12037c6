/*
 * Ties a uniquely named folder's life to an object, with write and read working on names inside
 * it; copying is deleted, so one object alone removes the tree.
 */
#include "test_support/temp_folder.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace cobblestrand::testing {

TempFolder::TempFolder() {
    const std::string pattern =
        (std::filesystem::temp_directory_path() / "cobblestrand-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        std::abort();
    }
    path_ = name.data();
}

TempFolder::~TempFolder() {
    // The error code keeps a file system failure from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::write(std::string_view name, std::string_view content) const {
    const std::filesystem::path target = path_ / name;
    // ofstream makes no folders: for "a/b.txt", "a" has to exist first.
    std::filesystem::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
    return target;
}

std::string TempFolder::read(std::string_view name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    // A stream that did not open yields the end iterator at once, hence "".
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace cobblestrand::testing
