#pragma once
// How the main window fits into a Linux desktop: its icons, its dark look from
// the first frame, its header bar with the application menu, the context menu
// of the page and its width under a desktop text scale. Each is one function
// that the shell calls while it builds the window.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <span>
#include <string>

#include "core/context.h"
#include "shell/gtk/gobject_ptr.h"

namespace dayloft::gtk_desktop {

// Makes the bundle's icons (one image per pixel size) the default icon list
// of every window, and returns the largest image up to `logo_size` for the
// About dialog. `fallback` is used when the icons cannot be read.
GObjectPtr<GdkPixbuf> install_window_icons(std::span<const std::string> bundle_icons, const Icon& fallback,
                                           int logo_size);

// Names the window's icon after the application identifier, so that an icon
// installed in the user's theme wins over the built-in list.
void name_window_icon(GtkWindow* window, const std::string& identifier);

// The app is always dark: the theme's dark variant (which the window manager
// is told of too), and the window and web view painted in the page's own
// background colour before the page has drawn anything.
void prefer_dark_look();
// Draws `window` (one the app makes besides the main one: Calendars, its
// dialogs, About, the message boxes) in the page's palette.
void wear_page_palette(GtkWindow* window);
void paint_page_background(GtkWindow* window, WebKitWebView* view);

// A header bar titled `title`, with a menu button that shows `menu` (a model,
// so that items added to it later show too).
void add_header_bar(GtkWindow* window, const std::string& title, GMenuModel* menu);

// The web view's context menu: none outside text fields; in a text field only
// the editing and spelling items. Connect to WebKitWebView::context-menu.
gboolean keep_editing_items(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event,
                            WebKitHitTestResult* hit, gpointer data);

// Sizes the window's content width for the desktop's text scale (the web view
// enlarges the page by the same factor) and keeps following it; the window
// cannot be made narrower than that width.
void follow_text_scale(GtkWindow* window, GtkWidget* content, int design_width);

}  // namespace dayloft::gtk_desktop
