#pragma once
// The native notices above the page: a bar when the disk holding the planner
// is (almost) full, checked every few seconds, and a bar with "Reload" when
// the page's web process keeps dying.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace dayloft::gtk_shell {

struct Shell;

// Packs both bars into `column` (above whatever comes next), starts the space
// check and reloads the page when its web process ends unexpectedly.
void add_notices(Shell& shell, GtkBox* column, WebKitWebView* view);

}  // namespace dayloft::gtk_shell
