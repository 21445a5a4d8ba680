#include "shell/gtk/content_filter.h"

#include <string>

#include "core/navigation.h"
#include "core/origin.h"
#include "shell/gtk/shell_state.h"

namespace dayloft::gtk_shell {
namespace {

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
    shell.quit();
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
  webkit_user_content_filter_store_save(filter_store, filter_name().c_str(), source, shell->pending.get(),
                                        content_filter_saved, shell);
}

}  // namespace

// Every load off the page's origin is blocked, whatever asks for it: the page
// has nothing to fetch elsewhere, and script that found its way in could not
// send the user's tasks anywhere. WebKit compiles the rules into the cache
// folder on the first start; later starts load them compiled.
void install_content_filter(Shell& shell) {
  if (!shell.variant.filter_loads) {
    shell.filter_ready = true;
    return;
  }
  g_autofree gchar* path = g_build_filename(shell.folders.cache.c_str(), "content-filters", nullptr);
  g_autoptr(WebKitUserContentFilterStore) store = webkit_user_content_filter_store_new(path);
  webkit_user_content_filter_store_load(store, filter_name().c_str(), shell.pending.get(), content_filter_loaded,
                                        &shell);
}

void load_page_when_ready(Shell& shell) {
  if (!shell.view) return;
  const std::string& page = shell.variant.start_url;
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

}  // namespace dayloft::gtk_shell
