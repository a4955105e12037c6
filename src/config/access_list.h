// Which shell plug-in commands the page may call: the list built into the program, and the check
// made for every call of the page before the command runs.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace cobblestrand::config {

enum class ExecutionContext {
    Local,   // the page comes from the program's embedded files
    Remote,  // the page comes from an outside address matching one of `remote_urls`
};

struct Grant {
    ExecutionContext context = ExecutionContext::Local;
    std::vector<std::string> remote_urls;     // patterns, for a remote grant
    std::vector<std::string> window_labels;   // patterns
    std::vector<std::string> webview_labels;  // patterns
};

// Allowed and denied values of a scope: here URL patterns matched against the whole URL.
struct Scope {
    std::vector<std::string> allow;
    std::vector<std::string> deny;
};

// Who makes a call: known to the shell from the web view that sent it.
struct CallOrigin {
    std::string_view window_label;
    std::string_view webview_label;
    bool local = true;
    std::string_view url;  // the page's address
};

struct AccessList {
    std::map<std::string, std::vector<Grant>, std::less<>> allowed;  // by command key
    std::map<std::string, std::vector<Grant>, std::less<>> denied;
    std::map<std::string, Scope, std::less<>> global_scopes;  // by plug-in key
    bool checks_program_commands = false;
};

// "plugin:" + plug-in key + "|" + command name.
bool is_plugin_command(std::string_view command_key);

// The list the program is built with: the window "main" may call the granted commands of the
// built-in and registered plug-ins, from local content only.
const AccessList& built_in_access_list();

// Whether the call may run: a plug-in command needs a matching allowed grant and no matching
// denied one; the program's own commands pass unless the list checks them too.
bool permits(const AccessList& list, std::string_view command_key, const CallOrigin& origin);

// Whether `value` is allowed by the scope: it matches an allowed pattern and no denied one.
bool scope_allows(const Scope& scope, std::string_view value);

// The refusals the page sees.
std::string not_allowed_text(std::string_view command_key);  // "Command {} not allowed by ACL"
std::string not_found_text(std::string_view command_key);    // "Command {} not found"

}  // namespace cobblestrand::config
