#pragma once
// What sets one build of the program apart from the others. Each build links
// exactly one variant_*.cpp (chosen per target in host/CMakeLists.txt):
//   variant_shipped.cpp      the app itself; never allows automation
//   variant_dev.cpp          shows the development server's page (Vite with
//                            hot module replacement) instead of the embedded
//                            one, and may navigate on that origin only
//   variant_automation.cpp   test-only: lets WebKitWebDriver drive the window,
//                            and lets the tests answer the file chooser
//   variant_bench.cpp        benchmark: prints monotonic timestamps when the
//                            page has loaded and drawn
//   variant_bench_blank.cpp  the same for an empty document instead of the page
// The rest of the shell has no build conditions.
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "core/calendar.h"
#include "core/context.h"

namespace dayloft::gtk_shell {

struct Shell;

// A document of nothing, that the view may show before the page.
inline constexpr char kEmptyDocument[] = "about:blank";

struct Variant {
  // The origin whose documents the window shows and may navigate on.
  std::string shown_origin;
  // The first address the window loads.
  std::string start_url;
  // Whether WebKit's content filter keeps every load on the page's origin.
  bool filter_loads = true;
  // Whether WebDriver may drive the view; such a build also keeps WebKit's
  // inspector variables, for debugging a driven session.
  bool automation = false;
  // Test-only: a file whose text answers the file chooser (a path, or
  // nothing for a cancelled dialog) instead of showing it. Empty in every
  // build but the automation build.
  std::string file_choice_answer{};
  // Test-only: the calendars' reading budget, small enough that a costly
  // calendar of a test's own goes over it at once. Nothing (the reader's
  // own) in every build but the automation build.
  std::optional<calendar::Budget> calendar_budget{};
};

Variant this_variant(const HostContext& context);

// Called once the web context is made, and once the view is made (before it loads).
void prepare_web_context(Shell& shell);
void watch_view(Shell& shell, WebKitWebView* view);

}  // namespace dayloft::gtk_shell
