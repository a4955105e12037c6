/*
 * Turns the page's open and save calls into a dialog request and the user's choice into a reply.
 * All options are read and checked before anything is shown, so a malformed one is refused without
 * a dialog. The answer arrives through a callback, whose shape of reply is settled beforehand by
 * whether several files were asked for.
 */
#include "shell/dialog_plugin.h"

#include "shell/plugin_arguments.h"

namespace cobblestrand::shell {
namespace {

Result<std::vector<FileFilter>, std::string> filters_of(const PluginArguments& options) {
    auto value = options.value("filters");
    // No filters, or null, means an empty list and not an error.
    if (!value.ok() || value.value().is_null()) {
        return std::vector<FileFilter>();
    }
    if (!value.value().is_array()) {
        return fail(options.wrong("filters", "a list of {name, extensions}"));
    }
    std::vector<FileFilter> filters;
    for (const Json& entry : value.value()) {
        const PluginArguments filter("filters", entry);
        auto name = filter.text("name");
        auto extensions = filter.texts("extensions");
        // One bad entry refuses the whole list; no filter is silently skipped.
        if (!entry.is_object() || !name.ok() || !extensions.ok()) {
            return fail(options.wrong("filters", "a list of {name, extensions}"));
        }
        filters.push_back({std::move(name).value(), std::move(extensions).value()});
    }
    return filters;
}

}  // namespace

Result<FileDialogRequest, std::string> file_dialog_request(std::string_view command,
                                                           const Json& arguments) {
    const std::string key = "plugin:dialog|" + std::string(command);
    auto options_value = PluginArguments(key, arguments).optional_object("options");
    if (!options_value.ok()) {
        return fail(options_value.error());
    }
    const PluginArguments options(key, options_value.value());
    FileDialogRequest request;
    auto title = options.optional_text("title");
    auto default_path = options.optional_text("defaultPath");
    auto filters = filters_of(options);
    auto multiple = options.boolean_or("multiple", false);
    auto directory = options.boolean_or("directory", false);
    // Reports the first failure in the order listed here. The pointers refer to errors held by the
    // results above, which outlive the loop.
    for (const std::string* error :
         {title.ok() ? nullptr : &title.error(),
          default_path.ok() ? nullptr : &default_path.error(),
          filters.ok() ? nullptr : &filters.error(), multiple.ok() ? nullptr : &multiple.error(),
          directory.ok() ? nullptr : &directory.error()}) {
        if (error != nullptr) {
            return fail(*error);
        }
    }
    request.title = std::move(title).value();
    request.default_path = std::move(default_path).value();
    request.filters = std::move(filters).value();
    // A save ignores `directory` and `multiple` and keeps `multiple` false, so it answers with one
    // path. Both were still checked above, so a value of the wrong type refuses a save as well.
    if (command == "save") {
        request.kind = FileDialogRequest::Kind::Save;
    } else {
        request.kind =
            directory.value() ? FileDialogRequest::Kind::Folder : FileDialogRequest::Kind::Open;
        // This holds for folders too: `directory` and `multiple` both true give a Folder request
        // answered with a list.
        request.multiple = multiple.value();
    }
    return request;
}

bool DialogPlugin::handle(std::string_view command, const Json& arguments,
                          commands::ReplyHandle& reply) {
    if (command != "open" && command != "save") {
        // False tells Bridge::invoke_plugin to send its "not found" refusal, so nothing may have
        // been answered before this return.
        return false;
    }
    auto request = file_dialog_request(command, arguments);
    if (!request.ok()) {
        reply(commands::Reply::refusal(request.error()));
        // The call has been answered, though with a refusal; returning false here would make the
        // bridge answer it a second time.
        return true;
    }
    // Copied out because the request is a local that is gone once this method returns, while the
    // callback may run later. The callback holds its own copy of `reply` for the same reason.
    const bool list_answer = request.value().multiple;
    backend_.show(request.value(),
                  [reply, list_answer](std::optional<std::vector<std::string>> paths) {
                      // Closing the dialog and an empty choice both answer null. Otherwise
                      // `multiple` decides the form, not the count: one chosen file is still sent
                      // as a list of one.
                      if (!paths || paths->empty()) {
                          reply(value_reply(nullptr));
                      } else if (list_answer) {
                          reply(value_reply(*paths));
                      } else {
                          reply(value_reply(paths->front()));
                      }
                  });
    return true;
}

}  // namespace cobblestrand::shell
