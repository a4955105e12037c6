/*
 * Pins down who may call what: the built-in permission list is first read as plain data, then
 * asked through permits() with calls from different origins. A hand-built AccessList then covers
 * what the built-in one leaves empty, such as remote pages, webview patterns and denials. The last
 * tests take the pieces on their own: the opener's address scope, the refusal texts and the glob
 * matcher. Tables of cases hold the expected results, and a failed row names its input.
 */
#include "config/access_list.h"

#include <gtest/gtest.h>

#include <map>

#include "config/glob_match.h"

namespace cobblestrand::config {
namespace {

// The fields are the window label, the webview label, whether the content is local, and the page's
// address.
constexpr CallOrigin kMainWindow{"main", "main", true, "cobblestrand://localhost/index.html"};

// A newly granted command changes both its plugin's count and the total of 110, which is the sum
// of the counts in this table.
TEST(AccessList, GrantsTheListedNumberOfCommandsPerPlugin) {
    const std::map<std::string, int> expected{
        {"app", 7},    {"dialog", 5},  {"event", 4},   {"image", 5},   {"menu", 22},
        {"opener", 2}, {"os", 7},      {"path", 8},    {"process", 1}, {"resources", 1},
        {"store", 14}, {"updater", 4}, {"webview", 4}, {"window", 26}};
    std::map<std::string, int> counted;
    for (const auto& [key, grants] : built_in_access_list().allowed) {
        ASSERT_TRUE(key.starts_with("plugin:")) << key;
        // "plugin:" takes seven characters, so in "plugin:os|locale" the bar stands at 9 and
        // substr(7, 2) gives "os". A key without a bar would be counted under its whole remainder
        // and fail the comparison below.
        ++counted[key.substr(7, key.find('|') - 7)];
        // This stops the test on an empty list, because the next lines read grants[0].
        ASSERT_EQ(grants.size(), 1u) << key;
        EXPECT_EQ(grants[0].context, ExecutionContext::Local);
        EXPECT_EQ(grants[0].window_labels, std::vector<std::string>{"main"});
        EXPECT_TRUE(grants[0].webview_labels.empty());
    }
    EXPECT_EQ(counted, expected);
    EXPECT_EQ(built_in_access_list().allowed.size(), 110u);
    EXPECT_TRUE(built_in_access_list().denied.empty());
    EXPECT_FALSE(built_in_access_list().checks_program_commands);
}

// Granted commands stand next to ungranted ones of the same plugin, so a rule that let a whole
// plugin through would fail here. "plugin:Store|load" shows that letter case counts, and
// "no_such_command" that permits() does not ask whether a command exists.
TEST(AccessList, ChecksEachCallOfTheMainWindow) {
    const struct {
        std::string_view command;
        bool passes;
    } cases[] = {
        {"plugin:process|restart", true},
        {"plugin:process|exit", false},
        {"plugin:os|locale", true},
        {"plugin:os|hostname", false},
        {"plugin:window|title", true},
        {"plugin:window|set_title", false},
        {"plugin:opener|open_url", true},
        {"plugin:opener|open_path", false},
        {"plugin:webview|webview_size", true},
        {"plugin:webview|set_webview_size", false},
        {"plugin:store|load", true},
        {"plugin:store", false},
        {"plugin:unknown|load", false},
        {"plugin:Store|load", false},
        {"import_file", true},  // the program's own commands are not checked
        {"no_such_command", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(permits(built_in_access_list(), c.command, kMainWindow), c.passes) << c.command;
    }
}

// Each origin breaks one condition only: the second window is local but has another label, the
// remote page has the right label but is not local.
TEST(AccessList, GrantsReachOnlyTheMainWindowWithLocalContent) {
    const CallOrigin second_window{"settings", "settings", true, "cobblestrand://localhost/"};
    const CallOrigin remote_page{"main", "main", false, "https://example.org/"};
    EXPECT_FALSE(permits(built_in_access_list(), "plugin:process|restart", second_window));
    EXPECT_FALSE(permits(built_in_access_list(), "plugin:process|restart", remote_page));
    EXPECT_TRUE(permits(built_in_access_list(), "import_file", second_window));
}

TEST(AccessList, DeniedGrantsWinAndWebviewPatternsMatchToo) {
    AccessList list;
    // Two grants for one command, of which one match is enough. Their fields are the context, the
    // address patterns, the window labels and the webview labels.
    list.allowed["plugin:x|run"] = {
        Grant{ExecutionContext::Local, {}, {"nothing"}, {"view-*"}},
        Grant{ExecutionContext::Remote, {"https://ok.example/*"}, {"main"}, {}}};
    // The window "other" does not match "nothing", but the webview "view-2" matches "view-*", and
    // either kind of label suffices.
    EXPECT_TRUE(permits(list, "plugin:x|run", {"other", "view-2", true, ""}));
    EXPECT_TRUE(permits(list, "plugin:x|run", {"main", "main", false, "https://ok.example/page"}));
    EXPECT_FALSE(
        permits(list, "plugin:x|run", {"main", "main", false, "https://bad.example/page"}));
    // The first call passed through its webview label; a denial that matches its window label now
    // overrides that grant.
    list.denied["plugin:x|run"] = {Grant{ExecutionContext::Local, {}, {"other"}, {}}};
    EXPECT_FALSE(permits(list, "plugin:x|run", {"other", "view-2", true, ""}));
    // With this switched on, import_file needs a grant like any plugin command, and the list has
    // none for it.
    list.checks_program_commands = true;
    EXPECT_FALSE(permits(list, "import_file", kMainWindow));
}

// The address is matched as it stands, from its first character: a leading space is not trimmed,
// and a bare "https:" is not enough.
TEST(AccessList, OpenerScopeAllowsWebMailAndPhoneAddressesOnly) {
    const Scope& scope = built_in_access_list().global_scopes.at("opener");
    const struct {
        std::string_view url;
        bool allowed;
    } cases[] = {
        {"https://www.openstreetmap.org/copyright", true},
        {"https://any.host.example/deep/path?q=1#f", true},
        {"http://example.com", true},
        {"mailto:someone@example.com", true},
        {"tel:+4912345", true},
        {"ftp://example.com/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"HTTPS://example.com", false},  // letter case counts
        {"https:", false},
        {" https://example.com", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scope_allows(scope, c.url), c.allowed) << c.url;
    }
}

TEST(AccessList, RefusalTexts) {
    EXPECT_EQ(not_allowed_text("plugin:process|exit"),
              "Command plugin:process|exit not allowed by ACL");
    EXPECT_EQ(not_found_text("plugin:window|title"), "Command plugin:window|title not found");
}

// "*ab" against "aab" needs backtracking: the star first takes nothing, "b" then fails on the
// second "a", and the star has to grow by one. The row with four stars has no "b" to find, so a
// matcher may try many splits before it can answer no.
TEST(GlobMatch, StarsMatchAnyRunIncludingSlashes) {
    const struct {
        std::string_view pattern;
        std::string_view text;
        bool matches;
    } cases[] = {
        {"main", "main", true},  {"main", "main2", false},
        {"*", "", true},         {"", "", true},
        {"", "a", false},        {"a*c", "abbbc", true},
        {"a*c", "abbbd", false}, {"a*b*c", "a/x/b/y/c", true},
        {"*ab", "aab", true},    {"*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        {"M*", "main", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(glob_match(c.pattern, c.text), c.matches) << c.pattern << " / " << c.text;
    }
}

}  // namespace
}  // namespace cobblestrand::config
