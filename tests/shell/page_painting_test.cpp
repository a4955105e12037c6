/*
 * Tests the choice between painting pages on the processor's cores and on a graphics processor,
 * which depends on the device files in a folder and on two environment variables. The fixture
 * gives each test an empty folder and both variables unset, and puts the user's values back
 * afterwards. Tests then add device files or set variables, call the choice and read the
 * environment, where its result is left.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "shell/page_painting.h"

namespace cobblestrand::shell {
namespace {

class PagePainting : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        folder_ = std::filesystem::temp_directory_path() /
                  ("cobblestrand-dri-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        for (const char* name : kVariables) {
            // The value is copied before the variable is unset, since the pointer from getenv need
            // not stay valid after that.
            if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
            ::unsetenv(name);
        }
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        // Unsets both first: a variable that was not set before the test has no saved value and
        // must not keep the one the test gave it.
        for (const char* name : kVariables)
            ::unsetenv(name);
        for (const auto& [name, value] : saved_)
            ::setenv(name.c_str(), value.c_str(), 1);
    }
    static std::string variable() { return kCpuPaintingVariable; }
    static const char* threads() { return std::getenv(kSoftwareGlThreadsVariable); }
    // An empty ordinary file is enough, so these tests depend on the names in the folder, not on
    // real devices.
    void add_device(const std::string& name) { std::ofstream(folder_ / name) << ""; }

    // choose_page_painting can set both of these. A further variable it sets would belong here
    // too, or it would carry over into the next test.
    static constexpr const char* kVariables[] = {kCpuPaintingVariable, kSoftwareGlThreadsVariable};
    std::filesystem::path folder_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(PagePainting, OnlyARenderNodeCountsAsAGraphicsProcessor) {
    EXPECT_FALSE(has_render_node(folder_ / "missing"));
    EXPECT_FALSE(has_render_node(folder_));
    add_device("card0");  // a display controller alone draws nothing for the engine
    EXPECT_FALSE(has_render_node(folder_));
    add_device("renderD128");
    EXPECT_TRUE(has_render_node(folder_));
}

TEST_F(PagePainting, PaintsOnTheCoresOnlyWithoutARenderNodeAndWithoutTheUsersOwnChoice) {
    EXPECT_TRUE(should_paint_on_cpu(folder_, nullptr));
    // There is no render node at this point, so it is the user's "0" alone that turns the answer
    // round; nullptr stands for a variable that is not set.
    EXPECT_FALSE(should_paint_on_cpu(folder_, "0"));
    add_device("renderD128");
    EXPECT_FALSE(should_paint_on_cpu(folder_, nullptr));
}

TEST_F(PagePainting, SetsTheEngineVariableWhereThereIsNoRenderNode) {
    choose_page_painting(folder_);
    ASSERT_NE(std::getenv(variable().c_str()), nullptr);
    EXPECT_STREQ(std::getenv(variable().c_str()), "1");
    EXPECT_TRUE(page_painted_on_cpu());
    ASSERT_NE(threads(), nullptr);
    EXPECT_STREQ(threads(), kSoftwareGlThreads);
}

TEST_F(PagePainting, KeepsTheUsersNumberOfSoftwareGlThreads) {
    ::setenv(kSoftwareGlThreadsVariable, "6", 1);
    choose_page_painting(folder_);
    EXPECT_TRUE(page_painted_on_cpu());
    // The thread count is filled in only where the user has none, even though painting on the
    // cores is chosen.
    EXPECT_STREQ(threads(), "6");
}

TEST_F(PagePainting, LeavesTheVariableAsTheUserSetItOrUnsetWithARenderNode) {
    ::setenv(variable().c_str(), "0", 1);
    choose_page_painting(folder_);
    EXPECT_STREQ(std::getenv(variable().c_str()), "0");
    EXPECT_FALSE(page_painted_on_cpu());
    // The thread count belongs to painting on the cores, so it stays unset when the user has
    // declined that.
    EXPECT_EQ(threads(), nullptr);
    ::unsetenv(variable().c_str());
    add_device("renderD128");
    choose_page_painting(folder_);
    EXPECT_EQ(std::getenv(variable().c_str()), nullptr);
    EXPECT_FALSE(page_painted_on_cpu());
    EXPECT_EQ(threads(), nullptr);
}

}  // namespace
}  // namespace cobblestrand::shell
