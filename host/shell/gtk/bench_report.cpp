#include "shell/gtk/bench_report.h"

#include <cstdio>
#include <ctime>

#include "shell/gtk/compat.h"
#include "shell/gtk/shell_state.h"

namespace dayloft::gtk_shell {
namespace {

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

void report_load(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  // The empty document that starts WebKit's processes early is not the page.
  const char* uri = webkit_web_view_get_uri(view);
  if (uri == nullptr || static_cast<Shell*>(data)->variant.start_url != uri) return;
  report("load-finished");
  compat::call_page_function(view, kContentDrawn, [] { report("content-drawn"); });
}

}  // namespace

void report_start_timing(Shell& shell, WebKitWebView* view) {
  g_signal_connect(view, "load-changed", G_CALLBACK(report_load), &shell);
}

}  // namespace dayloft::gtk_shell
