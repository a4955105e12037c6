/*
 * Maps command names to their bodies and carries each call from the shell to its one reply.
 * dispatch answers two commands directly and looks the others up in a fixed table, handing them to
 * the worker pool. On the worker, run_task checks and parses the argument text and calls the body,
 * write_points then settles the form of a point answer, and the reply goes out last. The bodies
 * share one application state, passed to them through the context.
 */
#include "commands/dispatcher.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include <nlohmann/json.hpp>

#include "commands/editing.h"
#include "commands/export.h"
#include "commands/files.h"
#include "commands/import.h"
#include "commands/point_answer.h"
#include "commands/merging.h"
#include "commands/track_data.h"
#include "support/json_nesting.h"

namespace cobblestrand::commands {

namespace {

// The page's own argument objects are flat; deeper nesting is refused before parsing, which
// recurses once per level.
constexpr int kMaxArgumentNesting = 64;

// An empty function is allowed at construction, as a host without a folder picker passes one.
// Calling it would throw and end as an internal error, so it is refused by name first.
Reply migrate_direct_data(CommandContext& context, const Arguments& arguments) {
    if (!context.migrate_direct_data) {
        return Reply::refusal(std::string("Command ") + std::string(arguments.command()) +
                              " is not available in this program");
    }
    return context.migrate_direct_data();
}

struct TaskCommand {
    std::string_view name;
    CommandBody body;
};

// Names are matched exactly, and the first match wins. A new worker command needs only an entry
// here, since both is_command and dispatch search this table.
constexpr TaskCommand kTaskCommands[] = {
    {"migrate_direct_data", migrate_direct_data},
    {"import_file", import::import_file},
    {"export_file", exporting::export_file},
    {"list_files", files::list_files},
    {"close_file", files::close_file},
    {"get_track_data", track_data::get_track_data},
    {"trim_track", editing::trim_track},
    {"crop_track", editing::crop_track},
    {"split_track", editing::split_track},
    {"detect_spikes", editing::detect_spikes},
    {"remove_points", editing::remove_points},
    {"update_metadata", editing::update_metadata},
    {"shift_timestamps", editing::shift_timestamps},
    {"undo_edit", editing::undo_edit},
    {"redo_edit", editing::redo_edit},
    {"get_undo_redo_state", editing::get_undo_redo_state},
    {"undo_split", editing::undo_split},
    {"preview_merge", merging::preview_merge},
    {"merge_tracks", merging::merge_tracks},
    {"undo_merge", merging::undo_merge},
};

const TaskCommand* find_task_command(std::string_view name) {
    const auto found =
        std::find_if(std::begin(kTaskCommands), std::end(kTaskCommands),
                     [name](const TaskCommand& command) { return command.name == name; });
    return found == std::end(kTaskCommands) ? nullptr : found;
}

// Writes an answer of point lists in the form asked for, still on the worker: the text of a
// million points takes a good part of a second.
void write_points(Reply& answer, std::size_t columns_from_points) {
    // Errors, refusals and answers without point lists pass through untouched.
    if (!answer.points) {
        return;
    }
    // The threshold is inclusive: with 1000, an answer of 1000 points goes out as columns and one
    // of 999 as JSON. The column form keeps the points in the reply beside the body, while the
    // JSON form drops them once the text has been made from them.
    if (answer.points->point_count() >= columns_from_points) {
        answer.kind = ReplyKind::PointColumns;
        answer.body = answer.points->columns();
    } else {
        answer.body = answer.points->json();
        answer.points.reset();
    }
}

Reply run_task(const TaskCommand& command, CommandContext& context,
               const std::string& arguments_json) {
    const std::string command_name(command.name);
    if (support::json_nests_deeper_than(arguments_json, kMaxArgumentNesting)) {
        return Reply::refusal("Command " + command_name + ": the arguments are nested too deeply");
    }
    // Empty text stands for no arguments; parsed as it is, it would be refused as invalid JSON.
    // Valid JSON that is not an object gets through here, and then each required argument is
    // reported missing.
    nlohmann::json object =
        arguments_json.empty()
            ? nlohmann::json::object()
            : nlohmann::json::parse(arguments_json, nullptr, /*allow_exceptions=*/false);
    if (object.is_discarded()) {
        return Reply::refusal("Command " + command_name + ": the arguments are not valid JSON");
    }
    // Arguments holds only a reference to the local object, so a body must not keep it, or
    // pointers from its find, after returning.
    return command.body(context, Arguments(command.name, object));
}

}  // namespace

// A worker count of 0 or 1 is raised to 2. Columns start switched off, as the threshold is the
// largest size_t.
Dispatcher::Dispatcher(AnalyticsLaunchClaim& analytics_launch,
                       std::function<Reply()> migrate_direct_data, std::size_t workers)
    : analytics_launch_(analytics_launch),
      migrate_direct_data_(std::move(migrate_direct_data)),
      columns_from_points_(std::numeric_limits<std::size_t>::max()),
      workers_(std::max<std::size_t>(workers, 2)) {}

// A task reads the threshold after its body has run, so a change also reaches calls already under
// way. A threshold of 0 turns even an answer without points into columns.
void Dispatcher::answer_point_lists_as_columns(std::optional<std::size_t> from_points) {
    columns_from_points_ = from_points.value_or(std::numeric_limits<std::size_t>::max());
}

Dispatcher::~Dispatcher() = default;

// The two immediate names are spelled out both here and in dispatch, so a change to one list must
// be made in the other.
bool Dispatcher::is_command(std::string_view command) {
    return command == "claim_analytics_launch" || command == "self_updates_enabled" ||
           find_task_command(command) != nullptr;
}

bool Dispatcher::dispatch(std::string_view command, std::string arguments_json, ReplyHandle reply) {
    if (command == "claim_analytics_launch") {
        reply(Reply::value(analytics_launch_.claim() ? "true" : "false"));
        return true;
    }
    if (command == "self_updates_enabled") {
        reply(Reply::value("true"));
        return true;
    }
    // Looked up before anything is queued, so that an unknown name is reported to the caller by
    // the return value. The pointer stays valid on the worker because the table is static; the
    // command view is not captured, since its text may be gone by then.
    const TaskCommand* task = find_task_command(command);
    if (task == nullptr) {
        return false;
    }
    workers_.submit([this, task, arguments = std::move(arguments_json),
                     reply = std::move(reply)]() mutable {
        Reply answer;
        try {
            CommandContext context{state_, migrate_direct_data_};
            answer = run_task(*task, context, arguments);
            write_points(answer, columns_from_points_);
        } catch (...) {
            // Nothing under the lock fails this way; should it happen, the call still gets its
            // one answer and the lock (released on unwinding) stays usable.
            answer =
                Reply::refusal("Command " + std::string(task->name) + " failed: internal error");
        }
        // Kept apart from the block above so that a reply that throws is not called a second time
        // with the internal error text. The exception stops here and does not reach the pool.
        try {
            reply(std::move(answer));
        } catch (...) {
        }
    });
    return true;
}

std::unique_ptr<Dispatcher> create_dispatcher(AnalyticsLaunchClaim& analytics_launch,
                                              std::function<Reply()> migrate_direct_data) {
    return std::make_unique<Dispatcher>(analytics_launch, std::move(migrate_direct_data));
}

}  // namespace cobblestrand::commands
