// A tmpfs of a few pages and inodes on a fresh temporary folder, so that a full disk or a full
// inode table happens for real. Mounting needs the right to mount (root, as the tests have in
// CI); where it is missing, `mounted()` is false and `failure()` says why.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "test_support/temp_folder.h"

namespace cobblestrand::testing {

class SmallFileSystem {
  public:
    // `options` as tmpfs takes them, e.g. "size=256k,nr_inodes=32".
    explicit SmallFileSystem(const std::string& options);
    // Unmounts, also after a failed test; the temporary folder goes after it.
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& failure() const { return failure_; }
    const std::filesystem::path& path() const { return folder_.path(); }
    std::string file(std::string_view name) const { return folder_.file(name); }

    // Grows the file `name` until no block is free.
    void use_up_blocks(std::string_view name) const;
    // Makes empty files named `prefix` and a number until no inode is free.
    void use_up_inodes(std::string_view prefix) const;

  private:
    TempFolder folder_;
    bool mounted_ = false;
    std::string failure_;
};

}  // namespace cobblestrand::testing
