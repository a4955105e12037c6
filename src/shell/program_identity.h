// Who a program file is, as it says itself: started with `--identify`, the program writes one
// line, its application identifier and its version ("org.cobblestrand.desktop 1.2.0"), and ends,
// before anything else starts. The updater asks a new program file so before it takes the
// program file's place: a file that does not start here, or that is another program or another
// version than the one offered, is never installed.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "error/result.h"

namespace cobblestrand::shell {

inline constexpr std::string_view kIdentifyFlag = "--identify";

// How long a new program file has to answer and end. Answering takes a program a few
// milliseconds: it only starts, writes its line and ends.
inline constexpr std::chrono::seconds kTrialRunLimit{5};

// The line a program answers to `--identify`, its newline included.
std::string identity_line(std::string_view identifier, std::string_view version);

// Runs `program --identify` in a process group of its own, without a shell, with standard input
// from /dev/null, and reads what it writes to standard output. Succeeds when it ends by itself
// within `limit`, with status 0, having written exactly the identity line of `identifier` and
// `version`; else fails with plain text that says why. A program still running at the limit is
// killed. Whatever the outcome, nothing the program started outlives the trial: its process group
// and every process descended from it, in whatever session or group, are killed and reaped before
// this returns. Safe to call from any thread of a program with many threads.
Result<void, std::string> try_new_program(const std::filesystem::path& program,
                                          std::string_view identifier, std::string_view version,
                                          std::chrono::seconds limit = kTrialRunLimit);

}  // namespace cobblestrand::shell
