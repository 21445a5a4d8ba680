#pragma once
// Nothing leaves the machine: WebKit's content filter blocks every load off
// the page's origin, and the page is loaded only once the filter is in place.

namespace dayloft::gtk_shell {

struct Shell;

// Loads the compiled filter, or compiles it on a first start; a variant
// without the filter is ready at once. Set up before any view exists.
void install_content_filter(Shell& shell);

// Loads the start address once the filter is in place. Called when the view
// is made and again when the filter is ready, in either order.
void load_page_when_ready(Shell& shell);

}  // namespace dayloft::gtk_shell
