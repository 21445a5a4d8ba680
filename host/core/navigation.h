#pragma once
// Which addresses the window may show. Pure, so that every platform backend
// applies the same rule and it is tested on its own.
#include <string_view>

namespace dayloft {

// Whether `uri` is on `origin`: the origin itself, or the origin followed by a
// path, a query or a fragment. "dayloft://localhost.example/" is not on
// "dayloft://localhost".
bool on_origin(std::string_view uri, std::string_view origin);

// Whether the window may navigate to `uri`: the page's own origin, or one of
// WebKit's internal "about:" documents. Anything else (a dropped file, a link
// that leads away) would replace the planner with another document.
bool may_navigate(std::string_view uri, std::string_view origin);

}  // namespace dayloft
