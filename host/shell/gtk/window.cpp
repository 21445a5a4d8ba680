#include "shell/gtk/window.h"

#include <optional>

#include "core/rendering.h"
#include "core/window_fit.h"
#include "shell/gtk/backups.h"
#include "shell/gtk/calendars.h"
#include "shell/gtk/content_filter.h"
#include "shell/gtk/desktop.h"
#include "shell/gtk/notices.h"
#include "shell/gtk/shell_state.h"
#include "shell/gtk/web_context.h"

namespace dayloft::gtk_shell {
namespace {

// The configured content height within the work area of the monitor the
// window opens on.
int fitted_height(const WindowConfig& config) {
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(gdk_display_get_default(), config.x, config.y);
  std::optional<int> workarea_height;
  if (monitor != nullptr) {
    GdkRectangle workarea;
    gdk_monitor_get_workarea(monitor, &workarea);
    workarea_height = workarea.height;
  }
  return fitted_content_height(config.content_size.height, workarea_height);
}

// The title bar's height is known only once the window is mapped.
gboolean clamp_to_frame(GtkWidget* widget, GdkEvent*, gpointer data) {
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk_window, &frame);
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
  const std::optional<int> fitted = height_within_frame(
      fitted_height(*static_cast<Shell*>(data)->window_config), frame.height - gdk_window_get_height(gdk_window), height);
  if (fitted) gtk_window_resize(GTK_WINDOW(widget), width, *fitted);
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(clamp_to_frame), data);
  return FALSE;
}

void close_window_action(GSimpleAction*, GVariant*, gpointer window) { gtk_window_close(GTK_WINDOW(window)); }
void minimize_action(GSimpleAction*, GVariant*, gpointer window) { gtk_window_iconify(GTK_WINDOW(window)); }
void zoom_action(GSimpleAction*, GVariant*, gpointer window) {
  if (gtk_window_is_maximized(GTK_WINDOW(window))) {
    gtk_window_unmaximize(GTK_WINDOW(window));
  } else {
    gtk_window_maximize(GTK_WINDOW(window));
  }
}
void fullscreen_action(GSimpleAction*, GVariant*, gpointer window) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk_window && (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_FULLSCREEN)) {
    gtk_window_unfullscreen(GTK_WINDOW(window));
  } else {
    gtk_window_fullscreen(GTK_WINDOW(window));
  }
}

void view_requested_close(WebKitWebView*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }

void window_destroyed(GtkWidget*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  shell->window = nullptr;
  shell->view = nullptr;
  shell->notices = {};
}

WebKitHardwareAccelerationPolicy acceleration_policy() {
  switch (hardware_acceleration(g_getenv(kHardwareAccelerationVariable))) {
    case HardwareAcceleration::Always:
      return WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
    case HardwareAcceleration::OnDemand:
      return WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND;
    case HardwareAcceleration::Never:
      break;
  }
  return WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
}

GObjectPtr<WebKitWebView> make_view(Shell& shell, const WindowConfig& config) {
  g_autoptr(WebKitSettings) settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, config.javascript_enabled);
  if (config.devtools) webkit_settings_set_enable_developer_extras(settings, *config.devtools);
  if (config.user_agent) webkit_settings_set_user_agent(settings, config.user_agent->c_str());
  webkit_settings_set_hardware_acceleration_policy(settings, acceleration_policy());
  // Zoom shortcuts are off by not adding any: WebKitGTK binds none of its own,
  // so the page keeps receiving Ctrl with +, - and 0 like any other key.
  return GObjectPtr<WebKitWebView>(WEBKIT_WEB_VIEW(g_object_ref_sink(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.web_context.get(), "settings", settings,
                   "user-content-manager", shell.user_content.get(), "is-controlled-by-automation",
                   shell.variant.automation, nullptr))));
}

// GTK keeps the toplevel window until it is destroyed; the pointer returned
// holds a reference of its own besides.
GObjectPtr<GtkWindow> make_window(Shell& shell, const WindowConfig& config) {
  GtkWidget* widget = gtk_application_window_new(shell.app.get());
  GObjectPtr<GtkWindow> owned(GTK_WINDOW(g_object_ref(widget)));
  GtkWindow* window = owned.get();
  // The menu bar is exported to desktops that show an application menu; inside
  // a 244 px window it would not fit, so the header bar's menu button carries
  // the application submenu instead.
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(widget), FALSE);
  gtk_desktop::add_header_bar(window, config.title, shell.app_menu.get());
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_deletable(window, config.closable);
  gtk_window_set_keep_above(window, config.always_on_top);
  gtk_window_set_keep_below(window, config.always_on_bottom);
  gtk_window_set_accept_focus(window, TRUE);
  gtk_window_set_focus_on_map(window, config.focus);
  gtk_window_set_position(window, config.centered ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
  gtk_window_set_default_size(window, config.content_size.width, fitted_height(config));
  gtk_window_move(window, config.x, config.y);
  gtk_desktop::name_window_icon(window, shell.context.identity.identifier);

  static const GActionEntry window_actions[] = {
      {"close", close_window_action, nullptr, nullptr, nullptr, {}},
      {"minimize", minimize_action, nullptr, nullptr, nullptr, {}},
      {"zoom", zoom_action, nullptr, nullptr, nullptr, {}},
      {"fullscreen", fullscreen_action, nullptr, nullptr, nullptr, {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(window), window_actions, G_N_ELEMENTS(window_actions), window);
  return owned;
}

}  // namespace

void open_window(Shell& shell, const WindowConfig& config) {
  // The view comes first and starts loading before the window is built:
  // WebKit's processes take longest to start, and they start with a load.
  const GObjectPtr<WebKitWebView> view = make_view(shell, config);
  shell.view = view.get();
  guard_view(shell, view.get());
  watch_page_loads(shell, view.get());
  g_signal_connect(view.get(), "context-menu", G_CALLBACK(gtk_desktop::keep_editing_items), nullptr);
  watch_view(shell, view.get());
  GtkBox* column = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  add_notices(shell, column, view.get());
  shell.notices.calendar_bar = make_paused_bar(shell, true);
  gtk_box_pack_start(column, shell.notices.calendar_bar, FALSE, FALSE, 0);
  load_page_when_ready(shell);

  const GObjectPtr<GtkWindow> window = make_window(shell, config);
  gtk_box_pack_start(column, GTK_WIDGET(view.get()), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window.get()), GTK_WIDGET(column));
  gtk_desktop::paint_page_background(window.get(), view.get());
  gtk_desktop::follow_text_scale(window.get(), GTK_WIDGET(view.get()), config.content_size.width);
  shell.window = window.get();

  // A page's window.close() (WebDriver's "close window" among them) closes the window.
  g_signal_connect(view.get(), "close", G_CALLBACK(view_requested_close), window.get());
  g_signal_connect(window.get(), "map-event", G_CALLBACK(clamp_to_frame), &shell);
  g_signal_connect(window.get(), "destroy", G_CALLBACK(window_destroyed), &shell);

  if (config.visible) {
    gtk_widget_show_all(GTK_WIDGET(window.get()));
    if (config.focus) gtk_window_present(window.get());
  }
}

}  // namespace dayloft::gtk_shell
