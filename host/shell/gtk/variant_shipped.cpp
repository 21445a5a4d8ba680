/*
 * The shipped build: the embedded page's origin, the content filter on, automation off, and no
 * extra hooks.
 */
#include "core/origin.h"
#include "shell/gtk/variant.h"

namespace dayloft::gtk_shell {

Variant this_variant(const HostContext&) {
  return {.shown_origin = std::string(kPageOrigin), .start_url = std::string(kPageStartUrl)};
}

void prepare_web_context(Shell&) {}
void watch_view(Shell&, WebKitWebView*) {}

}  // namespace dayloft::gtk_shell
