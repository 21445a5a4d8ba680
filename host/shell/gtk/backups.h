#pragma once
// The plan in files the user owns. The page posts the whole plan, as a plan
// file's text, to an address of its own origin when it starts and after
// every change; the host writes the day's backup from it (a quiet moment
// after the change, at once before a rollover, and at quit: here; the writing
// itself: backup_writer.h), and exports and restores plan files
// (plan_files.h) once the page has sent it.
#include <webkit2/webkit2.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/backups.h"
#include "core/resolver.h"

namespace dayloft::gtk_shell {

struct Shell;

// The answer to a request of the page's view when it is a post of the plan
// (core/backups.h), and nothing for any other address. Only the page on its
// own origin is heard, so the build that shows the development server's page
// hands over none. A plan heard is left in `posted`, for take_posted_plan
// once the answer is sent: taking it may close the window (an export that
// waited for it), and the request goes with the window.
struct PostedPlan {
  std::string text;  // a plan file's text
  ListsHeld held = {true, true, true};
  std::optional<std::int64_t> saved_at_ms;
  bool now = false;
};
std::optional<Answer> plan_answer(Shell& shell, WebKitURISchemeRequest* request, std::optional<PostedPlan>& posted);
void take_posted_plan(Shell& shell, PostedPlan posted);

// Follows the page's loads: a page being loaded is not ready for a restore
// until it has sent its plan.
void watch_page_loads(Shell& shell, WebKitWebView* view);

// Tries again the backup that failed, if any (a newer one waiting goes
// instead): called once the disk has room again, so that the bar goes without
// waiting for the next change.
void retry_failed_backup(Shell& shell);

// At quit: writes the day's backup now if one is waiting, and answers the
// exports still waiting for the page with a failure.
void finish_plans_at_quit(Shell& shell);

}  // namespace dayloft::gtk_shell
