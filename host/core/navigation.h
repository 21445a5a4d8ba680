#pragma once
// Which addresses the window may show. Pure, so that every platform backend
// applies the same rule and it is tested on its own.
#include <string>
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

// Content-blocker rules (the JSON format WebKit compiles) that block every
// load except those on `origin`: page, stylesheet, script, images, fetches,
// beacons alike. The web view then cannot reach the network even if script
// were ever injected into the page.
std::string origin_only_content_rules(std::string_view origin);

// The name the compiled form of `rules` is kept under: it follows the rules'
// text, so a start finds its rules compiled unless they have changed.
std::string content_rules_name(std::string_view rules);

}  // namespace dayloft
