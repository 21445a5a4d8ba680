#include "shell/gtk/calendars.h"

#include <memory>
#include <utility>
#include <vector>

#include "core/origin.h"
#include "core/paths.h"
#include "shell/gtk/calendar_store.h"
#include "shell/gtk/compat.h"
#include "shell/gtk/file_writes.h"
#include "shell/gtk/plan_json.h"
#include "shell/gtk/shell_state.h"
#include "shell/gtk/web_context.h"

namespace dayloft::gtk_shell {
namespace {

// The sources' own settings file, apart from the other settings: it holds
// subscription addresses, which are secrets, and is kept at 0600.
constexpr char kSourcesFile[] = "calendars.conf";
constexpr char kCopiesFolder[] = "calendars";

void sources_changed(Shell& shell) {
  if (shell.view && showing_the_page(shell.view)) {
    compat::run_page_script(shell.view, calendars::calendars_changed_script());
  }
  refresh_calendars_window(shell);
}

Answer json_answer(int status, std::string body) {
  Answer answer;
  answer.status = status;
  answer.content_type = "application/json";
  // A day's events change with the sources: never kept by the view.
  answer.headers.emplace_back("Cache-Control", "no-store");
  answer.body = std::move(body);
  return answer;
}

}  // namespace

void install_calendars(Shell& shell) {
  g_autofree gchar* config = g_build_filename(g_get_user_config_dir(), shell.context.identity.identifier.c_str(), nullptr);
  CalendarStore::Options options;
  options.settings_file = join_path(config, kSourcesFile);
  options.cache_folder = join_path(shell.folders.data, kCopiesFolder);
  shell.calendars = std::make_unique<CalendarStore>(std::move(options), [&shell] { sources_changed(shell); });
  shell.calendars->load();
}

std::optional<Answer> calendar_answer(Shell& shell, std::string_view uri) {
  const calendars::EventsRequest request = calendars::read_events_request(uri, kPageOrigin);
  if (!request.matches) return std::nullopt;
  if (!request.day) return json_answer(400, "{\"error\":\"day=YYYY-MM-DD names no day\"}");
  if (!shell.calendars) return json_answer(200, calendars::day_json(*request.day, {}));
  return json_answer(200, shell.calendars->day_json(*request.day));
}

std::optional<std::string> add_calendar(Shell& shell, const calendars::SourceArgument& argument,
                                        const std::string& label) {
  if (!shell.calendars) return std::string("calendars are not available in this build");
  return shell.calendars->add(argument, label);
}

std::optional<std::string> export_schedule(Shell& shell, GFile* file) {
  if (!shell.plans.latest) return std::string("the plan has not been loaded yet");
  const std::optional<std::vector<calendars::Block>> blocks = schedule_blocks(read_plan(*shell.plans.latest));
  if (!blocks) return std::string("the plan could not be read");
  const std::string text = calendars::schedule_ics(*blocks, g_get_real_time() / 1000);
  g_autofree gchar* path = g_file_get_path(file);
  if (path == nullptr) return std::string("it is not a local file");
  g_autoptr(GError) error = nullptr;
  if (!write_whole(path, text, 0666, &error)) return write_failure(error);
  return std::nullopt;
}

}  // namespace dayloft::gtk_shell
