#pragma once
// The web context: serving the embedded page under its own scheme, the page's
// notification permission, and what the view may show and ask for.
#include <webkit2/webkit2.h>

#include "shell/gtk/gobject_ptr.h"

namespace dayloft::gtk_shell {

struct Shell;

// The context for the shell's views, storing the page's data in the shell's
// storage folders and answering the page's scheme from the embedded page.
GObjectPtr<WebKitWebContext> make_web_context(Shell& shell);

// Keeps the view to its page (no other documents, no new windows), answers
// its permission requests and lets a click on one of its notifications bring
// the window forward.
void guard_view(Shell& shell, WebKitWebView* view);

// Whether the view shows the embedded page (not the empty document, nothing else).
bool showing_the_page(WebKitWebView* view);

}  // namespace dayloft::gtk_shell
