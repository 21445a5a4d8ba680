#pragma once
// The benchmark builds' report: a monotonic timestamp on standard output when
// the start address has loaded ("load-finished <ns>") and when a frame with
// its content has been drawn ("content-drawn <ns>").
#include <webkit2/webkit2.h>

namespace dayloft::gtk_shell {

struct Shell;

void report_start_timing(Shell& shell, WebKitWebView* view);

}  // namespace dayloft::gtk_shell
