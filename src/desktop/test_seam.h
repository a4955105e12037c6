// Only in the build for the end-to-end tests: native dialogs answer from a queue that the test
// fills, drops are started by the test, addresses handed to the opener are recorded instead of
// opened, the map's tiles are served on the program's own scheme (the end-to-end front end asks
// for them there), context menus are recorded instead of shown, and big answers on their way to
// the page are counted and may be held. The test reaches it through the page's bridge with the
// commands "test_seam:...".
#pragma once

#if !COBBLESTRAND_TEST_SEAMS
#error "the test seam belongs to the end-to-end build only"
#endif

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/answer_hand_over.h"
#include "desktop/big_answers.h"
#include "desktop/file_drop.h"
#include "desktop/page_away_view.h"
#include "desktop/scheme_server.h"
#include "shell/dialog_plugin.h"
#include "shell/opener_plugin.h"

namespace cobblestrand::desktop {

class TestSeam final : public shell::DialogBackend,
                       public shell::OpenerBackend,
                       public AnswerHandOver,
                       public PageFiles {
  public:
    TestSeam(shell::DialogBackend& real_dialogs, AnswerHandOver& real_hand_over,
             PageFiles& real_files)
        : real_dialogs_(real_dialogs), real_hand_over_(real_hand_over), real_files_(real_files) {}

    // The next queued answer, else the real dialog.
    void show(const shell::FileDialogRequest& request,
              std::function<void(std::optional<std::vector<std::string>>)> done) override;
    Result<void, std::string> open_url(const std::string& url) override;
    void reveal(const std::vector<std::string>& paths, shell::OpenerBackend::Done done) override;
    // Through the real hand-over, counted; held while the test holds hand-overs.
    void send(BigAnswer answer, AnswerHandOver::Done done) override;
    // A tile under kTilePath, else the real file.
    std::optional<config::ServedFile> file(std::string_view path) override;

    // Answers the page's command when it is one of the seam's ("test_seam:..."): the ones below,
    // and any other with a refusal "not found". False for every other command.
    bool answer_command(std::string_view command, std::string_view arguments_json, FileDrop& drop,
                        BigAnswers& big_answers, commands::ReplyHandle& reply);

    static constexpr std::string_view kTilePath = "/test-seam/tiles/";
    // A PNG for a path under kTilePath of a layer the map knows ("terrain/{s}/{z}/{x}/{y}.png",
    // "street/{z}/{x}/{y}.png"), a tile of that layer's own colour; nothing for any other path.
    std::optional<std::string> tile(std::string_view path);

    void record_context_menu(const std::vector<std::string>& items);
    void record_page_away(const PageAwayText& text);

    // The pause after the page's second quick end in a row: the milliseconds in
    // COBBLESTRAND_TEST_PAGE_RESTART_PAUSE_MS, else the shipped program's.
    static std::chrono::milliseconds restart_pause_base();

  private:
    // test_seam:queue_dialog_answers {answers: [null | [path, ...] | "hold"]}: "hold" keeps the
    //   dialog open until test_seam:release_dialog {answer}.
    // test_seam:dialog_requests -> every dialog asked for so far.
    // test_seam:drop_files {paths} -> the window receives enter, over and drop.
    // test_seam:opened -> the addresses and paths handed to the opener so far.
    // test_seam:tile_requests -> the tile paths asked for so far.
    // test_seam:context_menus -> the context menus the window would have shown, each a list of
    //   its items (see filter_context_menus); none of them is opened.
    // test_seam:page_away_texts -> what the window said each time it was without its page, as
    //   [headline, detail].
    bool handle(std::string_view command, const shell::Json& arguments, FileDrop& drop,
                commands::ReplyHandle& reply);
    // test_seam:answers_by_extension {enabled, columns_from_points}: whether big values may go
    //   through the extension (only while the page's web process has an extension of this build
    //   that takes them), and from how many points answers of point lists come as columns.
    // test_seam:hold_answer_hand_overs: big values, and with them the replies of their calls,
    //   wait in the shell (answered, not yet sent) until test_seam:release_answer_hand_overs.
    // test_seam:answer_hand_overs -> {held, delivered, refused, columns}.
    bool handle_answers(std::string_view command, const shell::Json& arguments,
                        BigAnswers& big_answers, commands::ReplyHandle& reply);

    // What became of the big values sent to the web process extension; shared with the
    // hand-overs still under way.
    struct HandOverCounts {
        int delivered = 0;  // the page's bridge took them
        int refused = 0;    // the extension or the bridge did not take them
        int columns = 0;    // of those delivered, point columns
    };
    struct HeldHandOver {
        BigAnswer answer;
        AnswerHandOver::Done done;
    };

    shell::DialogBackend& real_dialogs_;
    AnswerHandOver& real_hand_over_;
    PageFiles& real_files_;
    std::deque<shell::Json> answers_;
    shell::Json requests_ = shell::Json::array();
    shell::Json opened_ = shell::Json::array();
    shell::Json tile_requests_ = shell::Json::array();
    shell::Json context_menus_ = shell::Json::array();
    shell::Json page_away_texts_ = shell::Json::array();
    std::function<void(std::optional<std::vector<std::string>>)> held_;
    std::shared_ptr<HandOverCounts> hand_over_counts_ = std::make_shared<HandOverCounts>();
    bool hold_hand_overs_ = false;
    std::vector<HeldHandOver> held_hand_overs_;
};

}  // namespace cobblestrand::desktop
