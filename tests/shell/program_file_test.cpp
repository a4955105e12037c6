#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "shell/program_file.h"
#include "test_support/temp_folder.h"
#include "test_support/unprivileged.h"

namespace cobblestrand::shell {
namespace {

std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ProgramFile, IsReplacedWholeWithItsPermissionsWhileTheOldOneStaysReadable) {
    testing::TempFolder folder;
    const auto program = folder.write("bin/cobblestrand", "old program");
    std::filesystem::permissions(program, std::filesystem::perms(0750));
    // The running program holds its file open.
    const int running = ::open(program.c_str(), O_RDONLY);
    ASSERT_GE(running, 0);

    const auto replaced = replace_program_file(program, "new program, longer");
    ASSERT_TRUE(replaced.ok()) << replaced.error();

    EXPECT_EQ(folder.read("bin/cobblestrand"), "new program, longer");
    struct stat status {};
    ASSERT_EQ(::stat(program.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0750u);
    EXPECT_EQ(names_in(program.parent_path()), std::vector<std::string>{"cobblestrand"});
    char old[32] = {};
    EXPECT_EQ(::pread(running, old, sizeof old, 0), 11);
    EXPECT_STREQ(old, "old program");
    ::close(running);
}

TEST(ProgramFile, FailsInPlainTextAndLeavesTheProgramAsItWas) {
    testing::TempFolder folder;
    const auto missing = replace_program_file(folder / "nowhere/cobblestrand", "new");
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().starts_with("Could not install the update: ")) << missing.error();
    EXPECT_FALSE(std::filesystem::exists(folder / "nowhere"));
    EXPECT_FALSE(replace_program_file({}, "new").ok());

    // A folder the user may not write to: the program stays, and nothing is left beside it.
    const auto program = folder.write("locked/cobblestrand", "old program");
    testing::give_to_unprivileged_user(folder.path().string());
    std::filesystem::permissions(program.parent_path(), std::filesystem::perms(0555));
    EXPECT_TRUE(testing::passes_unprivileged([&] {
        const auto refused = replace_program_file(program, "new program");
        return !refused.ok() &&
               refused.error() == "Could not install the update: cannot write beside " +
                                      program.string() + ": Permission denied";
    }));
    EXPECT_EQ(folder.read("locked/cobblestrand"), "old program");
    EXPECT_EQ(names_in(program.parent_path()), std::vector<std::string>{"cobblestrand"});
    std::filesystem::permissions(program.parent_path(), std::filesystem::perms(0755));
}

}  // namespace
}  // namespace cobblestrand::shell
