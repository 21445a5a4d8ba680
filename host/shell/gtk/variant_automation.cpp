/*
 * Configures the automation build: WebDriver may drive the window, and tests steer the file
 * chooser and the calendars' budget through environment variables read once by this_variant. When
 * prepare_web_context runs, it allows automation on the web context. Each session that starts is
 * given the product's name and version, and every view it asks for is answered with the shell's
 * one view. watch_view adds nothing.
 */
#include <cstdio>

#include "core/origin.h"
#include "shell/gtk/shell_state.h"
#include "shell/gtk/variant.h"

namespace dayloft::gtk_shell {
namespace {

// The shell's view as it is at the moment of asking: null once the window has been destroyed,
// since window_destroyed clears it.
WebKitWebView* automation_view(WebKitAutomationSession*, gpointer data) { return static_cast<Shell*>(data)->view; }

void automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
  webkit_application_info_set_name(info, shell->context.identity.product_name.c_str());
  const SemanticVersion& v = shell->context.package.version;
  webkit_application_info_set_version(info, static_cast<guint64>(v.major), static_cast<guint64>(v.minor),
                                      static_cast<guint64>(v.patch));
  webkit_automation_session_set_application_info(session, info);
  // The shell outlives every session, as it owns the web context.
  g_signal_connect(session, "create-web-view", G_CALLBACK(automation_view), shell);
}

}  // namespace

// The end-to-end tests drive Export Plan… and Restore From File… without a
// dialog: the file this variable names holds the answer.
constexpr char kFileChoiceVariable[] = "DAYLOFT_TEST_FILE_CHOICE";
// And give the calendars a budget of their own, "MILLISECONDS,STEPS".
constexpr char kCalendarBudgetVariable[] = "DAYLOFT_TEST_CALENDAR_BUDGET";

namespace {

// Both numbers are required: "250,4000" gives 250 ms and 4000 steps. Text that is unset or lacks
// either number gives nothing, which leaves the reader's own budget.
std::optional<calendar::Budget> budget_from(const char* text) {
  if (text == nullptr) return std::nullopt;
  unsigned long long ms = 0, steps = 0;
  if (std::sscanf(text, "%llu,%llu", &ms, &steps) != 2) return std::nullopt;
  return calendar::Budget{std::chrono::milliseconds(ms), steps};
}

}  // namespace

Variant this_variant(const HostContext&) {
  const char* answer = g_getenv(kFileChoiceVariable);
  // Automation is set here; the content filter stays on by default. An unset answer variable
  // leaves the answer empty.
  return {.shown_origin = std::string(kPageOrigin),
          .start_url = std::string(kPageStartUrl),
          .automation = true,
          .file_choice_answer = answer ? answer : "",
          .calendar_budget = budget_from(g_getenv(kCalendarBudgetVariable))};
}

void prepare_web_context(Shell& shell) {
  webkit_web_context_set_automation_allowed(shell.web_context.get(), TRUE);
  g_signal_connect(shell.web_context.get(), "automation-started", G_CALLBACK(automation_started), &shell);
}

void watch_view(Shell&, WebKitWebView*) {}

}  // namespace dayloft::gtk_shell
