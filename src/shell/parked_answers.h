// Big values on their way to the page. The script reply that carries an answer costs several
// times what the page needs to parse it, so a value of kParkedAnswerBytes or more is parked here
// under a one-time id instead: the reply names the id, the page asks for that id, and the text is
// handed to the page in one piece through the shell's web process extension (see page_scripts.h).
// A value is parked as its JSON text or as point columns (commands/point_answer.h). Each parked
// value belongs to the page that was shown when it was parked; a new page drops them.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "commands/reply.h"
#include "shell/page_session.h"

namespace cobblestrand::shell {

// Smaller values arrive as fast in the reply itself.
inline constexpr std::size_t kParkedAnswerBytes = 128 * 1024;
// Answers of point lists with this many points or more come as point columns (about the size of
// kParkedAnswerBytes as JSON text).
inline constexpr std::size_t kPointColumnsFromPoints = 1024;

class ParkedAnswers {
  public:
    // Main thread, as every member: the values still parked are dropped when a new page begins.
    explicit ParkedAnswers(PageSession& session);
    ParkedAnswers(const ParkedAnswers&) = delete;
    ParkedAnswers& operator=(const ParkedAnswers&) = delete;

    // A fresh id that nobody can guess (32 hexadecimal digits) under which `value` waits: a
    // Value reply (its JSON text) or a PointColumns reply.
    std::string park(commands::Reply value);
    std::string park(std::string json) { return park(commands::Reply::value(std::move(json))); }
    // The value parked under `id`, once; nothing for an id never given or already taken.
    std::optional<commands::Reply> take(std::string_view id);
    std::size_t count() const { return values_.size(); }

  private:
    std::map<std::string, commands::Reply, std::less<>> values_;
};

}  // namespace cobblestrand::shell
