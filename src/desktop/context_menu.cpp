/*
 * Edits each context menu of a web view in place before it opens. Items that navigate are removed
 * first, then the separators this leaves stranded, and the result is either shown or reported to
 * an observer. The signal connection owns the observer, so it lasts as long as the handler.
 */
#include "desktop/context_menu.h"

namespace cobblestrand::desktop {
namespace {

bool is_separator(WebKitContextMenuItem* item) {
    return webkit_context_menu_item_is_separator(item);
}

// Separators at either end, or two in a row, once items between them are gone.
void drop_stray_separators(WebKitContextMenu* menu) {
    bool previous_was_separator = true;  // a separator at the top is stray
    // The index advances only past a kept item, because a removal moves the next item into the
    // same position. The count is read again each round for the same reason.
    for (guint i = 0; i < webkit_context_menu_get_n_items(menu);) {
        WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, i);
        const bool separator = is_separator(item);
        if (separator && previous_was_separator) {
            webkit_context_menu_remove(menu, item);
            continue;
        }
        previous_was_separator = separator;
        ++i;
    }
    // The loop leaves no two separators in a row, so at most one can remain at the end and a
    // single check is enough. A menu of nothing but separators is already empty here.
    const guint count = webkit_context_menu_get_n_items(menu);
    if (count > 0) {
        WebKitContextMenuItem* last = webkit_context_menu_get_item_at_position(menu, count - 1);
        if (is_separator(last)) {
            webkit_context_menu_remove(menu, last);
        }
    }
}

// Each item by the short name of its action ("copy", "paste"; "custom" for the page's own).
std::vector<std::string> names_of(WebKitContextMenu* menu) {
    // The enum class must stay referenced while its values are looked up; the reference is
    // released after the loop.
    GEnumClass* actions = G_ENUM_CLASS(g_type_class_ref(WEBKIT_TYPE_CONTEXT_MENU_ACTION));
    std::vector<std::string> names;
    for (GList* entry = webkit_context_menu_get_items(menu); entry != nullptr;
         entry = entry->next) {
        auto* item = static_cast<WebKitContextMenuItem*>(entry->data);
        if (is_separator(item)) {
            names.emplace_back("-");
            continue;
        }
        // The lookup gives null for a value that the enum does not register, hence the "unknown"
        // name.
        const GEnumValue* action =
            g_enum_get_value(actions, webkit_context_menu_item_get_stock_action(item));
        names.emplace_back(action != nullptr ? action->value_nick : "unknown");
    }
    g_type_class_unref(actions);
    return names;
}

}  // namespace

bool navigates_the_window(WebKitContextMenuAction action) {
    // Actions not listed, such as copy, paste and the page's own items, are kept.
    switch (action) {
        case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
        case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
        case WEBKIT_CONTEXT_MENU_ACTION_STOP:
        case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
            return true;
        default:
            return false;
    }
}

void filter_context_menus(WebKitWebView* view, ContextMenuObserver observer) {
    // The handler runs long after this function has returned, so the observer moves to the heap.
    // The destroy callback passed with the connection deletes it when the handler is disconnected
    // or the view goes away.
    auto* kept = new ContextMenuObserver(std::move(observer));
    g_signal_connect_data(
        view, "context-menu",
        G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                       gpointer data) -> gboolean {
            // As above, the index stays put after a removal; advancing it would skip the item that
            // moved up.
            for (guint i = 0; i < webkit_context_menu_get_n_items(menu);) {
                WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, i);
                if (navigates_the_window(webkit_context_menu_item_get_stock_action(item))) {
                    webkit_context_menu_remove(menu, item);
                } else {
                    ++i;
                }
            }
            // This has to follow the removals, which are what bring separators together, and
            // precede the observer, so that the recorded names match the final menu.
            drop_stray_separators(menu);
            const auto& observer = *static_cast<ContextMenuObserver*>(data);
            // An empty function tests false, so without an observer the menu takes the ordinary
            // path.
            if (observer) {
                observer(names_of(menu));
                // TRUE tells WebKit that the signal was handled, so it does not show the menu.
                return TRUE;
            }
            // TRUE keeps an empty menu from showing.
            return webkit_context_menu_get_n_items(menu) == 0;
        }),
        kept, [](gpointer data, GClosure*) { delete static_cast<ContextMenuObserver*>(data); },
        G_CONNECT_DEFAULT);
}

}  // namespace cobblestrand::desktop
