// Big answers on their way to the page. While the web process extension of the page's process
// takes them, a big value (point columns, or kBigAnswerBytes of JSON text or more) goes to the
// page's bridge outside the script reply (answer_hand_over.h), under the id that the page's call
// named; the script reply follows once the bridge has it and says only which kind of value waits.
// Without such an extension, or when it did not take the value, the value goes in the reply.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command_handler.h"
#include "desktop/answer_hand_over.h"
#include "shell/page_session.h"

namespace cobblestrand::desktop {

// Smaller values arrive as fast in the reply itself.
inline constexpr std::size_t kBigAnswerBytes = 128 * 1024;
// Answers of point lists with this many points or more come as point columns (about the size of
// kBigAnswerBytes as JSON text).
inline constexpr std::size_t kPointColumnsFromPoints = 1024;

class BigAnswers {
  public:
    // Main thread, as every member. `commands`, when there is one, is told whether answers of
    // point lists may come as columns.
    BigAnswers(shell::PageSession& session, commands::CommandHandler* commands,
               AnswerHandOver& hand_over);
    BigAnswers(const BigAnswers&) = delete;
    BigAnswers& operator=(const BigAnswers&) = delete;

    // Whether the extension in the web process of the page takes big values: only once it has
    // said so, as an extension of the program's own build does (web_process_extension.h), and no
    // longer once that process has ended. At first it does not.
    void extension_ready(bool ready);
    // Whether big values may go through the extension while it takes them (they may, unless the
    // test seam says otherwise), and from how many points answers of point lists come as columns
    // then (unchanged when not given).
    void allow_extension(bool allowed, std::optional<std::size_t> columns_from_points = {});

    // The text of the script reply that answers with `reply`, handed to `deliver` on the main
    // thread: its encoding, or for a big value while the extension is used, once the page's bridge
    // has the value under `answer_id`, "b" (JSON text) or "c" (point columns). A page that has
    // changed meanwhile gets nothing. Without an id a big value goes in the reply too.
    using Deliver = std::function<void(const std::string& reply_text)>;
    void answer(commands::Reply reply, std::string_view answer_id, Deliver deliver);

  private:
    // Tells the commands whether answers of point lists may come as columns now.
    void update_columns();

    shell::PageSession& session_;
    commands::CommandHandler* commands_;
    AnswerHandOver& hand_over_;
    bool extension_ready_ = false;
    bool extension_allowed_ = true;
    std::size_t columns_from_points_ = kPointColumnsFromPoints;
    // Hand-overs that end after this object are dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace cobblestrand::desktop
