#pragma once
// The look of the host's own windows in the page's palette (palette.h), as a
// GTK style sheet. The toolkit's dark theme is lighter than the page, and its
// error red on its selection blue can hardly be read; each window the app
// makes carries kWindowStyleClass, and this sheet, given priority over the
// theme, draws it and what it holds the way the page draws its cards,
// buttons and fields. Windows the app does not make (the file chooser) keep
// the theme.
#include <string>
#include <string_view>

namespace dayloft {

inline constexpr std::string_view kWindowStyleClass = "dayloft-window";

// Every text the sheet sets on a background it sets keeps 4.5:1 or more.
std::string window_style_sheet();

}  // namespace dayloft
