/*
 * Checks that a program file is replaced in one step by new content. The new file is written
 * beside the old one with the same permissions, handed to a check, and takes the program's name
 * only if the check passes. The tests look on from inside that check, through a descriptor opened
 * beforehand, and at the folder afterwards. After a failure the old content must still be there,
 * with no other file beside it.
 */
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

// Directory iteration has no fixed order, hence the sorting. Names that begin with a dot are
// listed too, so a leftover update file would show up in the comparison.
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
    // A mode that differs from the common 0755 and 0644, so finding it on the new file shows that
    // it was carried over and not left to a default.
    std::filesystem::permissions(program, std::filesystem::perms(0750));
    // The running program holds its file open.
    const int running = ::open(program.c_str(), O_RDONLY);
    ASSERT_GE(running, 0);

    // The check sees the new file beside the program, whole and with its permissions, while the
    // program file is still the old one.
    std::filesystem::path checked;
    const auto replaced = replace_program_file(
        program, "new program, longer", [&](const std::filesystem::path& file) {
            // Remembered so that the test can tell afterwards that the check ran. Otherwise a
            // replacement that skipped it would skip these expectations unnoticed.
            checked = file;
            EXPECT_EQ(file.parent_path(), program.parent_path());
            EXPECT_TRUE(file.filename().string().starts_with(".cobblestrand.update-")) << file;
            EXPECT_EQ(folder.read(file.lexically_relative(folder.path()).string()),
                      "new program, longer");
            struct stat status {};
            EXPECT_EQ(::stat(file.c_str(), &status), 0);
            // The mask drops the file type bits from the mode and keeps the permissions with the
            // set-id and sticky bits.
            EXPECT_EQ(status.st_mode & 07777, 0750u);
            EXPECT_EQ(folder.read("bin/cobblestrand"), "old program");
            return Result<void, std::string>();
        });
    ASSERT_TRUE(replaced.ok()) << replaced.error();
    EXPECT_FALSE(checked.empty());

    EXPECT_EQ(folder.read("bin/cobblestrand"), "new program, longer");
    struct stat status {};
    ASSERT_EQ(::stat(program.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0750u);
    EXPECT_EQ(names_in(program.parent_path()), std::vector<std::string>{"cobblestrand"});
    char old[32] = {};
    // The descriptor still refers to the old file although the name now leads to the new one, so
    // it yields the 11 bytes of \"old program\". Writing over the file in place would show the new
    // bytes here. The zeroed buffer ends the string.
    EXPECT_EQ(::pread(running, old, sizeof old, 0), 11);
    EXPECT_STREQ(old, "old program");
    ::close(running);
}

Result<void, std::string> passes(const std::filesystem::path&) { return {}; }

TEST(ProgramFile, FailsInPlainTextAndLeavesTheProgramAsItWas) {
    testing::TempFolder folder;
    // A missing parent folder is an error and must not be created on the way.
    const auto missing = replace_program_file(folder / "nowhere/cobblestrand", "new", passes);
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().starts_with("Could not install the update: ")) << missing.error();
    EXPECT_FALSE(std::filesystem::exists(folder / "nowhere"));
    EXPECT_FALSE(replace_program_file({}, "new", passes).ok());

    // A new file that fails its check is removed, and its failure is the answer.
    const auto checked = folder.write("checked/cobblestrand", "old program");
    const auto refused = replace_program_file(checked, "new program", [](const auto&) {
        return Result<void, std::string>(fail(std::string("The update does not start")));
    });
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "The update does not start");
    EXPECT_EQ(folder.read("checked/cobblestrand"), "old program");
    EXPECT_EQ(names_in(checked.parent_path()), std::vector<std::string>{"cobblestrand"});
    // An exception thrown by the check reaches the caller as it is, but the new file must be gone
    // by then, just as after an ordinary refusal.
    EXPECT_THROW((void)replace_program_file(
                     checked, "new program",
                     [](const auto&) -> Result<void, std::string> { throw std::bad_alloc(); }),
                 std::bad_alloc);
    EXPECT_EQ(folder.read("checked/cobblestrand"), "old program");
    EXPECT_EQ(names_in(checked.parent_path()), std::vector<std::string>{"cobblestrand"});

    // A folder the user may not write to: the program stays, and nothing is left beside it.
    const auto program = folder.write("locked/cobblestrand", "old program");
    testing::give_to_unprivileged_user(folder.path().string());
    // Leaves reading and searching allowed but takes away writing. Root is not bound by these
    // bits, so the attempt below is made without privileges.
    std::filesystem::permissions(program.parent_path(), std::filesystem::perms(0555));
    EXPECT_TRUE(testing::passes_unprivileged([&] {
        const auto refused = replace_program_file(program, "new program", passes);
        return !refused.ok() &&
               refused.error() == "Could not install the update: cannot write beside " +
                                      program.string() + ": Permission denied";
    }));
    EXPECT_EQ(folder.read("locked/cobblestrand"), "old program");
    EXPECT_EQ(names_in(program.parent_path()), std::vector<std::string>{"cobblestrand"});
    // Gives the write bit back so that the file inside can be deleted again.
    std::filesystem::permissions(program.parent_path(), std::filesystem::perms(0755));
}

}  // namespace
}  // namespace cobblestrand::shell
