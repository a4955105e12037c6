// The web view's own context menu without the items that would navigate the window: back,
// forward, stop and reload, and opening a link, frame or media element in it or in a new window.
// The page is the whole program; loading it afresh (or elsewhere) would only start it over. What
// is left, such as cut, copy and paste in a text field, is shown as WebKit builds it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

namespace cobblestrand::desktop {

// Whether the menu item of `action` would navigate the window.
bool navigates_the_window(WebKitContextMenuAction action);

// The items a menu offers, in order, each by the short name of its action ("copy", "paste",
// "custom" for the page's own; separators as "-").
using ContextMenuObserver = std::function<void(const std::vector<std::string>& items)>;

// Filters every context menu of `view`. A menu with nothing left is not shown. When `observer`
// is set, it sees each filtered menu and the menu is not shown (the end-to-end build records
// menus instead of opening them over the tests' input).
void filter_context_menus(WebKitWebView* view, ContextMenuObserver observer = {});

}  // namespace cobblestrand::desktop
