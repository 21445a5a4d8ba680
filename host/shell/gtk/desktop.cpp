#include "shell/gtk/desktop.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/png_size.h"
#include "core/window_style.h"
#include "core/window_fit.h"

namespace dayloft::gtk_desktop {
namespace {

// Where the build puts the bundle's icons among the program's resources; the
// bundle's paths ("icons/icon_16x16.png") follow it.
constexpr const char* kIconResourcePrefix = "/tech/orchell/dayloft/";
// GDK hands X11 as many of the window's icons as fit in one request (256 KiB),
// smallest first, which ends at 128 px; larger ones reach docks through the
// installed theme icon. Images above it are not even decoded: the 1024 px one
// alone took tens of milliseconds of the start.
constexpr int kLargestWindowIcon = 128;
// The page's own background colour (--color-page of its stylesheet).
constexpr const char* kPageBackground = "#0E0E0E";

}  // namespace

// --- icons -----------------------------------------------------------------------

GObjectPtr<GdkPixbuf> install_window_icons(std::span<const std::string> bundle_icons, const Icon& fallback,
                                           int logo_size) {
  std::vector<GObjectPtr<GdkPixbuf>> images;
  for (const std::string& path : bundle_icons) {
    const std::string resource = kIconResourcePrefix + path;
    g_autoptr(GBytes) file = g_resources_lookup_data(resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (file == nullptr) continue;
    gsize length = 0;
    const auto* bytes = static_cast<const std::uint8_t*>(g_bytes_get_data(file, &length));
    const std::optional<PixelSize> declared = png_size({bytes, length});
    if (!declared || declared->width > kLargestWindowIcon) continue;
    const int size = declared->width;
    const bool have_size = std::ranges::any_of(images, [&](const auto& i) { return gdk_pixbuf_get_width(i.get()) == size; });
    if (have_size) continue;
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(file);
    GdkPixbuf* image = gdk_pixbuf_new_from_stream(stream, nullptr, nullptr);
    if (image != nullptr) images.emplace_back(image);
  }
  if (images.empty() && !fallback.rgba.empty()) {
    g_autoptr(GBytes) pixels = g_bytes_new_static(fallback.rgba.data(), fallback.rgba.size());
    images.emplace_back(gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, fallback.width,
                                                  fallback.height, fallback.width * 4));
  }
  std::ranges::sort(images, {}, [](const auto& i) { return gdk_pixbuf_get_width(i.get()); });

  g_autoptr(GList) list = nullptr;  // the list only: `images` holds the pixbufs
  for (const auto& image : images) list = g_list_append(list, image.get());
  gtk_window_set_default_icon_list(list);  // takes its own references

  GdkPixbuf* logo = nullptr;
  for (const auto& image : images) {
    if (gdk_pixbuf_get_width(image.get()) <= logo_size) logo = image.get();
  }
  return GObjectPtr<GdkPixbuf>(logo ? GDK_PIXBUF(g_object_ref(logo)) : nullptr);
}

void name_window_icon(GtkWindow* window, const std::string& identifier) {
  gtk_window_set_icon_name(window, identifier.c_str());
}

// --- dark look ---------------------------------------------------------------------

void prefer_dark_look() {
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  g_autoptr(GtkCssProvider) css = gtk_css_provider_new();
  const std::string rule = std::string("window.dayloft-page { background-color: ") + kPageBackground +
                           "; }\n"
                           "headerbar.dayloft-bar { padding-left: 4px; padding-right: 4px; }\n"
                           "headerbar.dayloft-bar button { min-width: 16px; padding-left: 6px; padding-right: 6px; }\n"
                           // Without a compositor GTK draws a 5 px frame of its own around a
                           // window with a header bar; the window would then be wider than its
                           // content, and its content no longer at the screen's left edge.
                           "window.dayloft-page.solid-csd decoration { padding: 0; border-width: 0; box-shadow: none; }\n";
  gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The app's own windows in the page's palette (window_style.h).
  g_autoptr(GtkCssProvider) windows = gtk_css_provider_new();
  const std::string sheet = window_style_sheet();
  gtk_css_provider_load_from_data(windows, sheet.c_str(), -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(windows),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void wear_page_palette(GtkWindow* window) {
  gtk_style_context_add_class(gtk_widget_get_style_context(GTK_WIDGET(window)), std::string(kWindowStyleClass).c_str());
}

void paint_page_background(GtkWindow* window, WebKitWebView* view) {
  gtk_style_context_add_class(gtk_widget_get_style_context(GTK_WIDGET(window)), "dayloft-page");
  GdkRGBA colour;
  gdk_rgba_parse(&colour, kPageBackground);
  // What the view shows where the document has not painted yet: before the
  // first load and behind a document whose stylesheet has not arrived.
  webkit_web_view_set_background_color(view, &colour);
}

// --- header bar ---------------------------------------------------------------------

void add_header_bar(GtkWindow* window, const std::string& title, GMenuModel* menu) {
  GtkWidget* bar = gtk_header_bar_new();
  gtk_header_bar_set_title(GTK_HEADER_BAR(bar), title.c_str());
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
  // The theme's spacing is made for wide windows: with it, the menu button, the
  // title and three window buttons need more than 244 px.
  g_object_set(bar, "spacing", 0, nullptr);
  gtk_style_context_add_class(gtk_widget_get_style_context(bar), "dayloft-bar");

  GtkWidget* button = gtk_menu_button_new();
  gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(button), menu);
  gtk_menu_button_set_use_popover(GTK_MENU_BUTTON(button), TRUE);
  gtk_button_set_image(GTK_BUTTON(button), gtk_image_new_from_icon_name("open-menu-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_widget_set_tooltip_text(button, "Main Menu");
  atk_object_set_name(gtk_widget_get_accessible(button), "Main Menu");
  // At the start: the window buttons take the end, and the title stays centred
  // and whole in a 244 px bar only when both sides are about as wide.
  gtk_header_bar_pack_start(GTK_HEADER_BAR(bar), button);

  gtk_widget_show_all(bar);
  gtk_window_set_titlebar(window, bar);
}

// --- context menu -------------------------------------------------------------------

namespace {

bool is_spelling_item(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
      return true;
    default:
      return false;
  }
}

bool is_editing_item(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
      return true;
    default:
      return false;
  }
}

}  // namespace

gboolean keep_editing_items(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit, gpointer) {
  // Back, Reload and the like belong to a browser, not to the planner.
  if (!webkit_hit_test_result_context_is_editable(hit)) return TRUE;

  std::vector<GObjectPtr<WebKitContextMenuItem>> spelling, editing;
  for (GList* l = webkit_context_menu_get_items(menu); l != nullptr; l = l->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
    const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
    auto& group = is_spelling_item(action) ? spelling : editing;
    if (is_spelling_item(action) || is_editing_item(action)) {
      group.emplace_back(WEBKIT_CONTEXT_MENU_ITEM(g_object_ref_sink(item)));
    }
  }
  webkit_context_menu_remove_all(menu);
  for (auto& item : spelling) webkit_context_menu_append(menu, item.get());
  if (!spelling.empty() && !editing.empty()) {
    webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
  }
  for (auto& item : editing) webkit_context_menu_append(menu, item.get());
  return webkit_context_menu_get_n_items(menu) == 0;  // nothing left: show nothing
}

// --- text scale ----------------------------------------------------------------------

namespace {

struct TextScaleFit {
  GtkWindow* window;
  GtkWidget* content;
  int design_width;
};

// The size GTK gives a button's icon (GTK_ICON_SIZE_BUTTON) at the reference
// resolution.
constexpr int kBarIconSize = 16;

double text_scale_of(GtkWidget* widget) {
  return gdk_screen_get_resolution(gtk_widget_get_screen(widget)) / kReferenceDpi;
}

int current_content_width(const TextScaleFit& fit) {
  return content_width_for_text_scale(fit.design_width, text_scale_of(fit.content));
}

// Every icon in `widget` (the header bar: the menu button's and the window
// buttons', which GTK makes inside it) drawn `pixels` wide. Icon sizes are
// fixed in pixels while the text follows the desktop's text scale.
void size_icons(GtkWidget* widget, int pixels) {
  if (GTK_IS_IMAGE(widget)) {
    if (gtk_image_get_pixel_size(GTK_IMAGE(widget)) != pixels) gtk_image_set_pixel_size(GTK_IMAGE(widget), pixels);
    return;
  }
  if (!GTK_IS_CONTAINER(widget)) return;
  // forall: the header bar's window buttons are internal children.
  gtk_container_forall(GTK_CONTAINER(widget), +[](GtkWidget* child, gpointer data) {
    size_icons(child, GPOINTER_TO_INT(data));
  }, GINT_TO_POINTER(pixels));
}

void size_bar_icons(GtkWindow* window) {
  GtkWidget* bar = gtk_window_get_titlebar(window);
  if (bar) size_icons(bar, icon_size_for_text_scale(kBarIconSize, text_scale_of(bar)));
}

void apply_text_scale(TextScaleFit& fit) {
  size_bar_icons(fit.window);
  const int width = current_content_width(fit);
  gtk_widget_set_size_request(fit.content, width, -1);
  if (gtk_widget_get_realized(GTK_WIDGET(fit.window))) {
    int height = 0;
    gtk_window_get_size(fit.window, nullptr, &height);
    gtk_window_resize(fit.window, width, height);
  } else {
    int default_width = 0, default_height = 0;
    gtk_window_get_default_size(fit.window, &default_width, &default_height);
    gtk_window_set_default_size(fit.window, width, default_height);
  }
}

}  // namespace

void follow_text_scale(GtkWindow* window, GtkWidget* content, int design_width) {
  // Owned by the handler from here on: its destroy notify ends it.
  auto* fit = std::make_unique<TextScaleFit>(TextScaleFit{window, content, design_width}).release();
  apply_text_scale(*fit);
  // A change of the desktop's text scale reaches GTK as a new Xft resolution.
  g_signal_connect_data(gtk_settings_get_default(), "notify::gtk-xft-dpi",
                        G_CALLBACK(+[](GObject*, GParamSpec*, gpointer data) {
                          apply_text_scale(*static_cast<TextScaleFit*>(data));
                        }),
                        fit, [](gpointer data, GClosure*) { std::unique_ptr<TextScaleFit>(static_cast<TextScaleFit*>(data)); },
                        GConnectFlags(0));
  // The header bar makes its window buttons anew when it is realized, when
  // the window is maximized or restored, and when the buttons' layout
  // changes: each time after it, their icons are sized again.
  if (GtkWidget* bar = gtk_window_get_titlebar(window)) {
    g_signal_connect_after(bar, "realize", G_CALLBACK(+[](GtkWidget* bar, gpointer) {
      size_bar_icons(GTK_WINDOW(gtk_widget_get_toplevel(bar)));
    }), nullptr);
  }
  g_signal_connect_after(window, "window-state-event", G_CALLBACK(+[](GtkWidget* window, GdkEvent*, gpointer) -> gboolean {
    size_bar_icons(GTK_WINDOW(window));
    return GDK_EVENT_PROPAGATE;
  }), nullptr);
  g_signal_connect_object(gtk_settings_get_default(), "notify::gtk-decoration-layout",
                          G_CALLBACK(+[](GObject*, GParamSpec*, gpointer window) { size_bar_icons(GTK_WINDOW(window)); }),
                          window, G_CONNECT_AFTER);
  // The settings outlive the window; the handler goes with it.
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     g_signal_handlers_disconnect_by_data(gtk_settings_get_default(), data);
                   }),
                   fit);
}

}  // namespace dayloft::gtk_desktop
