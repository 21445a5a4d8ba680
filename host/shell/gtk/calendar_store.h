#pragma once
// The user's calendar sources while the app runs: kept in their own settings
// file (0600, since a subscription address grants access to a calendar), files
// re-read when they change on disk, subscriptions fetched with libsoup at
// start and every half hour into a cached copy (0600) in the data folder, and
// each source's state for the Calendars window. A source that fails is one
// error on that source; the others keep working. Needs no window: GIO and
// libsoup on the thread's default main context.
#include <gio/gio.h>
#include <libsoup/soup.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/calendar_sources.h"
#include "shell/gtk/gobject_ptr.h"

namespace dayloft::gtk_shell {

class CalendarStore;

// One source and what is known of it.
struct CalendarSource {
  calendars::SourceKind kind = calendars::SourceKind::kFile;
  std::string location;  // an absolute path, or the address (never logged nor shown)
  std::string label;     // the user's name for it, "" for none
  // The latest copy that was read or fetched, and when (Unix seconds).
  // Changed through set_copy only, which forgets the days read from the old one.
  std::optional<std::string> copy;
  std::optional<std::int64_t> copied_at;
  // Why the last read or fetch failed, or why the copy cannot be read; "".
  std::string error;
  // Today's events in the copy, for the window.
  int events_today = 0;
  bool fetching = false;

  // Bookkeeping of the store.
  calendars::Validators validators;
  std::optional<calendars::Clock::time_point> last_attempt;
  GObjectPtr<GFileMonitor> monitor;
  GObjectPtr<GCancellable> cancel = GObjectPtr<GCancellable>(g_cancellable_new());
  CalendarStore* store = nullptr;

  calendars::SourceTitle title() const { return calendars::source_title(kind, location, label); }
  void set_copy(std::optional<std::string> text) {
    copy = std::move(text);
    days.forget();
  }
  // The events of the copy on the days asked for.
  calendars::DayMemo days;
  ~CalendarSource();
};

class CalendarStore {
 public:
  struct Options {
    std::string settings_file;  // the sources' key file
    std::string cache_folder;   // the subscriptions' cached copies
    std::chrono::seconds timeout = calendars::kFetchTimeout;
    std::string local_zone;     // IANA name; "" for the system's
    std::uint64_t limit = calendars::kSubscriptionLimit;
  };

  // `changed` is called whenever a source's events or state may have changed.
  CalendarStore(Options options, std::function<void()> changed);
  ~CalendarStore();
  CalendarStore(const CalendarStore&) = delete;
  CalendarStore& operator=(const CalendarStore&) = delete;

  // Reads the settings, the files and the cached copies, and starts fetching
  // the subscriptions.
  void load();

  // Adds a source (a file's path made absolute by the caller) with an
  // optional label, saves the settings and reads or fetches it. The reason
  // when it is not added.
  std::optional<std::string> add(const calendars::SourceArgument& argument, const std::string& label);

  // Removes the source at `index`, its cached copy with it.
  void remove(std::size_t index);

  // Fetches every subscription that is not being fetched now.
  void refresh_all();

  const std::vector<std::shared_ptr<CalendarSource>>& sources() const { return sources_; }

  // The JSON the page gets for `day`.
  std::string day_json(calendar::LocalDay day) const;

  // Why the settings could not be saved last, "" when they were.
  const std::string& save_problem() const { return save_problem_; }

 private:
  friend struct CalendarSource;
  friend struct Fetch;
  // The list and the files among the sources (calendar_store.cpp).
  bool save();
  void read_file(CalendarSource& source);
  void watch_file(CalendarSource& source);
  void recount(CalendarSource& source);
  std::string cache_path(const std::string& name) const;
  calendar::Options reading() const;
  // The subscriptions: their cached copies, fetches and refresh timer (calendar_fetch.cpp).
  void read_cached(CalendarSource& source);
  void fetch(const std::shared_ptr<CalendarSource>& source);
  void fetched(CalendarSource& source, std::optional<std::string> body, const std::string& problem);
  void arm_refresh();

  Options options_;
  std::function<void()> changed_;
  std::vector<std::shared_ptr<CalendarSource>> sources_;
  GObjectPtr<SoupSession> session_;
  guint refresh_timer_ = 0;
  std::string save_problem_;
};

// The user's zone as an IANA name, as GLib finds it.
std::string local_zone_name();

// Today in the user's zone.
calendar::LocalDay local_today();

// Now, in Unix seconds.
std::int64_t wall_seconds();

}  // namespace dayloft::gtk_shell
