#pragma once
// Differences between the WebKitGTK versions the shell builds against, each
// one function with its version check inside; the rest of the shell has none.
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <utility>

namespace dayloft::gtk_shell::compat {

// Runs `script` in the view's main frame, ignoring its result.
inline void run_page_script(WebKitWebView* view, const std::string& script) {
#if WEBKIT_CHECK_VERSION(2, 40, 0)
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
#else
  webkit_web_view_run_javascript(view, script.c_str(), nullptr, nullptr, nullptr);
#endif
}

// Calls the body of an async function (`body` may return a promise) in the
// view's main frame and runs `done` once it has settled without an error.
// WebKitGTK 2.40 brought this call; the benchmark builds, its only users,
// need that version.
template <typename Done>
void call_page_function(WebKitWebView* view, const char* body, Done done) {
  const auto finished = [](GObject* source, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<Done> done(static_cast<Done*>(data));
    g_autoptr(GError) error = nullptr;
    g_autoptr(JSCValue) value =
        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (value) (*done)();
  };
  webkit_web_view_call_async_javascript_function(view, body, -1, nullptr, nullptr, nullptr, nullptr, finished,
                                                 std::make_unique<Done>(std::move(done)).release());
}

}  // namespace dayloft::gtk_shell::compat
