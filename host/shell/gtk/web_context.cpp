#include "shell/gtk/web_context.h"

#include <memory>
#include <optional>
#include <string>

#include "core/navigation.h"
#include "core/origin.h"
#include "core/permissions.h"
#include "core/resolver.h"
#include "shell/gtk/backups.h"
#include "shell/gtk/calendars.h"
#include "shell/gtk/shell_state.h"

namespace dayloft::gtk_shell {
namespace {

std::optional<std::string_view> shown_uri(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  if (uri == nullptr) return std::nullopt;
  return uri;
}

void finish_request(WebKitURISchemeRequest* request, Answer answer) {
  // The bytes hand the body over to GLib, which ends it with the last reference.
  auto body = std::make_unique<std::string>(std::move(answer.body));
  const std::string& text = *body;
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      text.data(), text.size(), [](gpointer p) { std::unique_ptr<std::string>(static_cast<std::string*>(p)); },
      body.release());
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

void serve_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // The plan posted by the page goes to the backups, the day's events come
  // from the calendars (once their worker has read them: the request is
  // kept until then), and every other address from the embedded page.
  std::optional<PostedPlan> posted;
  if (std::optional<Answer> answer = plan_answer(*shell, request, posted)) {
    finish_request(request, std::move(*answer));
    if (posted) take_posted_plan(*shell, std::move(*posted));
    return;
  }
  const std::shared_ptr<WebKitURISchemeRequest> kept(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)),
                                                      g_object_unref);
  if (answer_calendar_request(*shell, uri, [kept](Answer answer) { finish_request(kept.get(), std::move(answer)); })) {
    return;
  }
  finish_request(request, resolve(uri, shell->context.page.assets, kPageOrigin));
}

// The page's origin holds the permission from the start, since WebKit only lets a page
// ask for it from a click; a request is still answered by the same rule.
void grant_notifications_to_the_page(WebKitWebContext* context, gpointer) {
  g_autoptr(WebKitSecurityOrigin) page = webkit_security_origin_new_for_uri(std::string(kPageStartUrl).c_str());
  g_autoptr(GList) allowed = g_list_append(nullptr, page);
  webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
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
  if (may_navigate(uri ? uri : "", static_cast<Shell*>(data)->variant.shown_origin)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean decide_permission(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  const PermissionKind kind = WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request) ? PermissionKind::kNotifications
                                                                                  : PermissionKind::kOther;
  if (permission_granted(kind, shown_uri(view), kPageOrigin)) {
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

}  // namespace

GObjectPtr<WebKitWebContext> make_web_context(Shell& shell) {
  const StorageFolders& folders = shell.folders;
  g_autoptr(WebKitWebsiteDataManager) manager = webkit_website_data_manager_new(
      "base-data-directory", folders.data.c_str(), "base-cache-directory", folders.cache.c_str(), nullptr);
  GObjectPtr<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(manager));
  // Not registered as local, secure or CORS-enabled: the scheme's origin is
  // already a secure context, and as a local scheme the module script with
  // its crossorigin attribute would be refused.
  webkit_web_context_register_uri_scheme(context.get(), std::string(kPageScheme).c_str(), serve_request, &shell,
                                         nullptr);
  g_signal_connect(context.get(), "initialize-notification-permissions", G_CALLBACK(grant_notifications_to_the_page),
                   nullptr);
  // The web process runs in WebKit's bubblewrap sandbox: it sees no home
  // folder and no network, and the storage stays with the network process.
  webkit_web_context_set_sandbox_enabled(context.get(), TRUE);
  return context;
}

void guard_view(Shell& shell, WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(keep_to_the_page), &shell);
  g_signal_connect(view, "permission-request", G_CALLBACK(decide_permission), nullptr);
  g_signal_connect(view, "show-notification", G_CALLBACK(notification_shown), &shell);
}

bool showing_the_page(WebKitWebView* view) {
  const std::optional<std::string_view> uri = shown_uri(view);
  return uri && on_origin(*uri, kPageOrigin);
}

}  // namespace dayloft::gtk_shell
