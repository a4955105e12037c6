// The page's own origin, the program's scheme: what the window loads, what the scheme serves and
// whom the bridge answers.
#pragma once

#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

#include "config/app_context.h"

namespace cobblestrand::desktop {

inline constexpr const char* kPageScheme = "cobblestrand";

// Whether `uri` is the page's origin or an address under it.
bool is_our_origin(std::string_view uri);
// Whether `view` shows an address under the page's origin.
bool shows_our_origin(WebKitWebView* view);
// The address the page starts at.
std::string start_page_address(const config::AppContext& context);

}  // namespace cobblestrand::desktop
