#include "core/dev_server.h"
#include "shell/gtk/variant.h"

namespace dayloft::gtk_shell {

// The development build (never shipped) shows the development server's page,
// whose modules and hot-update socket all come from that server: no content
// filter, and navigation kept to that origin. The shipped build never loads
// anything from the development server.
Variant this_variant(const HostContext& context) {
  const std::string origin = dev_server_origin(context.build.dev_server);
  return {.shown_origin = origin, .start_url = origin + "/", .filter_loads = false};
}

void prepare_web_context(Shell&) {}
void watch_view(Shell&, WebKitWebView*) {}

}  // namespace dayloft::gtk_shell
