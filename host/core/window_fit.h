#pragma once
// How the main window's content area is sized for the screen it opens on.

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

}  // namespace dayloft
