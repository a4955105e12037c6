// Only in the build for the end-to-end tests: native dialogs answer from a queue that the test
// fills, drops are started by the test, addresses handed to the opener are recorded instead of
// opened, the map's tiles are served on the program's own scheme (the end-to-end front end asks
// for them there), and context menus are recorded instead of shown. The test reaches it through
// the page's bridge with the commands "test_seam:...".
#pragma once

#if !COBBLESTRAND_TEST_SEAMS
#error "the test seam belongs to the end-to-end build only"
#endif

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "desktop/file_drop.h"
#include "shell/dialog_plugin.h"
#include "shell/opener_plugin.h"

namespace cobblestrand::desktop {

class TestSeam final : public shell::DialogBackend, public shell::OpenerBackend {
  public:
    explicit TestSeam(shell::DialogBackend& real_dialogs) : real_dialogs_(real_dialogs) {}

    // The next queued answer, else the real dialog.
    void show(const shell::FileDialogRequest& request,
              std::function<void(std::optional<std::vector<std::string>>)> done) override;
    Result<void, std::string> open_url(const std::string& url) override;
    void reveal(const std::vector<std::string>& paths, Done done) override;

    // test_seam:queue_dialog_answers {answers: [null | [path, ...] | "hold"]}: "hold" keeps the
    //   dialog open until test_seam:release_dialog {answer}.
    // test_seam:dialog_requests -> every dialog asked for so far.
    // test_seam:drop_files {paths} -> the window receives enter, over and drop.
    // test_seam:opened -> the addresses and paths handed to the opener so far.
    // test_seam:tile_requests -> the tile paths asked for so far.
    // test_seam:context_menus -> the context menus the window would have shown, each a list of
    //   its items (see filter_context_menus); none of them is opened.
    // (The commands about big answers, test_seam:...answer..., are the shell's own.)
    bool handle(std::string_view command, const shell::Json& arguments, FileDrop& drop,
                commands::ReplyHandle& reply);

    static constexpr std::string_view kTilePath = "/test-seam/tiles/";
    // A PNG for a path under kTilePath of a layer the map knows ("terrain/{s}/{z}/{x}/{y}.png",
    // "street/{z}/{x}/{y}.png"), a tile of that layer's own colour; nothing for any other path.
    std::optional<std::string> tile(std::string_view path);

    void record_context_menu(const std::vector<std::string>& items);

  private:
    shell::DialogBackend& real_dialogs_;
    std::deque<shell::Json> answers_;
    shell::Json requests_ = shell::Json::array();
    shell::Json opened_ = shell::Json::array();
    shell::Json tile_requests_ = shell::Json::array();
    shell::Json context_menus_ = shell::Json::array();
    std::function<void(std::optional<std::vector<std::string>>)> held_;
};

}  // namespace cobblestrand::desktop
