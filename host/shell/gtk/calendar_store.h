#pragma once
// The user's calendar sources while the app runs: kept in their own settings
// file (0600, since a subscription address grants access to a calendar), files
// read again when they change on disk, subscriptions fetched with libsoup at
// start and every half hour into a cached copy (0600) in the data folder, and
// each source's state for the Calendars window. A source that fails is one
// error on that source; the others keep working.
//
// Nothing here reads a calendar on the main thread: the files, the cached
// copies and the fetched answers are read, checked and expanded by the
// calendar worker (calendar_worker.h), which also writes the copies; the main
// thread keeps the sources' state and the parts of the days the worker has
// given, and answers the page from them. Needs no window: GIO and libsoup on
// the thread's default main context.
#include <gio/gio.h>
#include <libsoup/soup.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/calendar.h"
#include "core/calendar_sources.h"
#include "shell/gtk/calendar_worker.h"
#include "shell/gtk/file_reads.h"
#include "shell/gtk/gobject_ptr.h"

namespace dayloft::gtk_shell {

class CalendarStore;
struct CopyReport;
struct DayReport;
struct ReadPlan;

// One source and what is known of it.
struct CalendarSource {
  calendars::SourceKind kind = calendars::SourceKind::kFile;
  std::string location;  // an absolute path, or the address (never logged nor shown)
  std::string label;     // the user's name for it, "" for none
  std::uint64_t id = 0;  // the store's and the worker's name for it

  // Whether the worker holds a copy (a file as last read, or the last good
  // answer of a subscription), and when it was read or fetched (Unix seconds).
  bool has_copy = false;
  std::optional<std::int64_t> copied_at;
  // Why the last read or fetch failed (the copy held, if any, is still
  // shown), "" when it did not.
  std::string error;
  // Why the copy held shows nothing: it is not a calendar, or it is too
  // costly to read; "" when it is read.
  std::string copy_problem;
  bool too_costly = false;
  // Today's events in the copy, for the window.
  int events_today = 0;
  // A file's: which file it was last read from (none before it is read).
  std::optional<FileIdentity> file;
  bool fetching = false;  // from the request until the worker has judged the answer
  bool reading = false;   // the worker has a read of the file or cached copy to do
  bool held = false;      // left unread: calendars are paused (see CalendarStore::paused)

  // Bookkeeping of the store.
  std::uint64_t generation = 0;  // of the copy whose days are known
  std::uint64_t posted = 0;      // of the latest read asked of the worker
  calendars::Validators validators;
  std::optional<calendars::Clock::time_point> last_attempt;
  bool fetch_when_read = false;
  GObjectPtr<GFileMonitor> monitor;
  GObjectPtr<GCancellable> cancel = GObjectPtr<GCancellable>(g_cancellable_new());
  CalendarStore* store = nullptr;
  // The parts of the days the worker gave for the copy, and those asked.
  calendars::DayMemo days;
  std::set<std::tuple<int, int, int>> asked;

  calendars::SourceTitle title() const { return calendars::source_title(kind, location, label); }
  // Why the source shows nothing, or only its last copy: one line, "" when fine.
  std::string problem() const;
  ~CalendarSource();
};

class CalendarStore {
 public:
  struct Options {
    std::string settings_file;  // the sources' key file
    std::string cache_folder;   // the subscriptions' cached copies, and the reading marker
    std::chrono::seconds timeout = calendars::kFetchTimeout;
    std::string local_zone;     // IANA name; "" for the system's
    std::uint64_t limit = calendars::kSubscriptionLimit;
    calendar::Budget budget{};  // of each source's reading and of each of its days
    CalendarReader reader = read_calendar;
  };

  // `changed` is called whenever a source's events or state may have changed.
  CalendarStore(Options options, std::function<void()> changed);
  ~CalendarStore();
  CalendarStore(const CalendarStore&) = delete;
  CalendarStore& operator=(const CalendarStore&) = delete;

  // Reads the settings (the only file read here) and hands the reading of
  // the files and cached copies to the worker; subscriptions are fetched
  // once their cached copy is known. A marker left by a run that died while
  // reading a source pauses calendars instead: nothing is read or fetched
  // until resume().
  void load();

  // Adds a source (a file's path made absolute by the caller) with an
  // optional label: a file is read (by the worker) before it is added, and
  // one that cannot be read is not. `done` gets the reason when it is not
  // added, at once for an argument refused or a source already there.
  void add(const calendars::SourceArgument& argument, const std::string& label,
           std::function<void(std::optional<std::string>)> done);

  // Removes the source at `index`, its cached copy with it.
  void remove(std::size_t index);

  // Fetches every subscription that is not being fetched now.
  void refresh_all();

  // The source whose reading the last run died in, while calendars are
  // paused at start; nothing otherwise.
  const CalendarSource* paused() const;
  // Reads and fetches the sources left unread; removing the paused source
  // (remove()) resumes the others as well.
  void resume();

  const std::vector<std::shared_ptr<CalendarSource>>& sources() const { return sources_; }

  // The page's JSON for `day`: `answer` gets it as soon as every source has
  // given its part of the day (at once when they are known), or after
  // kPartAnswerWait with the parts known then, the others following with a
  // change. Called on this thread, never after the store is gone.
  void answer_day(calendar::LocalDay day, std::function<void(std::string)> answer);
  static constexpr std::chrono::milliseconds kPartAnswerWait{1000};

  // The JSON of `day` from the parts known now.
  std::string day_json(calendar::LocalDay day) const;

  // How many events `source` has on `day` (those the page is given and those
  // left out), once its copy's part of the day is known; nothing while it is
  // not, or when the source has no copy that reads as a calendar.
  std::optional<std::size_t> events_on(const CalendarSource& source, calendar::LocalDay day) const;

  // Why the settings could not be saved last, "" when they were.
  const std::string& save_problem() const { return save_problem_; }

  // Ends the worker (a quit): nothing is read or delivered any more, and
  // what waits for an answer is told the app quit. Also done by the destructor.
  void stop();
  bool stopped() const { return stopped_; }

 private:
  friend struct CalendarSource;
  friend struct Fetch;
  struct Waiting;
  struct Adding;
  // The list and the files among the sources (calendar_store.cpp).
  bool save();
  std::shared_ptr<CalendarSource> make_source(calendars::SourceKind kind, std::string location, std::string label);
  CalendarSource* find(std::uint64_t id) const;
  void start_reading(CalendarSource& source);
  void read_file(CalendarSource& source);
  void watch_file(CalendarSource& source);
  void took_copy(CalendarSource& source, CopyReport report);
  void ask_day(CalendarSource& source, calendar::LocalDay day);
  void took_day(std::uint64_t id, calendar::LocalDay day, DayReport report);
  bool knows_day(const CalendarSource& source, calendar::LocalDay day) const;
  void answer_waiting();
  void answer_in_part(Waiting* waiting);
  void added_file(CalendarSource* source, CopyReport report);
  std::string cache_path(const std::string& name) const;
  std::string marker_path() const;
  calendar::Options reading() const;
  ReadPlan plan(CalendarSource& source);
  // The subscriptions: their cached copies, fetches and refresh timer (calendar_fetch.cpp).
  void read_cached(CalendarSource& source);
  void fetch(const std::shared_ptr<CalendarSource>& source);
  void fetched(CalendarSource& source, std::optional<std::string> body, calendars::Validators validators,
               const std::string& problem);
  void arm_refresh();

  Options options_;
  std::function<void()> changed_;
  std::vector<std::shared_ptr<CalendarSource>> sources_;
  std::vector<std::unique_ptr<Adding>> adding_;
  std::vector<std::unique_ptr<Waiting>> waiting_;
  std::optional<std::uint64_t> paused_;  // the id of the source the last run died reading
  std::set<std::tuple<int, int, int>> answered_in_part_;  // days the page was given before every part was known
  std::uint64_t next_id_ = 0;
  std::uint64_t next_generation_ = 0;
  GObjectPtr<SoupSession> session_;
  guint refresh_timer_ = 0;
  std::string save_problem_;
  bool stopped_ = false;
  // Last, so that it stops first: no result reaches a store being destroyed.
  CalendarWorker worker_;
};

// The user's zone as an IANA name, as GLib finds it.
std::string local_zone_name();

// Today in the user's zone.
calendar::LocalDay local_today();

// Now, in Unix seconds.
std::int64_t wall_seconds();

}  // namespace dayloft::gtk_shell
