// Big answers on their way to the page. While the web process extension is there, a big value
// (point columns, or kParkedAnswerBytes of JSON text or more) is parked and the script reply
// names its id; the page then takes it by that id and it is handed over outside the reply
// (answer_hand_over.h). Without the extension every answer goes in the reply.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command_handler.h"
#include "desktop/answer_hand_over.h"
#include "shell/page_session.h"
#include "shell/parked_answers.h"

namespace cobblestrand::desktop {

class BigAnswers {
  public:
    // Main thread, as every member. `commands`, when there is one, is told whether answers of
    // point lists may come as columns.
    BigAnswers(shell::PageSession& session, commands::CommandHandler* commands,
               AnswerHandOver& hand_over);
    BigAnswers(const BigAnswers&) = delete;
    BigAnswers& operator=(const BigAnswers&) = delete;

    // Whether big values go through the extension (at first they do not), and from how many
    // points answers of point lists come as columns then (unchanged when not given).
    void use_extension(bool enabled, std::optional<std::size_t> columns_from_points = {});

    // The text of the script reply that answers with `reply`: its encoding, or for a big value
    // while the extension is used, "b" (JSON text) or "c" (point columns) and the id it waits
    // under.
    std::string reply_text(commands::Reply reply);

    // The page takes the value waiting under the id in `arguments_json`: `answer` gets "null"
    // once the page's bridge has it, else the value itself. False, with nothing taken, when no
    // value waits under that id.
    bool take(std::string_view arguments_json, commands::ReplyHandle answer);

    std::size_t parked() const { return parked_.count(); }

  private:
    commands::CommandHandler* commands_;
    AnswerHandOver& hand_over_;
    shell::ParkedAnswers parked_;
    bool by_extension_ = false;
    std::size_t columns_from_points_ = shell::kPointColumnsFromPoints;
};

}  // namespace cobblestrand::desktop
