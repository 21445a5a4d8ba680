#pragma once
// The page's text is set in the desktop's own interface font. The host reads
// the family the desktop sets and hands it to the page as a style sheet that
// applies before the page's first style is computed; the page's font stack
// starts with it and goes on with its own list.

#include <string>
#include <string_view>

namespace dayloft {

// The custom property the page's font stack begins with.
inline constexpr const char kDesktopFontProperty[] = "--font-desktop";

// A style sheet that defines kDesktopFontProperty as `family`: a Pango family,
// which may itself be a comma-separated list. Each name becomes one quoted CSS
// string, escaped, so that no setting can end the string or the rule and
// style anything else. Empty when no usable name is given: the page then
// keeps its own stack.
std::string desktop_font_style_sheet(std::string_view family);

}  // namespace dayloft
