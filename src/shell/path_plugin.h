// The "path" plug-in's `resolve_directory`: the folders the page asks for by the shell's base
// directory codes, 6 for the user's Documents folder and 11 for the program's resource folder.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "error/result.h"
#include "shell/plugin.h"

namespace cobblestrand::shell {

inline constexpr int kDocumentDirectory = 6;
inline constexpr int kResourceDirectory = 11;

struct BaseDirectories {
    std::function<Result<std::filesystem::path, std::string>()> documents;
    std::function<Result<std::filesystem::path, std::string>()> resources;
};

class PathPlugin final : public Plugin {
  public:
    explicit PathPlugin(BaseDirectories directories) : directories_(std::move(directories)) {}

    std::string_view key() const override { return "path"; }
    // resolve_directory {directory: code, path?: relative path} -> the folder, or the path in it
    bool handle(std::string_view command, const Json& arguments,
                commands::ReplyHandle& reply) override;

  private:
    BaseDirectories directories_;
};

}  // namespace cobblestrand::shell
