#include "shell/gtk/file_dialogs.h"

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <utility>

#include "core/backups.h"
#include "core/host_notices.h"
#include "shell/gtk/backup_writer.h"
#include "shell/gtk/calendar_store.h"
#include "shell/gtk/calendars.h"
#include "shell/gtk/desktop.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/notices.h"
#include "shell/gtk/plan_files.h"
#include "shell/gtk/settings_file.h"
#include "shell/gtk/shell_state.h"

namespace dayloft::gtk_shell {
namespace {

using Chosen = void (*)(Shell&, GFile*);

constexpr const char* kFolderKey = "dayloft-folder";

// Has `chooser` open in `folder`, and remembers it: a chooser that is never
// shown (the automation build's) tells no folder of its own.
void open_in(GtkFileChooser* chooser, const char* folder) {
  gtk_file_chooser_set_current_folder(chooser, folder);
  g_object_set_data_full(G_OBJECT(chooser), kFolderKey, g_strdup(folder), g_free);
}

// The automation build's answer to a chooser, from the file the tests write:
// a path, or nothing (cancelled). The folder the chooser would have opened in
// goes beside it ("<answer>.folder"), for the tests to see.
void answer_from_tests(Shell& shell, GtkFileChooser* chooser, Chosen chosen) {
  const auto* folder = static_cast<const char*>(g_object_get_data(G_OBJECT(chooser), kFolderKey));
  const std::string folder_file = shell.variant.file_choice_answer + ".folder";
  g_file_set_contents(folder_file.c_str(), folder ? folder : "", -1, nullptr);
  g_autofree gchar* answer = nullptr;
  if (!g_file_get_contents(shell.variant.file_choice_answer.c_str(), &answer, nullptr, nullptr)) return;
  g_strstrip(answer);
  if (*answer == '\0') return;
  g_autoptr(GFile) file = g_file_new_for_path(answer);
  chosen(shell, file);
}

struct Pending {
  Shell* shell;
  Chosen chosen;
};

void answered(GtkNativeDialog* dialog, gint response, gpointer data) {
  const Pending pending = *static_cast<Pending*>(data);
  delete static_cast<Pending*>(data);
  GObjectPtr<GtkNativeDialog> owned(dialog);  // the reference taken when it was shown
  if (response != GTK_RESPONSE_ACCEPT) return;
  g_autoptr(GFile) file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
  if (file) pending.chosen(*pending.shell, file);
}

// Shows the chooser; its reference passes to the answer.
void run_chooser(Shell& shell, GObjectPtr<GtkFileChooserNative> chooser, Chosen chosen) {
  if (!shell.variant.file_choice_answer.empty()) {
    answer_from_tests(shell, GTK_FILE_CHOOSER(chooser.get()), chosen);
    return;
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser.get()), TRUE);
  g_signal_connect(chooser.get(), "response", G_CALLBACK(answered), (new Pending{&shell, chosen}));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser.release()));
}

// A message box over the window (the Calendars window when it is open):
// what went wrong with a file the user chose.
void tell(Shell& shell, const std::string& title, const std::string& detail) {
  GtkWindow* parent = shell.calendars_window ? shell.calendars_window : shell.window;
  GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_ERROR,
                                          GTK_BUTTONS_CLOSE, "%s", title.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(box), "%s", detail.c_str());
  gtk_desktop::wear_page_palette(GTK_WINDOW(box));
  g_signal_connect(box, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(box);
}

// Where a file the user chose went, as they read it ("~/Documents/…").
std::string where(GFile* file) {
  g_autofree gchar* path = g_file_get_path(file);
  return path ? std::string(path) : display_name(file);
}

void export_chosen(Shell& shell, GFile* file) {
  if (const std::optional<std::string> problem = export_plan(shell, file)) {
    tell(shell, "The plan could not be exported", "Writing " + display_name(file) + " failed: " + *problem + ".");
  } else {
    tell_page(shell, plan_exported(where(file), g_get_home_dir()));
  }
}

void restore_chosen(Shell& shell, GFile* file) { offer_restore(shell, file); }

void calendar_chosen(Shell& shell, GFile* file) {
  g_autofree gchar* path = g_file_get_path(file);
  if (path == nullptr) {
    tell(shell, "The calendar could not be added", display_name(file) + " is not a local file.");
    return;
  }
  // The next Add File… opens where this file is, added or not: the user
  // went there to find calendars.
  g_autofree gchar* folder = g_path_get_dirname(path);
  if (shell.settings.calendar_folder != folder) {
    shell.settings.calendar_folder = folder;
    std::string error;
    if (!save_settings(shell.settings_file, shell.settings, &error)) {
      g_printerr("%s: could not save the settings: %s\n", shell.context.identity.product_name.c_str(), error.c_str());
    }
  }
  // The file is read by the calendars' worker; the answer comes when it has.
  add_calendar(shell, {calendars::SourceKind::kFile, path, std::nullopt}, "",
               [&shell](std::optional<std::string> problem) {
                 // A quit before the answer needs no message box.
                 if (problem && shell.calendars && !shell.calendars->stopped()) {
                   tell(shell, "The calendar could not be added", *problem + ".");
                 }
               });
}

void schedule_export_chosen(Shell& shell, GFile* file) {
  if (const std::optional<std::string> problem = export_schedule(shell, file)) {
    tell(shell, "The schedule could not be exported", "Writing " + display_name(file) + " failed: " + *problem + ".");
  } else {
    tell_page(shell, schedule_exported(where(file), g_get_home_dir()));
  }
}

std::string today_text() {
  g_autoptr(GDateTime) now = g_date_time_new_now_local();
  g_autofree gchar* text = g_date_time_format(now, "%Y-%m-%d");
  return text;
}

}  // namespace

void choose_export_file(Shell& shell) {
  GObjectPtr<GtkFileChooserNative> dialog(
      gtk_file_chooser_native_new("Export Plan", shell.window, GTK_FILE_CHOOSER_ACTION_SAVE, "_Export", "_Cancel"));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  open_in(chooser, documents ? documents : g_get_home_dir());
  gtk_file_chooser_set_current_name(chooser, ("dayloft-plan-" + today_text() + ".json").c_str());
  run_chooser(shell, std::move(dialog), export_chosen);
}

void choose_restore_file(Shell& shell) {
  GObjectPtr<GtkFileChooserNative> dialog(
      gtk_file_chooser_native_new("Restore From File", shell.window, GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel"));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
  const std::string folder = backups_folder(shell);
  g_mkdir_with_parents(folder.c_str(), 0700);
  open_in(chooser, folder.c_str());
  GtkFileFilter* filter = gtk_file_filter_new();  // floating: the chooser takes it
  gtk_file_filter_set_name(filter, "Plan files (.json)");
  gtk_file_filter_add_pattern(filter, "*.json");
  gtk_file_chooser_add_filter(chooser, filter);
  run_chooser(shell, std::move(dialog), restore_chosen);
}

void choose_calendar_file(Shell& shell) {
  GtkWindow* parent = shell.calendars_window ? shell.calendars_window : shell.window;
  GObjectPtr<GtkFileChooserNative> dialog(
      gtk_file_chooser_native_new("Add Calendar File", parent, GTK_FILE_CHOOSER_ACTION_OPEN, "_Add", "_Cancel"));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
  gtk_file_chooser_set_local_only(chooser, TRUE);
  // Where the last calendar file was, else the home folder; never the empty
  // Recent the chooser would open in by itself.
  const std::string& last = shell.settings.calendar_folder;
  const bool there = !last.empty() && g_file_test(last.c_str(), G_FILE_TEST_IS_DIR);
  open_in(chooser, there ? last.c_str() : g_get_home_dir());
  GtkFileFilter* filter = gtk_file_filter_new();  // floating: the chooser takes it
  gtk_file_filter_set_name(filter, "Calendars (.ics)");
  gtk_file_filter_add_pattern(filter, "*.ics");
  gtk_file_filter_add_pattern(filter, "*.ICS");
  gtk_file_filter_add_mime_type(filter, "text/calendar");
  gtk_file_chooser_add_filter(chooser, filter);
  run_chooser(shell, std::move(dialog), calendar_chosen);
}

void choose_schedule_export_file(Shell& shell) {
  GObjectPtr<GtkFileChooserNative> dialog(gtk_file_chooser_native_new(
      "Export Schedule as Calendar", shell.window, GTK_FILE_CHOOSER_ACTION_SAVE, "_Export", "_Cancel"));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  open_in(chooser, documents ? documents : g_get_home_dir());
  gtk_file_chooser_set_current_name(chooser, ("dayloft-schedule-" + today_text() + ".ics").c_str());
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, "Calendars (.ics)");
  gtk_file_filter_add_pattern(filter, "*.ics");
  gtk_file_chooser_add_filter(chooser, filter);
  run_chooser(shell, std::move(dialog), schedule_export_chosen);
}

}  // namespace dayloft::gtk_shell
