#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/page_painting.h"

namespace cobblestrand::shell {
namespace {

class PagePainting : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("cobblestrand-dri-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        if (const char* value = std::getenv(variable().c_str())) saved_ = value;
        ::unsetenv(variable().c_str());
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        if (saved_.empty())
            ::unsetenv(variable().c_str());
        else
            ::setenv(variable().c_str(), saved_.c_str(), 1);
    }
    static std::string variable() { return kCpuPaintingVariable; }
    void add_device(const std::string& name) { std::ofstream(folder_ / name) << ""; }

    std::filesystem::path folder_;
    std::string saved_;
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
    EXPECT_FALSE(should_paint_on_cpu(folder_, "0"));
    add_device("renderD128");
    EXPECT_FALSE(should_paint_on_cpu(folder_, nullptr));
}

TEST_F(PagePainting, SetsTheEngineVariableWhereThereIsNoRenderNode) {
    choose_page_painting(folder_);
    ASSERT_NE(std::getenv(variable().c_str()), nullptr);
    EXPECT_STREQ(std::getenv(variable().c_str()), "1");
    EXPECT_TRUE(page_painted_on_cpu());
}

TEST_F(PagePainting, LeavesTheVariableAsTheUserSetItOrUnsetWithARenderNode) {
    ::setenv(variable().c_str(), "0", 1);
    choose_page_painting(folder_);
    EXPECT_STREQ(std::getenv(variable().c_str()), "0");
    EXPECT_FALSE(page_painted_on_cpu());
    ::unsetenv(variable().c_str());
    add_device("renderD128");
    choose_page_painting(folder_);
    EXPECT_EQ(std::getenv(variable().c_str()), nullptr);
    EXPECT_FALSE(page_painted_on_cpu());
}

}  // namespace
}  // namespace cobblestrand::shell
