// A fresh folder under the system's temporary folder, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace cobblestrand::testing {

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
    std::string file(std::string_view name) const { return (path_ / name).string(); }

    // Writes `content` to the named file (creating its folders) and answers its path.
    std::filesystem::path write(std::string_view name, std::string_view content) const;
    // The file's content, or nothing ("") when it does not exist.
    std::string read(std::string_view name) const;

  private:
    std::filesystem::path path_;
};

}  // namespace cobblestrand::testing
