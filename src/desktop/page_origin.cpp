// The page's origin, as the shell checks addresses against it.
#include "desktop/page_origin.h"

#include "shell/page_scripts.h"

namespace cobblestrand::desktop {

// Compares addresses with the page's origin as text. The slash after the origin matters: without
// it, a longer host name that merely begins with the same text would match too.
bool is_our_origin(std::string_view uri) {
    return uri == shell::kPageOrigin || uri.starts_with(std::string(shell::kPageOrigin) + "/");
}

bool shows_our_origin(WebKitWebView* view) {
    // Null while the view has no address yet, which counts as not ours.
    const char* uri = webkit_web_view_get_uri(view);
    return uri != nullptr &&
           std::string_view(uri).starts_with(std::string(shell::kPageOrigin) + "/");
}

std::string start_page_address(const config::AppContext& context) {
    return std::string(shell::kPageOrigin) + "/" + context.window.start_address;
}

}  // namespace cobblestrand::desktop
