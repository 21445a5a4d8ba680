#include "shell/gtk/calendars.h"

#include <glib-unix.h>

#include <memory>
#include <utility>
#include <vector>

#include "core/day_turn.h"
#include "core/host_notices.h"
#include "core/origin.h"
#include "core/paths.h"
#include "shell/gtk/calendar_store.h"
#include "shell/gtk/compat.h"
#include "shell/gtk/file_writes.h"
#include "shell/gtk/notices.h"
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
  // What the window asked the store to read may have changed with them.
  shell.days.asked.reset();
  refresh_calendars_window(shell);
  if (shell.notices.calendar_bar) refresh_paused_bar(shell, shell.notices.calendar_bar);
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

// The day has turned (or the clock was set, or the computer woke): a display
// of today moves on to the new day, and the alarm is set for the next turn.
void day_may_have_turned(Shell& shell) {
  DayShown& days = shell.days;
  const calendar::LocalDay today = local_today();
  if (!(today == days.today)) {
    if (days.displayed) days.displayed = displayed_after_turn(*days.displayed, days.today, today);
    days.today = today;
    refresh_calendars_window(shell);
  }
  days.turn.arm_at(next_day_start(wall_seconds()));
}

void watch_day_turn(Shell& shell) {
  shell.days.today = local_today();
  if (shell.days.turn.fd() < 0) return;
  shell.sources.push_back(g_unix_fd_add(shell.days.turn.fd(), G_IO_IN, +[](gint, GIOCondition, gpointer data) -> gboolean {
    auto* shell = static_cast<Shell*>(data);
    shell->days.turn.acknowledge();
    day_may_have_turned(*shell);
    return G_SOURCE_CONTINUE;
  }, &shell));
  shell.days.turn.arm_at(next_day_start(wall_seconds()));
}

}  // namespace

void install_calendars(Shell& shell) {
  g_autofree gchar* settings =
      g_build_filename(g_get_user_config_dir(), shell.context.identity.identifier.c_str(), kSourcesFile, nullptr);
  CalendarStore::Options options;
  options.settings_file = settings;
  options.cache_folder = join_path(shell.folders.data, kCopiesFolder);
  if (shell.variant.calendar_budget) options.budget = *shell.variant.calendar_budget;
  shell.calendars = std::make_unique<CalendarStore>(std::move(options), [&shell] { sources_changed(shell); });
  watch_day_turn(shell);
  shell.calendars->load();
}

void finish_calendars_at_quit(Shell& shell) {
  if (shell.calendars) shell.calendars->stop();
}

bool answer_calendar_request(Shell& shell, std::string_view uri, std::function<void(Answer)> answer) {
  const calendars::EventsRequest request = calendars::read_events_request(uri, kPageOrigin);
  if (!request.matches) return false;
  if (request.day && request.shown) {
    // The day the page displays now, once its events are known; an answer
    // overtaken by a later request changes nothing.
    const std::uint64_t number = ++shell.days.requests;
    answer = [&shell, number, day = *request.day, answer = std::move(answer)](Answer given) {
      answer(std::move(given));
      if (number != shell.days.requests) return;
      shell.days.displayed = day;
      refresh_calendars_window(shell);
    };
  }
  if (!request.day) {
    answer(json_answer(400, "{\"error\":\"day=YYYY-MM-DD names no day\"}"));
  } else if (!shell.calendars) {
    answer(json_answer(200, calendars::day_json(*request.day, {})));
  } else {
    shell.calendars->answer_day(*request.day,
                                [answer = std::move(answer)](std::string json) { answer(json_answer(200, std::move(json))); });
  }
  return true;
}

void add_calendar(Shell& shell, const calendars::SourceArgument& argument, const std::string& label,
                  std::function<void(std::optional<std::string>)> done) {
  if (!shell.calendars) return done(std::string("calendars are not available in this build"));
  const std::string title = calendars::source_title(argument.kind, argument.location, label).title;
  shell.calendars->add(argument, label, [&shell, title, done = std::move(done)](std::optional<std::string> problem) {
    if (!problem) tell_page(shell, calendar_added(title));
    done(std::move(problem));
  });
}

namespace {

// A label's text as a mnemonic button's, its underscores kept.
std::string without_mnemonics(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '_') out += '_';
  }
  return out;
}

enum PausedAnswer { kResume = 1, kRemove = 2 };

void paused_bar_answered(GtkInfoBar*, gint response, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  CalendarStore* store = shell->calendars.get();
  if (store == nullptr || store->paused() == nullptr) return;
  if (response == kResume) return store->resume();
  if (response != kRemove) return;
  const auto& sources = store->sources();
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (sources[i].get() == store->paused()) return store->remove(i);
  }
}

}  // namespace

GtkWidget* make_paused_bar(Shell& shell, bool narrow) {
  GtkWidget* bar = gtk_info_bar_new();
  gtk_info_bar_set_message_type(GTK_INFO_BAR(bar), GTK_MESSAGE_WARNING);
  GtkWidget* text = gtk_label_new(nullptr);
  gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
  gtk_label_set_xalign(GTK_LABEL(text), 0);
  GtkWidget* content = gtk_info_bar_get_content_area(GTK_INFO_BAR(bar));
  GtkWidget* remove = nullptr;
  if (narrow) {
    // The main window is as narrow as the page: the buttons go under the
    // text, one above the other, a long title cut short rather than widen it.
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_label_set_max_width_chars(GTK_LABEL(text), 1);  // wraps at the width it is given
    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    for (const auto& [label, response] : {std::pair{"_Resume", kResume}, std::pair{"_Remove", kRemove}}) {
      GtkWidget* button = gtk_button_new_with_mnemonic(label);
      GtkLabel* shown = GTK_LABEL(gtk_bin_get_child(GTK_BIN(button)));
      gtk_label_set_ellipsize(shown, PANGO_ELLIPSIZE_END);
      gtk_label_set_max_width_chars(shown, 1);  // asks for no width: takes what the bar gives
      g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkWidget* button, gpointer bar) {
        gtk_info_bar_response(GTK_INFO_BAR(bar),
                              GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "response")));
      }), bar);
      g_object_set_data(G_OBJECT(button), "response", GINT_TO_POINTER(response));
      gtk_box_pack_start(GTK_BOX(buttons), button, TRUE, TRUE, 0);
      remove = button;
    }
    gtk_box_pack_start(GTK_BOX(column), text, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), buttons, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(content), column, TRUE, TRUE, 0);
    gtk_widget_show_all(column);
  } else {
    gtk_container_add(GTK_CONTAINER(content), text);
    gtk_widget_show(text);
    gtk_info_bar_add_button(GTK_INFO_BAR(bar), "_Resume", kResume);
    remove = gtk_info_bar_add_button(GTK_INFO_BAR(bar), "_Remove", kRemove);
  }
  g_object_set_data(G_OBJECT(bar), "text", text);
  g_object_set_data(G_OBJECT(bar), "remove", remove);
  g_signal_connect(bar, "response", G_CALLBACK(paused_bar_answered), &shell);
  gtk_widget_set_no_show_all(bar, TRUE);
  refresh_paused_bar(shell, bar);
  return bar;
}

void refresh_paused_bar(Shell& shell, GtkWidget* bar) {
  const CalendarSource* paused = shell.calendars ? shell.calendars->paused() : nullptr;
  if (paused) {
    const std::string title = paused->title().title;
    // The app as the user knows it: its window's title.
    const std::string& app = shell.window_config ? shell.window_config->title : shell.context.identity.product_name;
    gtk_label_set_text(GTK_LABEL(g_object_get_data(G_OBJECT(bar), "text")),
                       calendars::paused_notice(app, title).c_str());
    // The button's own label, so that its ellipsizing stays.
    GtkWidget* remove = GTK_WIDGET(g_object_get_data(G_OBJECT(bar), "remove"));
    gtk_label_set_text_with_mnemonic(GTK_LABEL(gtk_bin_get_child(GTK_BIN(remove))),
                                     ("_Remove \u201C" + without_mnemonics(title) + "\u201D").c_str());
  }
  gtk_widget_set_visible(bar, paused != nullptr);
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
