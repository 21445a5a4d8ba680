// GTK 3 + WebKitGTK backend of the application shell.
//
// Variants, chosen when compiling this file:
//   DAYLOFT_AUTOMATION  test-only build that lets WebKitWebDriver drive the window
//   DAYLOFT_BENCH       benchmark build: prints a monotonic timestamp when the
//                       page has loaded; with DAYLOFT_BENCH_BLANK it loads an
//                       empty document instead of the page
//   DAYLOFT_DEV         development build: shows the development server's page
//                       (Vite with hot module replacement) instead of the
//                       embedded one, and may navigate on that origin only
// The shipped program is built with none of them and never allows automation.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "core/dev_server.h"
#include "core/navigation.h"
#include "core/origin.h"
#include "core/page_font.h"
#include "core/rendering.h"
#include "core/recovery.h"
#include "core/resolver.h"
#include "core/settings.h"
#include "core/storage.h"
#include "shell/gtk/desktop.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/shell.h"

namespace dayloft {
namespace {

// The shell's state, from start until the event loop has ended. The window and
// its view belong to GTK (the application keeps the window); `window` and
// `view` are cleared when the window is destroyed.
struct Shell {
  HostContext context;
  GObjectPtr<GtkApplication> app;
  GObjectPtr<WebKitWebContext> web_context;
  GObjectPtr<GdkPixbuf> icon;  // the About dialog's logo
  GObjectPtr<GMenuModel> app_menu;  // the application submenu, also behind the header bar's menu button
  GObjectPtr<WebKitUserContentManager> user_content;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  Settings settings;
  std::string settings_file;
  const WindowConfig* window_config = nullptr;
  // Native notices above the page: low disk space, and a page that keeps dying.
  GtkInfoBar* space_bar = nullptr;
  GtkLabel* space_label = nullptr;
  GtkInfoBar* crash_bar = nullptr;
  StorageFolders folders;
  std::optional<StorageLock> lock;
  ReloadBudget reloads{kAutomaticReloads, kReloadPeriod};
  std::vector<guint> sources;  // Unix-signal and timer sources
  // The page is loaded only once the content filter is in place.
  GObjectPtr<GCancellable> pending = GObjectPtr<GCancellable>(g_cancellable_new());
  bool filter_ready = false;
  // Set when the running application has to give up; ends the run as a start failure.
  std::optional<std::string> failure;

  Shell() = default;
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;
  // Nothing that points at this state may outlive it: the Unix-signal sources
  // and every handler of the window and its view go first.
  ~Shell() {
    g_cancellable_cancel(pending.get());
    for (guint source : sources) g_source_remove(source);
    if (view) g_signal_handlers_disconnect_by_data(view, this);
    if (window) g_signal_handlers_disconnect_by_data(window, this);
  }
};

// --- serving -----------------------------------------------------------------

void serve_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  Answer answer = resolve(webkit_uri_scheme_request_get_uri(request), shell->context.page.assets, kPageOrigin);

  auto* body = new std::string(std::move(answer.body));
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
}

// The page's origin holds the permission from the start, since WebKit only lets a page
// ask for it from a click; a request is still answered by the same rule.
void grant_notifications_to_the_page(WebKitWebContext* context, gpointer) {
  WebKitSecurityOrigin* page = webkit_security_origin_new_for_uri(std::string(kPageStartUrl).c_str());
  GList* allowed = g_list_append(nullptr, page);
  webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
  g_list_free_full(allowed, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
}

WebKitWebContext* make_web_context(Shell& shell) {
  const StorageFolders& folders = shell.folders;
  g_autoptr(WebKitWebsiteDataManager) manager = webkit_website_data_manager_new(
      "base-data-directory", folders.data.c_str(), "base-cache-directory", folders.cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  // Not registered as local, secure or CORS-enabled: the scheme's origin is
  // already a secure context, and as a local scheme the module script with
  // its crossorigin attribute would be refused.
  webkit_web_context_register_uri_scheme(context, std::string(kPageScheme).c_str(), serve_request, &shell, nullptr);
  g_signal_connect(context, "initialize-notification-permissions", G_CALLBACK(grant_notifications_to_the_page), nullptr);
  // The web process runs in WebKit's bubblewrap sandbox: it sees no home
  // folder and no network, and the storage stays with the network process.
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  return context;
}

// --- automation (test-only build) ---------------------------------------------

#ifdef DAYLOFT_AUTOMATION
WebKitWebView* automation_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<Shell*>(data)->view;
}

void automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
  webkit_application_info_set_name(info, shell->context.identity.product_name.c_str());
  const SemanticVersion& v = shell->context.package.version;
  webkit_application_info_set_version(info, static_cast<guint64>(v.major), static_cast<guint64>(v.minor),
                                      static_cast<guint64>(v.patch));
  webkit_automation_session_set_application_info(session, info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(automation_view), shell);
}
#endif
constexpr bool kControlledByAutomation =
#ifdef DAYLOFT_AUTOMATION
    true;
#else
    false;
#endif
// A document of nothing, that the view may show before the page.
constexpr const char kEmptyDocument[] = "about:blank";
std::string start_url(const Shell& shell);

// --- benchmark build ------------------------------------------------------------

#ifdef DAYLOFT_BENCH
void report(const char* what) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::printf("%s %lld\n", what, static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  std::fflush(stdout);
}

// Load-finished comes before the page's script has drawn anything; the start
// is over once a frame with the page's content has been produced: the root
// element has children (or there is no root, as in the empty document) and two
// animation frames have passed since.
constexpr const char kContentDrawn[] = R"(return new Promise((resolve) => {
  const drawn = () => { const root = document.getElementById('root'); return !root || root.childElementCount > 0; };
  const wait = () => (drawn() ? requestAnimationFrame(() => requestAnimationFrame(() => resolve(true))) : requestAnimationFrame(wait));
  wait();
});)";

void content_drawn(GObject* view, GAsyncResult* result, gpointer) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(JSCValue) value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value) report("content-drawn");
}

void report_load(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  // The empty document that starts WebKit's processes early is not the page.
  const char* uri = webkit_web_view_get_uri(view);
  if (uri == nullptr || start_url(*static_cast<Shell*>(data)) != uri) return;
  report("load-finished");
  webkit_web_view_call_async_javascript_function(view, kContentDrawn, -1, nullptr, nullptr, nullptr, nullptr, content_drawn,
                                                 nullptr);
}
#endif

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

// --- development build -------------------------------------------------------------

// The origin whose documents the window shows and may navigate on: the
// embedded page's, or in the development build the development server's.
// The shipped build never loads anything from the development server.
std::string shown_origin(const Shell& shell) {
#ifdef DAYLOFT_DEV
  return dev_server_origin(shell.context.build.dev_server);
#else
  (void)shell;
  return std::string(kPageOrigin);
#endif
}

std::string start_url(const Shell& shell) {
#if defined(DAYLOFT_BENCH) && defined(DAYLOFT_BENCH_BLANK)
  (void)shell;
  return kEmptyDocument;
#elif defined(DAYLOFT_DEV)
  return shown_origin(shell) + "/";
#else
  (void)shell;
  return std::string(kPageStartUrl);
#endif
}

// --- nothing leaves the machine ----------------------------------------------------

// Called when the view is made and again when the filter is ready, in either order.
void load_page_when_ready(Shell& shell) {
  if (!shell.view) return;
  const std::string page = start_url(shell);
  if (shell.filter_ready) {
    webkit_web_view_load_uri(shell.view, page.c_str());
  } else if (page != kEmptyDocument) {
    // Starting WebKit's network and web processes is the longest step of a
    // start (over a second on a busy machine), and only a load starts them.
    // The empty document starts them while the content filter is still being
    // compiled, so the page loads as soon as the filter is in place; it
    // fetches nothing, so it needs no filter.
    webkit_web_view_load_uri(shell.view, kEmptyDocument);
  }
}

#ifndef DAYLOFT_DEV
const std::string& filter_rules() {
  static const std::string rules = origin_only_content_rules(kPageOrigin);
  return rules;
}
// Asked for when loading and again when a first start compiles the rules.
const std::string& filter_name() {
  static const std::string name = content_rules_name(filter_rules());
  return name;
}

void use_filter(Shell& shell, WebKitUserContentFilter* filter, GError* error) {
  if (!filter) {
    shell.failure = std::string("cannot set up the web view's content filter: ") + error->message;
    g_application_quit(G_APPLICATION(shell.app.get()));
    return;
  }
  webkit_user_content_manager_add_filter(shell.user_content.get(), filter);
  shell.filter_ready = true;
  load_page_when_ready(shell);
}

void content_filter_saved(GObject* store, GAsyncResult* result, gpointer data) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(WebKitUserContentFilter) filter =
      webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;  // the shell is gone
  use_filter(*static_cast<Shell*>(data), filter, error);
}

void content_filter_loaded(GObject* store, GAsyncResult* result, gpointer data) {
  auto* filter_store = WEBKIT_USER_CONTENT_FILTER_STORE(store);
  g_autoptr(GError) error = nullptr;
  g_autoptr(WebKitUserContentFilter) filter = webkit_user_content_filter_store_load_finish(filter_store, result, &error);
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;  // the shell is gone
  auto* shell = static_cast<Shell*>(data);
  if (filter) {
    use_filter(*shell, filter, nullptr);
    return;
  }
  // Not compiled yet (a first start, or other rules): compile them now.
  g_autoptr(GBytes) source = g_bytes_new(filter_rules().data(), filter_rules().size());
  webkit_user_content_filter_store_save(filter_store, filter_name().c_str(), source,
                                        shell->pending.get(), content_filter_saved, shell);
}
#endif

// Every load off the page's origin is blocked, whatever asks for it: the page
// has nothing to fetch elsewhere, and script that found its way in could not
// send the user's tasks anywhere. WebKit compiles the rules into the cache
// folder on the first start; later starts load them compiled.
void install_content_filter(Shell& shell) {
#ifdef DAYLOFT_DEV
  // The development build (never shipped) shows the development server's
  // page, whose modules and hot-update socket all come from that server.
  // It is set up before any view exists.
  shell.filter_ready = true;
#else
  g_autofree gchar* path = g_build_filename(shell.folders.cache.c_str(), "content-filters", nullptr);
  g_autoptr(WebKitUserContentFilterStore) store = webkit_user_content_filter_store_new(path);
  webkit_user_content_filter_store_load(store, filter_name().c_str(), shell.pending.get(),
                                        content_filter_loaded, &shell);
#endif
}

// --- window -----------------------------------------------------------------------

// The window asks for its full content height of 3000 px, but no screen is
// that tall, and a window whose lower part hangs below the screen cannot be
// resized from its bottom edge. So the height is clamped to the work area of
// the monitor the window opens on (less the title bar, whose height the
// window manager only tells once the window is mapped); the width and the
// position are kept as configured.
int fitted_content_height(const WindowConfig& config) {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, config.x, config.y);
  if (monitor == nullptr) return config.content_size.height;
  GdkRectangle workarea;
  gdk_monitor_get_workarea(monitor, &workarea);
  return std::min(config.content_size.height, workarea.height);
}

gboolean clamp_to_frame(GtkWidget* widget, GdkEvent*, gpointer data) {
  const WindowConfig* config = static_cast<Shell*>(data)->window_config;
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk_window, &frame);
  const int decoration = frame.height - gdk_window_get_height(gdk_window);
  const int limit = fitted_content_height(*config) - decoration;
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
  if (height > limit && limit > 0) gtk_window_resize(GTK_WINDOW(widget), width, limit);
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
void editing_action(GSimpleAction* action, GVariant*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  const char* name = g_action_get_name(G_ACTION(action));
  const std::string command = std::string(name) == "select-all" ? WEBKIT_EDITING_COMMAND_SELECT_ALL
                              : std::string(name) == "undo"     ? WEBKIT_EDITING_COMMAND_UNDO
                              : std::string(name) == "redo"     ? WEBKIT_EDITING_COMMAND_REDO
                              : std::string(name) == "cut"      ? WEBKIT_EDITING_COMMAND_CUT
                              : std::string(name) == "copy"     ? WEBKIT_EDITING_COMMAND_COPY
                                                                : WEBKIT_EDITING_COMMAND_PASTE;
  if (shell->view) webkit_web_view_execute_editing_command(shell->view, command.c_str());
}

// The window shows the page and nothing else: a file dropped on it, or a link
// that leads off the origin, would otherwise replace the planner with that
// document. New windows are never opened.
gboolean keep_to_the_page(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (may_navigate(uri ? uri : "", shown_origin(*static_cast<Shell*>(data)))) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void view_requested_close(WebKitWebView*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }

// --- desktop notifications and the page's settings ------------------------------

bool showing_the_page(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri != nullptr && on_origin(uri, kPageOrigin);
}

// The page may show desktop notifications (a block starting); nothing else
// the view might show is given that, nor any other permission.
gboolean decide_permission(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request) && showing_the_page(view)) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

void notification_clicked(WebKitNotification*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (shell->window) gtk_window_present(shell->window);
}

// WebKit shows the notification through the desktop's notification service;
// a click on it brings the planner forward, even from behind other windows.
gboolean notification_shown(WebKitWebView*, WebKitNotification* notification, gpointer data) {
  g_signal_connect(notification, "clicked", G_CALLBACK(notification_clicked), data);
  return FALSE;
}

// The desktop's interface font (GtkSettings' font name, a Pango description
// such as "Cantarell 11") as the first family of the page's font stack.
void install_desktop_font(Shell& shell) {
  g_autofree gchar* name = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-font-name", &name, nullptr);
  if (name == nullptr) return;
  g_autoptr(PangoFontDescription) description = pango_font_description_from_string(name);
  const char* family = pango_font_description_get_family(description);
  const std::string sheet = desktop_font_style_sheet(family ? family : "");
  if (sheet.empty()) return;
  const std::string pattern = shown_origin(shell) + "/*";
  const char* allow[] = {pattern.c_str(), nullptr};
  g_autoptr(WebKitUserStyleSheet) style = webkit_user_style_sheet_new(
      sheet.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_STYLE_LEVEL_USER, allow, nullptr);
  webkit_user_content_manager_add_style_sheet(shell.user_content.get(), style);
}

// The page learns the settings from a script that runs before its own, and
// only on its own origin.
void install_page_settings(Shell& shell) {
  webkit_user_content_manager_remove_all_scripts(shell.user_content.get());
  const std::string pattern = shown_origin(shell) + "/*";
  const char* allow[] = {pattern.c_str(), nullptr};
  g_autoptr(WebKitUserScript) script = webkit_user_script_new(
      page_settings_script(shell.settings).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(shell.user_content.get(), script);
}

void run_page_script(WebKitWebView* view, const std::string& script) {
#if WEBKIT_CHECK_VERSION(2, 40, 0)
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
#else
  webkit_web_view_run_javascript(view, script.c_str(), nullptr, nullptr, nullptr);
#endif
}

void notify_block_start_changed(GSimpleAction* action, GVariant* value, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  g_simple_action_set_state(action, value);
  shell->settings.notify_block_start = g_variant_get_boolean(value);
  std::string error;
  if (!save_settings(shell->settings_file, shell->settings, &error)) {
    g_printerr("%s: could not save the settings: %s\n", shell->context.identity.product_name.c_str(), error.c_str());
  }
  // A later load of the page reads the new value; the page shown now hears of it at once.
  install_page_settings(*shell);
  if (shell->view && showing_the_page(shell->view)) {
    run_page_script(shell->view, page_settings_change_script(shell->settings));
  }
}

void window_destroyed(GtkWidget*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  shell->window = nullptr;
  shell->view = nullptr;
  shell->space_bar = nullptr;
  shell->space_label = nullptr;
  shell->crash_bar = nullptr;
}

GtkWindow* make_window(Shell& shell, const WindowConfig& config) {
  GtkWidget* widget = gtk_application_window_new(shell.app.get());
  GtkWindow* window = GTK_WINDOW(widget);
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
  gtk_window_set_default_size(window, config.content_size.width, fitted_content_height(config));
  gtk_window_move(window, config.x, config.y);
  gtk_desktop::name_window_icon(window, shell.context.identity.identifier);

  static const GActionEntry window_actions[] = {
      {"close", close_window_action, nullptr, nullptr, nullptr, {}},
      {"minimize", minimize_action, nullptr, nullptr, nullptr, {}},
      {"zoom", zoom_action, nullptr, nullptr, nullptr, {}},
      {"fullscreen", fullscreen_action, nullptr, nullptr, nullptr, {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(window), window_actions, G_N_ELEMENTS(window_actions), window);
  return window;
}

WebKitWebView* make_view(Shell& shell, const WindowConfig& config) {
  g_autoptr(WebKitSettings) settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, config.javascript_enabled);
  if (config.devtools) webkit_settings_set_enable_developer_extras(settings, *config.devtools);
  if (config.user_agent) webkit_settings_set_user_agent(settings, config.user_agent->c_str());
  webkit_settings_set_hardware_acceleration_policy(settings, acceleration_policy());
  // Zoom shortcuts are off by not adding any: WebKitGTK binds none of its own,
  // so the page keeps receiving Ctrl with +, - and 0 like any other key.
  return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.web_context.get(), "settings",
                                      settings, "user-content-manager", shell.user_content.get(),
                                      "is-controlled-by-automation", kControlledByAutomation, nullptr));
}

// --- notices above the page ---------------------------------------------------------

// Runs now and then while the window is open: statvfs is one system call, so
// a check every few seconds costs nothing noticeable.
constexpr guint kSpaceCheckSeconds = 5;

void check_space(Shell& shell) {
  if (!shell.space_bar) return;
  const std::string warning = low_space_warning(free_space(shell.folders.data));
  if (!warning.empty()) gtk_label_set_text(shell.space_label, warning.c_str());
  gtk_widget_set_visible(GTK_WIDGET(shell.space_bar), !warning.empty());
}

GtkInfoBar* make_space_bar(Shell& shell) {
  auto* bar = GTK_INFO_BAR(gtk_info_bar_new());
  gtk_info_bar_set_message_type(bar, GTK_MESSAGE_WARNING);
  GtkWidget* label = gtk_label_new(nullptr);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(bar)), label);
  gtk_widget_show(label);
  gtk_widget_set_no_show_all(GTK_WIDGET(bar), TRUE);
  shell.space_label = GTK_LABEL(label);
  return bar;
}

// Loads the page's address again rather than asking for a reload: a process
// that died during a load leaves nothing committed that a reload would repeat.
void reload_page(Shell& shell) {
  const char* uri = webkit_web_view_get_uri(shell.view);
  const std::string address = uri && on_origin(uri, kPageOrigin) ? std::string(uri) : start_url(shell);
  webkit_web_view_load_uri(shell.view, address.c_str());
}

void crash_bar_answered(GtkInfoBar* bar, gint, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  gtk_widget_hide(GTK_WIDGET(bar));
  shell->reloads.reset();
  if (shell->view) reload_page(*shell);
}

GtkInfoBar* make_crash_bar(Shell& shell) {
  auto* bar = GTK_INFO_BAR(gtk_info_bar_new_with_buttons("Reload", GTK_RESPONSE_ACCEPT, nullptr));
  gtk_info_bar_set_message_type(bar, GTK_MESSAGE_ERROR);
  GtkWidget* label = gtk_label_new("The planner stopped working several times. Your saved tasks are kept.");
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(bar)), label);
  gtk_widget_show(label);
  gtk_widget_set_no_show_all(GTK_WIDGET(bar), TRUE);
  g_signal_connect(bar, "response", G_CALLBACK(crash_bar_answered), &shell);
  return bar;
}

// The page's web process ended without being asked to (a crash, the memory
// limit): the window would keep the last frame and ignore input. The page is
// loaded again, which restores the saved state; a page that keeps dying is
// left for the user to reload.
void web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  const bool crashed = reason == WEBKIT_WEB_PROCESS_CRASHED;
  std::fprintf(stderr, "dayloft: the page's web process %s\n", crashed ? "crashed" : "exceeded its memory limit");
  if (shell->reloads.allow(ReloadBudget::Clock::now())) {
    reload_page(*shell);
  } else {
    gtk_widget_show(GTK_WIDGET(shell->crash_bar));
  }
}

// --- window ---------------------------------------------------------------------------

void open_window(Shell& shell, const WindowConfig& config) {
  // The view comes first and starts loading before the window is built:
  // WebKit's processes take longest to start, and they start with a load.
  WebKitWebView* view = make_view(shell, config);
  shell.view = view;
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(web_process_terminated), &shell);
  g_signal_connect(view, "decide-policy", G_CALLBACK(keep_to_the_page), &shell);
  g_signal_connect(view, "permission-request", G_CALLBACK(decide_permission), nullptr);
  g_signal_connect(view, "show-notification", G_CALLBACK(notification_shown), &shell);
  g_signal_connect(view, "context-menu", G_CALLBACK(gtk_desktop::keep_editing_items), nullptr);
#ifdef DAYLOFT_BENCH
  g_signal_connect(view, "load-changed", G_CALLBACK(report_load), &shell);
#endif
  load_page_when_ready(shell);

  GtkWindow* window = make_window(shell, config);
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  shell.space_bar = make_space_bar(shell);
  shell.crash_bar = make_crash_bar(shell);
  gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(shell.crash_bar), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(shell.space_bar), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(view), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), column);
  gtk_desktop::paint_page_background(window, view);
  gtk_desktop::follow_text_scale(window, GTK_WIDGET(view), config.content_size.width);
  shell.window = window;
  shell.window_config = &config;
  check_space(shell);
  shell.sources.push_back(g_timeout_add_seconds(kSpaceCheckSeconds, +[](gpointer data) -> gboolean {
    check_space(*static_cast<Shell*>(data));
    return G_SOURCE_CONTINUE;
  }, &shell));

  // A page's window.close() (WebDriver's "close window" among them) closes the window.
  g_signal_connect(view, "close", G_CALLBACK(view_requested_close), window);
  g_signal_connect(window, "map-event", G_CALLBACK(clamp_to_frame), &shell);
  g_signal_connect(window, "destroy", G_CALLBACK(window_destroyed), &shell);

  if (config.visible) {
    gtk_widget_show_all(GTK_WIDGET(window));
    if (config.focus) gtk_window_present(window);
  }
}

// --- application ----------------------------------------------------------------------

void about_action(GSimpleAction*, GVariant*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  // Name and version only: no copyright, authors, website or licence.
  gtk_show_about_dialog(shell->window, "program-name", shell->context.identity.product_name.c_str(), "version",
                        shell->context.identity.version.c_str(), "logo", shell->icon.get(), nullptr);
}
void quit_action(GSimpleAction*, GVariant*, gpointer data) {
  g_application_quit(G_APPLICATION(static_cast<Shell*>(data)->app.get()));
}

// The menu bar for desktops that show an exported menu; its first submenu,
// the application's own, is returned in `app_menu` as well.
GMenuModel* build_menu(const Shell& shell, GObjectPtr<GMenuModel>& app_menu) {
  GMenu* bar = g_menu_new();
  const auto section = [](std::initializer_list<std::pair<const char*, const char*>> items) {
    GMenu* menu = g_menu_new();
    for (const auto& [label, action] : items) g_menu_append(menu, label, action);
    return GObjectPtr<GMenu>(menu);
  };
  const auto submenu = [&](const char* title, std::initializer_list<GObjectPtr<GMenu>> sections) {
    g_autoptr(GMenu) menu = g_menu_new();
    for (const GObjectPtr<GMenu>& s : sections) g_menu_append_section(menu, nullptr, G_MENU_MODEL(s.get()));
    g_menu_append_submenu(bar, title, G_MENU_MODEL(menu));
    return G_MENU_MODEL(menu);  // the bar holds a reference
  };
  const std::string about = "About " + shell.context.identity.product_name;
  const std::string quit = "Quit " + shell.context.identity.product_name;
  GMenuModel* app = submenu(shell.context.identity.product_name.c_str(),
                            {section({{about.c_str(), "app.about"}}),
                             section({{"Notify When a Block Starts", "app.notify-block-start"}}),
                             section({{"Close Window", "win.close"}, {quit.c_str(), "app.quit"}})});
  app_menu.reset(G_MENU_MODEL(g_object_ref(app)));
  submenu("File", {section({{"Close Window", "win.close"}})});
  submenu("Edit", {section({{"Undo", "app.undo"}, {"Redo", "app.redo"}}),
                   section({{"Cut", "app.cut"}, {"Copy", "app.copy"}, {"Paste", "app.paste"},
                            {"Select All", "app.select-all"}})});
  submenu("View", {section({{"Enter Full Screen", "win.fullscreen"}})});
  submenu("Window", {section({{"Minimize", "win.minimize"}, {"Zoom", "win.zoom"}}),
                     section({{"Close", "win.close"}})});
  submenu("Help", {section({})});
  return G_MENU_MODEL(bar);
}

void install_menu(Shell& shell) {
  static const GActionEntry app_actions[] = {
      {"about", about_action, nullptr, nullptr, nullptr, {}},
      {"quit", quit_action, nullptr, nullptr, nullptr, {}},
      {"undo", editing_action, nullptr, nullptr, nullptr, {}},
      {"redo", editing_action, nullptr, nullptr, nullptr, {}},
      {"cut", editing_action, nullptr, nullptr, nullptr, {}},
      {"copy", editing_action, nullptr, nullptr, nullptr, {}},
      {"paste", editing_action, nullptr, nullptr, nullptr, {}},
      {"select-all", editing_action, nullptr, nullptr, nullptr, {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(shell.app.get()), app_actions, G_N_ELEMENTS(app_actions), &shell);
  // A boolean state makes the item a check box in every menu built from the model.
  g_autoptr(GSimpleAction) notify = g_simple_action_new_stateful(
      "notify-block-start", nullptr, g_variant_new_boolean(shell.settings.notify_block_start));
  g_signal_connect(notify, "change-state", G_CALLBACK(notify_block_start_changed), &shell);
  g_action_map_add_action(G_ACTION_MAP(shell.app.get()), G_ACTION(notify));
  g_autoptr(GMenuModel) menu = build_menu(shell, shell.app_menu);
  gtk_application_set_menubar(shell.app.get(), menu);
  const char* quit_keys[] = {"<Primary>q", nullptr};
  const char* close_keys[] = {"<Primary>w", nullptr};
  gtk_application_set_accels_for_action(shell.app.get(), "app.quit", quit_keys);
  gtk_application_set_accels_for_action(shell.app.get(), "win.close", close_keys);
}

void startup(GApplication*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  shell->settings_file = settings_path(g_get_user_config_dir(), shell->context.identity.identifier);
  shell->settings = load_settings(shell->settings_file);
  install_menu(*shell);
  shell->user_content.reset(webkit_user_content_manager_new());
  install_page_settings(*shell);
  install_desktop_font(*shell);
  install_content_filter(*shell);
  shell->web_context.reset(make_web_context(*shell));
#ifdef DAYLOFT_AUTOMATION
  webkit_web_context_set_automation_allowed(shell->web_context.get(), TRUE);
  g_signal_connect(shell->web_context.get(), "automation-started", G_CALLBACK(automation_started), shell);
#endif
}

// The first launch opens the windows; a second launch of the application
// reaches this one instead and brings its window forward, so that there is
// never a second writer of the same storage.
void activate(GApplication*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (shell->window) {
    gtk_window_present(shell->window);
    return;
  }
  for (const WindowConfig& config : shell->context.config.windows) {
    if (config.create_at_start) open_window(*shell, config);
  }
}

// Every window gets the bundle's icons up to the largest size X11 takes, and
// the About dialog the 128 px one.
void set_default_icons(Shell& shell) {
  shell.icon = gtk_desktop::install_window_icons(shell.context.bundle.icons, shell.context.default_window_icon, 128);
}

// Ending the session (SIGTERM, SIGHUP) or Ctrl+C in a terminal quits the way
// Quit does, so WebKit can write out the page's storage before the process ends.
void quit_on_termination_signals(Shell& shell) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    shell.sources.push_back(g_unix_signal_add(signal, +[](gpointer app) -> gboolean {
      g_application_quit(G_APPLICATION(app));
      return G_SOURCE_CONTINUE;
    }, shell.app.get()));
  }
}

// One writer of the page's storage. The application's name on the session bus
// makes a second launch raise the running window (and then end); the lock on
// the data folder covers copies that cannot see each other on a bus (none
// reachable, or different buses). Registering explicitly turns a refused name
// into a start failure with its reason.
std::optional<std::string> register_single_instance(Shell& shell) {
  GApplication* app = G_APPLICATION(shell.app.get());
  g_autoptr(GError) error = nullptr;
  if (!g_application_register(app, nullptr, &error)) {
    return "cannot register " + shell.context.identity.identifier + " on the session bus: " + error->message;
  }
  if (g_application_get_is_remote(app)) return std::nullopt;  // g_application_run activates the running copy
  StorageLock::Attempt attempt = StorageLock::acquire(shell.folders.data);
  switch (attempt.outcome) {
    case StorageLock::Outcome::kAcquired:
      shell.lock = std::move(attempt.lock);
      return std::nullopt;
    case StorageLock::Outcome::kHeld:
      return "Dayloft is already running with the data in " + shell.folders.data;
    case StorageLock::Outcome::kFailed:
      break;
  }
  return attempt.reason;
}

// Names the display that could not be opened, so the line says what to fix.
std::string no_display_reason() {
  const char* x11 = g_getenv("DISPLAY");
  const char* wayland = g_getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) {
    return "cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set";
  }
  std::string names;
  if (wayland && *wayland) names = std::string("WAYLAND_DISPLAY=") + wayland;
  if (x11 && *x11) names += (names.empty() ? "" : " nor ") + std::string("DISPLAY=") + x11;
  return "cannot open the display " + names;
}

// WebKit opens an unauthenticated remote-inspector listener when these are
// set, through which anyone on the machine could run script in the page. The
// shipped program never offers one; the test-only automation build keeps them
// for debugging a driven session.
void forget_inspector_settings() {
#ifndef DAYLOFT_AUTOMATION
  g_unsetenv("WEBKIT_INSPECTOR_SERVER");
  g_unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
#endif
}

}  // namespace

ShellOutcome run_shell(HostContext context) {
  forget_inspector_settings();
  // No arguments: GTK would otherwise take options such as --display from argv.
  if (!gtk_init_check(nullptr, nullptr)) return {1, no_display_reason()};
  auto shell = std::make_unique<Shell>();
  shell->context = std::move(context);
  shell->folders =
      storage_folders(g_get_user_data_dir(), g_get_user_cache_dir(), shell->context.identity.identifier);
  if (auto problem = prepare_storage(shell->folders)) return {1, *problem};
  set_default_icons(*shell);
  gtk_desktop::prefer_dark_look();
  g_set_prgname(shell->context.identity.product_name.c_str());
  g_set_application_name(shell->context.identity.product_name.c_str());

  shell->app.reset(gtk_application_new(shell->context.identity.identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS));
  g_signal_connect(shell->app.get(), "startup", G_CALLBACK(startup), shell.get());
  g_signal_connect(shell->app.get(), "activate", G_CALLBACK(activate), shell.get());
  if (auto problem = register_single_instance(*shell)) return {1, *problem};
  quit_on_termination_signals(*shell);
  const int status = g_application_run(G_APPLICATION(shell->app.get()), 0, nullptr);
  if (shell->failure) return {1, *shell->failure};
  return {status, std::nullopt};
}

}  // namespace dayloft
