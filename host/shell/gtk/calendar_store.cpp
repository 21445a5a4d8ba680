#include "shell/gtk/calendar_store.h"

// The store's list of sources, kept in its settings file, with the files
// among them read and watched; the subscriptions are fetched in
// calendar_fetch.cpp.

#include <glib/gstdio.h>

#include <utility>

#include "core/paths.h"
#include "shell/gtk/file_writes.h"

namespace dayloft::gtk_shell {
namespace {

using calendars::SourceKind;

constexpr char kGroupPrefix[] = "Calendar ";

}  // namespace

CalendarSource::~CalendarSource() {
  g_cancellable_cancel(cancel.get());
  if (monitor) {
    g_signal_handlers_disconnect_by_data(monitor.get(), this);
    g_file_monitor_cancel(monitor.get());
  }
}

CalendarStore::CalendarStore(Options options, std::function<void()> changed)
    : options_(std::move(options)), changed_(std::move(changed)) {
  if (options_.local_zone.empty()) options_.local_zone = local_zone_name();
  // The overall timeout of a fetch is the store's own (a server that trickles
  // its answer must not hold a fetch open); the session's covers each read.
  session_.reset(soup_session_new_with_options("timeout", static_cast<guint>(options_.timeout.count()), "user-agent",
                                               "Dayloft (calendar subscription)", nullptr));
}

CalendarStore::~CalendarStore() {
  if (refresh_timer_) g_source_remove(refresh_timer_);
  sources_.clear();
}

void CalendarStore::load() {
  keep_private(options_.settings_file);
  g_autoptr(GKeyFile) file = g_key_file_new();
  if (g_key_file_load_from_file(file, options_.settings_file.c_str(), G_KEY_FILE_NONE, nullptr)) {
    g_auto(GStrv) groups = g_key_file_get_groups(file, nullptr);
    for (gchar** group = groups; *group; ++group) {
      if (!g_str_has_prefix(*group, kGroupPrefix)) continue;
      g_autofree gchar* kind = g_key_file_get_string(file, *group, "Kind", nullptr);
      g_autofree gchar* location = g_key_file_get_string(file, *group, "Location", nullptr);
      g_autofree gchar* label = g_key_file_get_string(file, *group, "Label", nullptr);
      if (kind == nullptr || location == nullptr || *location == '\0') continue;
      const std::optional<SourceKind> known = calendars::source_kind_named(kind);
      if (!known) continue;  // a kind of a later version
      auto source = std::make_shared<CalendarSource>();
      source->kind = *known;
      source->location = location;
      source->label = label ? label : "";
      source->store = this;
      sources_.push_back(std::move(source));
    }
  }
  for (const std::shared_ptr<CalendarSource>& source : sources_) {
    if (source->kind == SourceKind::kFile) {
      read_file(*source);
      watch_file(*source);
    } else {
      read_cached(*source);
    }
  }
  refresh_all();
  changed_();
}

std::optional<std::string> CalendarStore::add(const calendars::SourceArgument& argument, const std::string& label) {
  if (argument.problem) return argument.problem;
  for (const std::shared_ptr<CalendarSource>& source : sources_) {
    if (source->kind == argument.kind && source->location == argument.location) {
      return source->title().title + " is already among the calendars";
    }
  }
  auto source = std::make_shared<CalendarSource>();
  source->kind = argument.kind;
  source->location = argument.location;
  source->label = label;
  source->store = this;
  if (source->kind == SourceKind::kFile) {
    read_file(*source);
    if (!source->copy) return source->error;  // a file that cannot be read now is not added
  }
  sources_.push_back(source);
  if (!save()) {
    sources_.pop_back();
    return "the calendars could not be saved: " + save_problem_;
  }
  if (source->kind == SourceKind::kFile) {
    watch_file(*source);
  } else {
    fetch(source);
  }
  changed_();
  return std::nullopt;
}

void CalendarStore::remove(std::size_t index) {
  if (index >= sources_.size()) return;
  const std::shared_ptr<CalendarSource> source = sources_[index];
  sources_.erase(sources_.begin() + static_cast<std::ptrdiff_t>(index));
  if (!save()) {
    sources_.insert(sources_.begin() + static_cast<std::ptrdiff_t>(index), source);
    changed_();
    return;
  }
  if (source->kind == SourceKind::kSubscription) {
    g_unlink(cache_path(calendars::cache_file_name(source->location)).c_str());
    g_unlink(cache_path(calendars::cache_state_file_name(source->location)).c_str());
  }
  changed_();
}

void CalendarStore::refresh_all() {
  for (const std::shared_ptr<CalendarSource>& source : sources_) {
    if (source->kind == SourceKind::kSubscription) fetch(source);
  }
  arm_refresh();
}

namespace {

const calendar::DayEvents& events_of(CalendarSource& source, calendar::LocalDay day, const calendar::Options& options) {
  return source.days.events(day, options.local_zone, [&] { return calendar::events_on_day(*source.copy, day, options); });
}

}  // namespace

std::string CalendarStore::day_json(calendar::LocalDay day) const {
  std::vector<calendars::SourceDay> days;
  const calendar::Options options = reading();
  for (const std::shared_ptr<CalendarSource>& source : sources_) {
    calendars::SourceDay part{source->title().title, {}, source->error};
    if (source->copy) {
      const calendar::DayEvents& found = events_of(*source, day, options);
      if (found.ok()) {
        part.events = found.events;
      } else if (part.error.empty()) {
        part.error = "it is not a calendar that can be read: " + found.error;
      }
    }
    days.push_back(std::move(part));
  }
  return calendars::day_json(day, days);
}

bool CalendarStore::save() {
  g_autoptr(GKeyFile) file = g_key_file_new();
  int n = 0;
  for (const std::shared_ptr<CalendarSource>& source : sources_) {
    const std::string group = kGroupPrefix + std::to_string(++n);
    g_key_file_set_string(file, group.c_str(), "Kind", std::string(calendars::source_kind_name(source->kind)).c_str());
    g_key_file_set_string(file, group.c_str(), "Location", source->location.c_str());
    if (!source->label.empty()) g_key_file_set_string(file, group.c_str(), "Label", source->label.c_str());
  }
  gsize length = 0;
  g_autofree gchar* text = g_key_file_to_data(file, &length, nullptr);
  save_problem_.clear();
  return write_private(options_.settings_file, std::string(text, length), save_problem_);
}

void CalendarStore::read_file(CalendarSource& source) {
  const auto unreadable = [&source](std::string reason) {
    source.error = std::move(reason);
    source.set_copy(std::nullopt);
    source.events_today = 0;
  };
  GStatBuf status;
  if (g_stat(source.location.c_str(), &status) != 0) {
    return unreadable(std::string("the file cannot be read: ") + g_strerror(errno));
  }
  if (auto refusal = calendars::body_size_refusal(static_cast<std::uint64_t>(status.st_size))) {
    return unreadable(*refusal);
  }
  g_autofree gchar* contents = nullptr;
  gsize length = 0;
  g_autoptr(GError) error = nullptr;
  if (!g_file_get_contents(source.location.c_str(), &contents, &length, &error)) {
    return unreadable(std::string("the file cannot be read: ") + error->message);
  }
  source.set_copy(std::string(contents, length));
  source.copied_at = wall_seconds();
  source.error.clear();
  recount(source);
}

void CalendarStore::watch_file(CalendarSource& source) {
  g_autoptr(GFile) file = g_file_new_for_path(source.location.c_str());
  // Watching the file watches its name in its folder: an editor's save
  // (a new file renamed over the old one) and a file that appears later are seen.
  source.monitor.reset(g_file_monitor_file(file, G_FILE_MONITOR_NONE, nullptr, nullptr));
  if (!source.monitor) return;
  g_signal_connect(source.monitor.get(), "changed",
                   G_CALLBACK(+[](GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer data) {
                     if (event != G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT && event != G_FILE_MONITOR_EVENT_CREATED &&
                         event != G_FILE_MONITOR_EVENT_DELETED) {
                       return;
                     }
                     auto* source = static_cast<CalendarSource*>(data);
                     source->store->read_file(*source);
                     source->store->changed_();
                   }),
                   &source);
}

void CalendarStore::recount(CalendarSource& source) {
  source.events_today = 0;
  if (!source.copy) return;
  const calendar::DayEvents& today = events_of(source, local_today(), reading());
  if (!today.ok()) {
    source.error = "it is not a calendar that can be read: " + today.error;
    return;
  }
  source.events_today = static_cast<int>(today.events.size());
}

std::string CalendarStore::cache_path(const std::string& name) const { return join_path(options_.cache_folder, name); }

calendar::Options CalendarStore::reading() const { return {options_.local_zone, {}}; }

std::string local_zone_name() {
  const char* tz = g_getenv("TZ");
  g_autoptr(GTimeZone) zone = g_time_zone_new_local();
  const char* id = g_time_zone_get_identifier(zone);
  return calendars::local_zone(tz ? tz : "", id ? id : "");
}

std::int64_t wall_seconds() { return g_get_real_time() / G_USEC_PER_SEC; }

calendar::LocalDay local_today() {
  g_autoptr(GDateTime) now = g_date_time_new_now_local();
  return {g_date_time_get_year(now), g_date_time_get_month(now), g_date_time_get_day_of_month(now)};
}

}  // namespace dayloft::gtk_shell
