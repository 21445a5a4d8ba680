// The Calendars window: the sources with their state, and the buttons that
// add a file, add a subscription and remove the selected source; above them,
// while calendars are paused after the last run died reading one, the same
// warning as the main window's, with "Resume" and "Remove …".
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "core/day_turn.h"
#include "shell/gtk/calendar_store.h"
#include "shell/gtk/calendars.h"
#include "shell/gtk/desktop.h"
#include "shell/gtk/file_dialogs.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/shell_state.h"

namespace dayloft::gtk_shell {
namespace {

using calendars::SourceKind;

// `events`: the source's line for the displayed day's events, "" while they
// are not known.
std::string state_line(const CalendarSource& source, const std::string& events) {
  // Builds the row's state line by precedence. A paused source shows only "Paused". A source
  // reading or fetching with no copy yet shows only that word. Otherwise the line joins the day's
  // events (when known), when the copy was made, and any refresh or read in progress with " · ".
  // Example: a file source copied today at 09:05, events unknown, not busy, gives "Read 09:05";
  // with an events line E and a read running it gives "E · read 09:05 · reading…".
  if (source.held) return "Paused";
  if (source.reading && !source.has_copy) return "Reading…";
  if (source.fetching && !source.has_copy) return "Fetching…";
  std::string line;
  // The events line is shown only for a copy with no problem, so a copy that is not a calendar or
  // too costly to read starts the line empty.
  if (source.has_copy && source.copy_problem.empty()) line = events;
  if (source.copied_at) {
    g_autoptr(GDateTime) at = g_date_time_new_from_unix_local(*source.copied_at);
    g_autoptr(GDateTime) now = g_date_time_new_now_local();
    // Today means the same year and day of year in local time; any other day adds the day and
    // month to the time.
    const bool today = g_date_time_get_year(at) == g_date_time_get_year(now) &&
                       g_date_time_get_day_of_year(at) == g_date_time_get_day_of_year(now);
    g_autofree gchar* when = g_date_time_format(at, today ? "%H:%M" : "%e %b %H:%M");
    const std::string read = source.kind == SourceKind::kFile ? "read " : "updated ";
    // g_strstrip removes the space that %e puts before a one-digit day, so " 5 Mar 14:20" becomes
    // "5 Mar 14:20". The first part is capitalised only when it opens the line, e.g. "Last copy
    // from 5 Mar 14:20" for a subscription with no events line.
    line += (line.empty() ? (source.kind == SourceKind::kFile ? "Read " : "Last copy from ") : " · " + read) +
            g_strstrip(when);
  }
  // Fetching with no copy has already returned above, so here a copy stays shown and the fetch
  // reads as a refresh of it.
  if (source.fetching) line += line.empty() ? "Refreshing…" : " · refreshing…";
  if (source.reading && source.has_copy) line += line.empty() ? "Reading…" : " · reading…";
  return line;
}

// Every text line in a row is left-aligned and cut with an ellipsis when too long; `style`, when
// given, adds one style class such as "dim-label".
GtkWidget* label(const std::string& text, const char* style) {
  GtkWidget* widget = gtk_label_new(text.c_str());
  gtk_label_set_xalign(GTK_LABEL(widget), 0);
  gtk_label_set_ellipsize(GTK_LABEL(widget), PANGO_ELLIPSIZE_END);
  if (style) gtk_style_context_add_class(gtk_widget_get_style_context(widget), style);
  return widget;
}

// One list row per source: an icon by kind, the bold title, the detail line, the state line when
// not empty, then a warning line for each problem. Rows are inserted in the store's order, and
// remove_clicked relies on a row's index being its source's index.
GtkWidget* source_row(const CalendarSource& source, const std::string& events) {
  const calendars::SourceTitle shown = source.title();
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  g_object_set(row, "margin", 10, nullptr);
  GtkWidget* icon = gtk_image_new_from_icon_name(
      source.kind == SourceKind::kFile ? "x-office-calendar-symbolic" : "network-server-symbolic", GTK_ICON_SIZE_DND);
  gtk_widget_set_valign(icon, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(row), icon, FALSE, FALSE, 0);
  GtkWidget* lines = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* title = label(shown.title, nullptr);
  // The title is escaped into the markup so that a title holding characters such as & or < shows
  // as text instead of breaking the label.
  g_autofree gchar* bold = g_markup_printf_escaped("<b>%s</b>", shown.title.c_str());
  gtk_label_set_markup(GTK_LABEL(title), bold);
  gtk_box_pack_start(GTK_BOX(lines), title, FALSE, FALSE, 0);
  const std::string detail = source.kind == SourceKind::kFile ? shown.detail : "Subscription · " + shown.detail;
  gtk_box_pack_start(GTK_BOX(lines), label(detail, "dim-label"), FALSE, FALSE, 0);
  if (const std::string state = state_line(source, events); !state.empty()) {
    gtk_box_pack_start(GTK_BOX(lines), label(state, "dim-label"), FALSE, FALSE, 0);
  }
  // What keeps the copy from showing (not a calendar, too costly to read),
  // then what went wrong with the last read or fetch: a line each.
  for (const std::string& text : {source.copy_problem, source.error}) {
    // Empty texts are skipped, which also makes indexing the first character below valid.
    if (text.empty()) continue;
    GtkWidget* problem = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(problem), gtk_image_new_from_icon_name("dialog-warning-symbolic", GTK_ICON_SIZE_MENU),
                       FALSE, FALSE, 0);
    std::string shown = text;
    // Only the first byte is raised to upper case, and only when it is an ASCII letter.
    shown[0] = static_cast<char>(g_ascii_toupper(shown[0]));
    GtkWidget* line = label(shown, "error");
    // Problem lines wrap instead of being cut, so the whole reason can be read.
    gtk_label_set_ellipsize(GTK_LABEL(line), PANGO_ELLIPSIZE_NONE);
    gtk_label_set_line_wrap(GTK_LABEL(line), TRUE);
    gtk_box_pack_start(GTK_BOX(problem), line, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(lines), problem, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(row), lines, TRUE, TRUE, 0);
  // The row is inserted into a list that may already be on screen, and GTK 3 widgets start hidden,
  // so the row shows its own children.
  gtk_widget_show_all(row);
  return row;
}

// Dialogs sit over the Calendars window while it is open, else over the main window.
GtkWindow* parent_window(Shell& shell) { return shell.calendars_window ? shell.calendars_window : shell.window; }

// Remove is enabled only while a row is selected; a null row means the selection was cleared.
void selection_changed(GtkListBox* list, GtkListBoxRow* row, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (shell->calendars_remove) gtk_widget_set_sensitive(shell->calendars_remove, row != nullptr);
  (void)list;
}

// Removes the source at the selected row's index, counting on rows being in the same order as the
// store's sources. It does nothing when the window's list or the store is gone, or nothing is
// selected.
void remove_clicked(GtkButton*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (!shell->calendars_list || !shell->calendars) return;
  GtkListBoxRow* row = gtk_list_box_get_selected_row(shell->calendars_list);
  if (row == nullptr) return;
  shell->calendars->remove(static_cast<std::size_t>(gtk_list_box_row_get_index(row)));
}

void add_file_clicked(GtkButton*, gpointer data) { choose_calendar_file(*static_cast<Shell*>(data)); }

// The widgets the response handler reads, plus the shell. They belong to the dialog object as its
// "parts" data and are deleted when that data is freed.
struct SubscriptionDialog {
  Shell* shell;
  GtkEntry* address;
  GtkEntry* label;
  GtkLabel* problem;
};

void show_problem(GtkLabel* label, std::string text) {
  if (!text.empty()) text[0] = static_cast<char>(g_ascii_toupper(text[0]));
  gtk_label_set_text(label, (text + ".").c_str());
  gtk_widget_show(GTK_WIDGET(label));
}

// Any answer other than Add, such as Cancel or closing the dialog, destroys it. On Add, the
// address is parsed. An address that does not parse, or that names a file rather than a
// subscription, keeps the dialog open with the reason shown.
void subscription_answered(GtkDialog* dialog, gint response, gpointer data) {
  auto* parts = static_cast<SubscriptionDialog*>(data);
  if (response != GTK_RESPONSE_ACCEPT) {
    gtk_widget_destroy(GTK_WIDGET(dialog));
    return;
  }
  const calendars::SourceArgument argument = calendars::read_source_argument(gtk_entry_get_text(parts->address));
  std::optional<std::string> problem = argument.problem;
  if (!problem && argument.kind != SourceKind::kSubscription) problem = "enter an https://, http:// or webcal:// address";
  if (problem) return show_problem(parts->problem, *problem);  // the dialog stays, with what was typed
  // The label is trimmed of surrounding spaces and may be empty, since the field is optional.
  g_autofree gchar* label = g_strstrip(g_strdup(gtk_entry_get_text(parts->label)));
  // The store answers for a subscription at once; the dialog is kept alive
  // until then all the same.
  GObjectPtr<GtkWidget> kept(GTK_WIDGET(g_object_ref(dialog)));
  // The dialog's extra reference moves into a shared_ptr because std::function needs a copyable
  // callable; the reference is dropped when the last copy of the callback goes.
  add_calendar(*parts->shell, argument, label,
               [kept = std::shared_ptr<GtkWidget>(kept.release(), g_object_unref)](std::optional<std::string> problem) {
                 // Success destroys the dialog. A refusal shows its reason in the dialog, with the
                 // parts looked up on the object and used only when it still carries them.
                 if (!problem) return gtk_widget_destroy(kept.get());
                 auto* parts = static_cast<SubscriptionDialog*>(g_object_get_data(G_OBJECT(kept.get()), "parts"));
                 if (parts) show_problem(parts->problem, *problem);
               });
}

// Builds the modal Add Subscription dialog. Add is the default response but starts disabled, and
// is enabled while the address field holds any text; Enter in either field triggers it once
// enabled.
void add_subscription_clicked(GtkButton*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  GtkWidget* dialog = GTK_WIDGET(g_object_new(GTK_TYPE_DIALOG, "use-header-bar", TRUE, "title", "Add Subscription",
                                              "transient-for", parent_window(*shell), "modal", TRUE,
                                              "destroy-with-parent", TRUE, "resizable", FALSE, nullptr));
  gtk_desktop::wear_page_palette(GTK_WINDOW(dialog));
  gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL);
  GtkWidget* add = gtk_dialog_add_button(GTK_DIALOG(dialog), "_Add", GTK_RESPONSE_ACCEPT);
  gtk_style_context_add_class(gtk_widget_get_style_context(add), GTK_STYLE_CLASS_SUGGESTED_ACTION);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_dialog_set_response_sensitive(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT, FALSE);

  GtkWidget* grid = gtk_grid_new();
  g_object_set(grid, "margin", 18, "row-spacing", 10, "column-spacing", 12, nullptr);
  GtkWidget* address = gtk_entry_new();
  gtk_entry_set_placeholder_text(GTK_ENTRY(address), "https://… or webcal://…");
  gtk_entry_set_activates_default(GTK_ENTRY(address), TRUE);
  gtk_entry_set_width_chars(GTK_ENTRY(address), 40);
  gtk_entry_set_input_purpose(GTK_ENTRY(address), GTK_INPUT_PURPOSE_URL);
  GtkWidget* name = gtk_entry_new();
  gtk_entry_set_placeholder_text(GTK_ENTRY(name), "Optional");
  gtk_entry_set_activates_default(GTK_ENTRY(name), TRUE);
  GtkWidget* address_label = gtk_label_new_with_mnemonic("_Address");
  gtk_label_set_mnemonic_widget(GTK_LABEL(address_label), address);
  gtk_label_set_xalign(GTK_LABEL(address_label), 1);
  GtkWidget* name_label = gtk_label_new_with_mnemonic("_Label");
  gtk_label_set_mnemonic_widget(GTK_LABEL(name_label), name);
  gtk_label_set_xalign(GTK_LABEL(name_label), 1);
  GtkWidget* note = gtk_label_new("The address is kept private: only its host name and the label are shown.");
  gtk_style_context_add_class(gtk_widget_get_style_context(note), "dim-label");
  gtk_label_set_xalign(GTK_LABEL(note), 0);
  gtk_label_set_line_wrap(GTK_LABEL(note), TRUE);
  GtkWidget* problem = gtk_label_new("");
  gtk_style_context_add_class(gtk_widget_get_style_context(problem), "error");
  gtk_label_set_xalign(GTK_LABEL(problem), 0);
  gtk_label_set_line_wrap(GTK_LABEL(problem), TRUE);
  gtk_grid_attach(GTK_GRID(grid), address_label, 0, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), address, 1, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), name_label, 0, 1, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), name, 1, 1, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), note, 1, 2, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), problem, 1, 3, 1, 1);
  gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), grid);
  gtk_widget_show_all(grid);
  // Hidden after show_all, so the problem line appears only when show_problem reveals it.
  gtk_widget_hide(problem);

  // The handler gets the dialog as its data and enables Add exactly when the address text is not
  // empty.
  g_signal_connect(address, "changed", G_CALLBACK(+[](GtkEditable* entry, gpointer dialog) {
    gtk_dialog_set_response_sensitive(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT,
                                      *gtk_entry_get_text(GTK_ENTRY(entry)) != '\0');
  }), dialog);
  // The parts live as long as the dialog object, which an answer on its way keeps.
  auto* parts = new SubscriptionDialog{shell, GTK_ENTRY(address), GTK_ENTRY(name), GTK_LABEL(problem)};
  // The parts' lifetime is tied to the dialog object, so the raw pointer given to the response
  // handler below stays valid while the dialog can answer.
  g_object_set_data_full(G_OBJECT(dialog), "parts", parts,
                         [](gpointer data) { delete static_cast<SubscriptionDialog*>(data); });
  g_signal_connect(dialog, "response", G_CALLBACK(subscription_answered), parts);
  gtk_widget_show(dialog);
}

// Each button's handler receives only a pointer to the shell, which it reads on every click.
GtkWidget* button(const char* text, GCallback clicked, Shell& shell) {
  GtkWidget* widget = gtk_button_new_with_mnemonic(text);
  g_signal_connect(widget, "clicked", clicked, &shell);
  return widget;
}

}  // namespace

// A second call brings the open window forward rather than making another. shell.calendars_window
// is the guard, and the destroy handler below clears it.
void show_calendars_window(Shell& shell) {
  if (shell.calendars_window) {
    gtk_window_present(shell.calendars_window);
    return;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  shell.calendars_window = GTK_WINDOW(window);
  gtk_window_set_transient_for(GTK_WINDOW(window), shell.window);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(window), TRUE);
  // Room for four calendars with a line of error each, drawn as the page draws
  // its cards, before the list scrolls.
  gtk_window_set_default_size(GTK_WINDOW(window), 520, 520);
  gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_desktop::wear_page_palette(GTK_WINDOW(window));
  // Escape closes it, as it closes a dialog (the subscription dialog, modal
  // above it, takes its own Escape first).
  g_signal_connect(window, "key-press-event", G_CALLBACK(+[](GtkWidget* window, GdkEventKey* event, gpointer) -> gboolean {
    // Only Escape with no modifier closes the window. The default modifier mask ignores locks such
    // as Num Lock, while Ctrl or Shift with Escape pass on.
    const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    if (event->keyval != GDK_KEY_Escape || modifiers != 0) return GDK_EVENT_PROPAGATE;
    gtk_widget_destroy(window);
    return GDK_EVENT_STOP;
  }), nullptr);
  GtkWidget* header = gtk_header_bar_new();
  gtk_header_bar_set_title(GTK_HEADER_BAR(header), "Calendars");
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(header), TRUE);
  gtk_window_set_titlebar(GTK_WINDOW(window), header);

  GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  // The bar is kept on the shell so that each refresh can show or hide it with the store's paused
  // state.
  shell.calendars_bar = make_paused_bar(shell, false);
  gtk_box_pack_start(GTK_BOX(content), shell.calendars_bar, FALSE, FALSE, 0);
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  GtkWidget* list = gtk_list_box_new();
  // Single selection, since Remove acts on one row.
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_SINGLE);
  GtkWidget* empty = gtk_label_new("No calendars yet.\nAdd an .ics file or a subscription address.");
  gtk_label_set_justify(GTK_LABEL(empty), GTK_JUSTIFY_CENTER);
  gtk_style_context_add_class(gtk_widget_get_style_context(empty), "dim-label");
  gtk_widget_show(empty);
  // The list box shows this placeholder by itself while it has no rows.
  gtk_list_box_set_placeholder(GTK_LIST_BOX(list), empty);
  gtk_container_add(GTK_CONTAINER(scrolled), list);
  gtk_box_pack_start(GTK_BOX(content), scrolled, TRUE, TRUE, 0);
  shell.calendars_list = GTK_LIST_BOX(list);
  // Keeps Remove's sensitivity in step with the selection.
  g_signal_connect(list, "row-selected", G_CALLBACK(selection_changed), &shell);

  GtkWidget* actions = gtk_action_bar_new();
  gtk_action_bar_pack_start(GTK_ACTION_BAR(actions), button("Add _File…", G_CALLBACK(add_file_clicked), shell));
  gtk_action_bar_pack_start(GTK_ACTION_BAR(actions),
                            button("Add _Subscription…", G_CALLBACK(add_subscription_clicked), shell));
  shell.calendars_remove = button("_Remove", G_CALLBACK(remove_clicked), shell);
  // Starts disabled: a new list has nothing selected.
  gtk_widget_set_sensitive(shell.calendars_remove, FALSE);
  gtk_action_bar_pack_end(GTK_ACTION_BAR(actions), shell.calendars_remove);
  gtk_box_pack_end(GTK_BOX(content), actions, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window), content);

  // Clears every pointer into the window when it is destroyed, so a later refresh returns early
  // and the handlers see the window gone.
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    shell->calendars_window = nullptr;
    shell->calendars_list = nullptr;
    shell->calendars_remove = nullptr;
    shell->calendars_bar = nullptr;
  }), &shell);
  // Rows are filled before the window is first shown.
  refresh_calendars_window(shell);
  gtk_widget_show_all(window);
}

// Rebuilds every row from the store rather than updating rows in place, then restores the
// selection by position. It returns at once while the window is closed or there is no store.
void refresh_calendars_window(Shell& shell) {
  if (!shell.calendars_list || !shell.calendars) return;
  if (shell.calendars_bar) refresh_paused_bar(shell, shell.calendars_bar);
  GtkListBoxRow* selected = gtk_list_box_get_selected_row(shell.calendars_list);
  // The selection is kept by index: if the third row was selected and the list shrinks to two
  // rows, nothing is selected afterwards and Remove is disabled.
  const int keep = selected ? gtk_list_box_row_get_index(selected) : -1;
  g_autoptr(GList) rows = gtk_container_get_children(GTK_CONTAINER(shell.calendars_list));
  for (GList* row = rows; row; row = row->next) gtk_widget_destroy(GTK_WIDGET(row->data));
  // The day the planner displays, today until the page has said otherwise.
  const calendar::LocalDay today = local_today();
  const calendar::LocalDay day = shell.days.displayed.value_or(today);
  bool unknown = false;
  for (const auto& source : shell.calendars->sources()) {
    const std::optional<std::size_t> count = shell.calendars->events_on(*source, day);
    // A count is missing where one is expected when the source has a copy with no problem and is
    // not paused; that means the store has not read this day yet.
    unknown = unknown || (!count && source->has_copy && source->copy_problem.empty() && !source->held);
    // With no count, state_line gets an empty events line and shows no events part.
    gtk_list_box_insert(shell.calendars_list, source_row(*source, count ? events_line(*count, day, today) : ""), -1);
  }
  // A day whose parts the store has not read yet (the page has not asked for
  // it, or the day has turned since): asked for once, counted when it answers.
  if (unknown && shell.days.asked != day) {
    // The asked day is recorded before the request, so a refresh while it is pending, or one that
    // still finds counts missing for the same day, does not ask again. The answer triggers another
    // refresh.
    shell.days.asked = day;
    shell.calendars->answer_day(day, [&shell](std::string) { refresh_calendars_window(shell); });
  }
  if (keep >= 0) {
    if (GtkListBoxRow* row = gtk_list_box_get_row_at_index(shell.calendars_list, keep)) {
      gtk_list_box_select_row(shell.calendars_list, row);
    }
  }
  // Remove's sensitivity is derived again from the selection that was restored, since the old rows
  // are gone.
  if (shell.calendars_remove) {
    gtk_widget_set_sensitive(shell.calendars_remove, gtk_list_box_get_selected_row(shell.calendars_list) != nullptr);
  }
}

}  // namespace dayloft::gtk_shell
