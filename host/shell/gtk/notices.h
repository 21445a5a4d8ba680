#pragma once
// The native notices above the page: a warning bar when the disk holding the
// planner is (almost) full, checked every few seconds, or a backup failed;
// and a bar with "Reload" when the page's web process keeps dying. And the
// page's own notifications of what the host did for the user (an export
// written, a calendar added).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/host_notices.h"

namespace dayloft::gtk_shell {

struct Shell;

// Packs both bars into `column` (above whatever comes next), starts the space
// check and reloads the page when its web process ends unexpectedly.
void add_notices(Shell& shell, GtkBox* column, WebKitWebView* view);

// Shows the warning bar with what it has to say now (the space left, a
// backup that failed), or hides it.
void refresh_warning_bar(Shell& shell);

// Raises `notice` as a notification in the page: at once when the page is
// shown and ready, else once it is (tell_waiting_notices).
void tell_page(Shell& shell, const HostNotice& notice);
void tell_waiting_notices(Shell& shell);

}  // namespace dayloft::gtk_shell
