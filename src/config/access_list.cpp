/*
 * Decides whether a call may run by looking up its command key in maps of grants and comparing
 * each grant found with the call's origin. The built-in maps are filled once from the table of
 * plug-in commands below and are then shared by reference. A plug-in command missing from the
 * table has no grant and is refused. Scopes are a separate check on a value, such as a URL, and
 * permits does not consult them.
 */
#include "config/access_list.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "config/glob_match.h"

namespace cobblestrand::config {
namespace {

// One row of the table: a plug-in key and its command names without the prefix, which
// make_built_in_list joins into full command keys.
struct PluginGrants {
    std::string_view plugin;
    std::initializer_list<std::string_view> commands;
};

// The union of the capabilities "default", "self-update" and "development": the default sets of
// every built-in plug-in, of dialog, opener, os, store and updater, and of process only restart.
// Everything that changes the window or the web view, process exit, opening paths and the host
// name stay refused.
const std::initializer_list<PluginGrants> kGranted{
    {"app",
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "version",
      "shell_version"}},
    {"dialog", {"ask", "confirm", "message", "open", "save"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu",
     {"append",
      "create_default",
      "get",
      "insert",
      "is_checked",
      "is_enabled",
      "items",
      "new",
      "popup",
      "prepend",
      "remove",
      "remove_at",
      "set_accelerator",
      "set_as_app_menu",
      "set_as_help_menu_for_nsapp",
      "set_as_window_menu",
      "set_as_windows_menu_for_nsapp",
      "set_checked",
      "set_enabled",
      "set_icon",
      "set_text",
      "text"}},
    {"opener", {"open_url", "reveal_item_in_dir"}},
    {"os", {"arch", "exe_extension", "family", "locale", "os_type", "platform", "version"}},
    {"path",
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
      "resolve_directory"}},
    {"process", {"restart"}},
    {"resources", {"close"}},
    {"store",
     {"clear", "delete", "entries", "get", "get_store", "has", "keys", "length", "load", "reload",
      "reset", "save", "set", "values"}},
    {"updater", {"check", "download", "download_and_install", "install"}},
    {"webview",
     {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window",
     {"available_monitors",
      "current_monitor",
      "cursor_position",
      "get_all_windows",
      "inner_position",
      "inner_size",
      "internal_toggle_maximize",
      "is_always_on_top",
      "is_closable",
      "is_decorated",
      "is_enabled",
      "is_focused",
      "is_fullscreen",
      "is_maximizable",
      "is_maximized",
      "is_minimizable",
      "is_minimized",
      "is_resizable",
      "is_visible",
      "monitor_from_point",
      "outer_position",
      "outer_size",
      "primary_monitor",
      "scale_factor",
      "theme",
      "title"}},
};

AccessList make_built_in_list() {
    AccessList list;
    // The same grant serves every command: local content, no remote patterns, window label "main",
    // and no web view labels, so the match rests on the window label.
    const Grant main_window_local{ExecutionContext::Local, {}, {"main"}, {}};
    for (const PluginGrants& plugin : kGranted) {
        for (std::string_view command : plugin.commands) {
            std::string key = "plugin:";
            // The plug-in is part of the key, so equal command names stay apart:
            // "plugin:app|version" and "plugin:os|version" are two entries. Lookups compare the
            // whole key, so this form must match what callers pass to permits.
            key.append(plugin.plugin).append("|").append(command);
            list.allowed[std::move(key)].push_back(main_window_local);
        }
    }
    // Only the opener has a scope here. Its deny list is empty, so the four allowed patterns alone
    // decide.
    list.global_scopes["opener"] = Scope{{"mailto:*", "tel:*", "http://*", "https://*"}, {}};
    return list;
}

// An empty pattern list matches nothing, so an empty list in a grant or a scope never means
// "everything".
bool any_matches(const std::vector<std::string>& patterns, std::string_view text) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return glob_match(pattern, text); });
}

// The context and a label must both fit. A local grant ignores the URL, while a remote one needs a
// page that is not local and a URL matching one of its patterns. Either label is enough, but a
// grant with both label lists empty matches no call.
bool grant_matches(const Grant& grant, const CallOrigin& origin) {
    const bool context_fits = grant.context == ExecutionContext::Local
                                  ? origin.local
                                  : !origin.local && any_matches(grant.remote_urls, origin.url);
    return context_fits && (any_matches(grant.webview_labels, origin.webview_label) ||
                            any_matches(grant.window_labels, origin.window_label));
}

bool any_grant_matches(const std::map<std::string, std::vector<Grant>, std::less<>>& grants,
                       std::string_view command_key, const CallOrigin& origin) {
    // The maps compare with std::less<>, so the view is looked up without building a string. An
    // unknown key counts as no match, which in the denied map means no objection and in the
    // allowed map means no permission.
    const auto found = grants.find(command_key);
    return found != grants.end() &&
           std::any_of(found->second.begin(), found->second.end(),
                       [&](const Grant& grant) { return grant_matches(grant, origin); });
}

}  // namespace

bool is_plugin_command(std::string_view command_key) { return command_key.starts_with("plugin:"); }

const AccessList& built_in_access_list() {
    // Built on the first call and kept until the program ends, so callers may hold on to its
    // address. Initialisation of a local static is thread-safe.
    static const AccessList list = make_built_in_list();
    return list;
}

bool permits(const AccessList& list, std::string_view command_key, const CallOrigin& origin) {
    // Turning the flag on makes program commands need grants of their own; the built-in list holds
    // only "plugin:" keys, so with it they would all be refused.
    if (!is_plugin_command(command_key) && !list.checks_program_commands) {
        return true;
    }
    // A matching denial wins over any number of allowed grants. With the built-in list,
    // "plugin:process|restart" from the local window "main" passes, while "plugin:process|exit"
    // has no entry and is refused.
    return !any_grant_matches(list.denied, command_key, origin) &&
           any_grant_matches(list.allowed, command_key, origin);
}

bool scope_allows(const Scope& scope, std::string_view value) {
    // A scope without allowed patterns rejects every value, even when nothing is denied.
    return any_matches(scope.allow, value) && !any_matches(scope.deny, value);
}

std::string not_allowed_text(std::string_view command_key) {
    std::string text = "Command ";
    text.append(command_key).append(" not allowed by ACL");
    return text;
}

std::string not_found_text(std::string_view command_key) {
    std::string text = "Command ";
    text.append(command_key).append(" not found");
    return text;
}

}  // namespace cobblestrand::config
