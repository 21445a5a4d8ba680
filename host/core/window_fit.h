#pragma once
// How the main window's content area is sized for the screen it opens on.
#include <optional>

namespace dayloft {

// The screen resolution at which the page is shown at its designed size; a
// desktop text scale above 1 raises it, and the web view then enlarges the
// whole page by resolution / kReferenceDpi.
inline constexpr double kReferenceDpi = 96.0;

// The content width that shows a page designed `design_width` logical pixels
// wide whole when the web view enlarges it by `text_scale`: the design width
// scaled and rounded up, so no fraction of a pixel spills into a horizontal
// scroll bar. Never below the design width (a smaller text scale leaves room
// to spare), and a scale that is not a positive number counts as 1.
int content_width_for_text_scale(int design_width, double text_scale);

// The pixel size of the header bar's icons (drawn at `design_size` at the
// reference resolution) under `text_scale`, so that they grow with the title
// and the page beside them: the nearest whole pixel, never below the design
// size, and a scale that is not a positive number counts as 1.
int icon_size_for_text_scale(int design_size, double text_scale);

// The window asks for its full content height, but no screen is that tall,
// and a window whose lower part hangs below the screen cannot be resized from
// its bottom edge. So the height is clamped to the work area of the monitor
// the window opens on (`workarea_height`, none when no monitor is there).
int fitted_content_height(int wanted_height, std::optional<int> workarea_height);

// Once the window is mapped, the window manager tells the title bar's height
// (`decoration`); the new height that keeps the whole frame within
// `fitted_height`, or none when `current_height` already fits (or nothing
// would be left of the content).
std::optional<int> height_within_frame(int fitted_height, int decoration, int current_height);

}  // namespace dayloft
