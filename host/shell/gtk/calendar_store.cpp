/*
 * Keeps the main thread's side of the calendar sources. It loads the list from a key file and
 * hands every read to the worker with a ReadPlan whose generation lets late results be dropped,
 * then folds the worker's CopyReports and DayReports into each CalendarSource. The page's day
 * requests wait in waiting_ until knows_day holds for every source or kPartAnswerWait passes;
 * answer_waiting both asks for missing days and answers complete requests, so it runs after each
 * report, add, remove and resume. Add and remove save the list first and undo their change when
 * saving fails.
 */
#include "shell/gtk/calendar_store.h"

// The store's list of sources, kept in its settings file, with the files
// among them watched; the days' parts the worker gives, and the page's
// requests waiting for them. The subscriptions are fetched in
// calendar_fetch.cpp; what the worker does with each source is in
// calendar_reads.cpp.

#include <glib/gstdio.h>

#include <algorithm>
#include <utility>

#include "core/paths.h"
#include "shell/gtk/calendar_reads.h"
#include "shell/gtk/file_reads.h"
#include "shell/gtk/file_writes.h"

namespace dayloft::gtk_shell {
namespace {

using calendars::SourceKind;

// Each source is a key-file group named this prefix plus its 1-based position, as save writes them
// ("Calendar 1", "Calendar 2"); load skips any group without it.
constexpr char kGroupPrefix[] = "Calendar ";

// A day as a (year, month, day) tuple, ordered so it can key the asked and answered_in_part_ sets.
std::tuple<int, int, int> key_of(calendar::LocalDay day) { return {day.year, day.month, day.day}; }

}  // namespace

// A request of the page for a day, until every source's part is known.
struct CalendarStore::Waiting {
  // Lets the captureless timer callback in answer_day reach answer_in_part.
  CalendarStore* store;
  calendar::LocalDay day;
  std::function<void(std::string)> answer;
  // The GLib id of the kPartAnswerWait timeout; set to 0 once it fires, so it is removed only
  // while still pending.
  guint timer = 0;
};

// A file being read before it is added.
struct CalendarStore::Adding {
  // Owned here rather than in sources_ while its file is read, so it is neither saved nor shown;
  // add still checks duplicates against it.
  std::shared_ptr<CalendarSource> source;
  std::function<void(std::optional<std::string>)> done;
};

// Disconnects only the handlers whose data is this source before cancelling the monitor, so a
// later change event cannot call read_file on a freed source.
CalendarSource::~CalendarSource() {
  g_cancellable_cancel(cancel.get());
  if (monitor) {
    g_signal_handlers_disconnect_by_data(monitor.get(), this);
    g_file_monitor_cancel(monitor.get());
  }
}

// Joins the copy's problem and the last error with "; ", either one alone when the other is empty,
// "" when both are.
std::string CalendarSource::problem() const {
  if (copy_problem.empty()) return error;
  if (error.empty()) return copy_problem;
  return copy_problem + "; " + error;
}

// The worker is given the reading marker's path inside the cache folder, the same path marker_path
// builds for load.
CalendarStore::CalendarStore(Options options, std::function<void()> changed)
    : options_(std::move(options)),
      changed_(std::move(changed)),
      worker_(join_path(options_.cache_folder, std::string(calendars::kReadingMarkerName))) {
  // Filled once here, so every later day lookup and plan uses the same zone name.
  if (options_.local_zone.empty()) options_.local_zone = local_zone_name();
  // The overall timeout of a fetch is the store's own (a server that trickles
  // its answer must not hold a fetch open); the session's covers each read.
  // Subscriptions of one service share its host: libsoup's two connections
  // per host would queue all but two of them behind slow answers.
  session_.reset(soup_session_new_with_options(
      "timeout", static_cast<guint>(options_.timeout.count()), "user-agent", "Dayloft (calendar subscription)",
      "max-conns", calendars::kFetchConnections, "max-conns-per-host", calendars::kFetchConnections, nullptr));
}

// stop comes first so no worker result, waiting timer or add callback reaches the store; clearing
// sources_ then runs each source's destructor, cancelling its monitor.
CalendarStore::~CalendarStore() {
  stop();
  if (refresh_timer_) g_source_remove(refresh_timer_);
  sources_.clear();
}

// Waiting requests are dropped unanswered after their timers are removed. adding_ is moved out
// before any done runs, so a callback that reaches the store finds it already empty.
void CalendarStore::stop() {
  stopped_ = true;
  worker_.stop();
  for (const std::unique_ptr<Waiting>& waiting : waiting_) {
    if (waiting->timer) g_source_remove(waiting->timer);
  }
  waiting_.clear();
  std::vector<std::unique_ptr<Adding>> adding = std::move(adding_);
  adding_.clear();
  for (const std::unique_ptr<Adding>& add : adding) add->done(std::string("the app quit before the file was read"));
}

// Ids are pre-incremented from next_id_, so the first is 1, 0 never names a source, and no id is
// reused within a run.
std::shared_ptr<CalendarSource> CalendarStore::make_source(SourceKind kind, std::string location, std::string label) {
  auto source = std::make_shared<CalendarSource>();
  source->kind = kind;
  source->location = std::move(location);
  source->label = std::move(label);
  source->id = ++next_id_;
  source->store = this;
  return source;
}

// Linear search by id; nullptr for a removed source, which is how late worker results for it are
// dropped.
CalendarSource* CalendarStore::find(std::uint64_t id) const {
  for (const std::shared_ptr<CalendarSource>& source : sources_) {
    if (source->id == id) return source.get();
  }
  return nullptr;
}

// A group lacking Kind or Location, with an empty Location, or with an unknown kind is skipped; a
// missing label becomes "". A settings file that does not load adds nothing.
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
      sources_.push_back(make_source(*known, location, label ? label : ""));
    }
  }
  // A marker naming a source: the last run died while reading it, and
  // reading it again would most likely do the same at every start. It is
  // kept apart from the markers of this run's reads until the user answers.
  const std::string paused_marker = cache_path(std::string(calendars::kPausedMarkerName));
  // Read within 256 bytes; its first line is the source key. A marker from the last run is renamed
  // to the paused name, leaving the reading marker to this run; otherwise a paused marker still
  // awaiting the user is read.
  FileRead marker = read_regular_file(marker_path(), 256);
  if (marker.outcome == FileRead::Outcome::kRead) {
    g_rename(marker_path().c_str(), paused_marker.c_str());
  } else {
    marker = read_regular_file(paused_marker, 256);
  }
  if (marker.outcome == FileRead::Outcome::kRead) {
    const std::string key(marker.text.substr(0, marker.text.find('\n')));
    for (const std::shared_ptr<CalendarSource>& source : sources_) {
      // Matched by source_key of the location; when several sources match, the last in the list is
      // the one paused.
      if (calendars::source_key(source->location) == key) paused_ = source->id;
    }
    if (!paused_) g_unlink(paused_marker.c_str());  // a source removed since
  }
  // While paused every source is held, not only the named one: knows_day counts held sources as
  // known and nothing of theirs is read until resume.
  for (const std::shared_ptr<CalendarSource>& source : sources_) {
    if (paused_) {
      source->held = true;
    } else {
      start_reading(*source);
    }
  }
  changed_();
}

// A file is watched before its read is posted, so a change during the read posts a newer one and
// the older result is dropped by its generation.
void CalendarStore::start_reading(CalendarSource& source) {
  if (source.kind == SourceKind::kFile) {
    watch_file(source);
    read_file(source);
  } else {
    read_cached(source);
  }
}

const CalendarSource* CalendarStore::paused() const { return paused_ ? find(*paused_) : nullptr; }

// Deleting the paused marker keeps the next load from pausing again. Waiting requests are checked
// again because held sources counted as known and now have reads pending.
void CalendarStore::resume() {
  paused_.reset();
  g_unlink(cache_path(std::string(calendars::kPausedMarkerName)).c_str());
  for (const std::shared_ptr<CalendarSource>& source : sources_) {
    if (!source->held) continue;
    source->held = false;
    start_reading(*source);
  }
  arm_refresh();
  answer_waiting();
  changed_();
}

// Duplicates are found by source_identity within the same kind, among listed sources and those
// still being read; a second name of a file (a link) is caught later, in added_file, by its
// FileIdentity.
void CalendarStore::add(const calendars::SourceArgument& argument, const std::string& label,
                        std::function<void(std::optional<std::string>)> done) {
  if (argument.problem) return done(argument.problem);
  std::vector<const CalendarSource*> known;
  for (const std::shared_ptr<CalendarSource>& source : sources_) known.push_back(source.get());
  for (const std::unique_ptr<Adding>& adding : adding_) known.push_back(adding->source.get());
  // The same file or address however it was written; another name of a
  // file already there (a link) is known once the file is read.
  const std::string identity = calendars::source_identity(argument.kind, argument.location);
  for (const CalendarSource* source : known) {
    if (source->kind == argument.kind && calendars::source_identity(source->kind, source->location) == identity) {
      return done(calendars::already_added(source->title().title));
    }
  }
  std::shared_ptr<CalendarSource> source = make_source(argument.kind, argument.location, label);
  if (source->kind == SourceKind::kFile) {
    // A file that cannot be read now is not added; one that is not a
    // calendar is, with its error, as a file being written may be.
    CalendarSource* adding = source.get();
    adding_.push_back(std::make_unique<Adding>(Adding{std::move(source), std::move(done)}));
    adding->reading = true;
    const ReadPlan read = plan(*adding);
    worker_.post<CopyReport>(
        [read, path = adding->location, limit = options_.limit](WorkerSide& side) {
          return gtk_shell::read_file(side, read, path, limit);
        },
        [this, adding](CopyReport report) { added_file(adding, std::move(report)); });
    return;
  }
  // A subscription is saved before it is fetched; on failure it is taken off the list again and
  // done gets the save problem.
  sources_.push_back(source);
  if (!save()) {
    sources_.pop_back();
    return done("the calendars could not be saved: " + save_problem_);
  }
  fetch(source);
  changed_();
  done(std::nullopt);
}

// Takes the worker's first read of a file being added: a refusal means it is not added, and a file
// already listed under another name has its new copy forgotten under the new id.
void CalendarStore::added_file(CalendarSource* added, CopyReport report) {
  const auto at = std::find_if(adding_.begin(), adding_.end(),
                               [added](const std::unique_ptr<Adding>& a) { return a->source.get() == added; });
  if (at == adding_.end()) return;
  const std::unique_ptr<Adding> adding = std::move(*at);
  adding_.erase(at);
  const std::shared_ptr<CalendarSource>& source = adding->source;
  if (!report.refusal.empty()) return adding->done(report.refusal);
  for (const std::shared_ptr<CalendarSource>& known : sources_) {
    if (known->kind == SourceKind::kFile && known->file && known->file == report.file) {
      worker_.post([id = source->id](WorkerSide& side) { forget_copy(side, id, std::nullopt); });
      return adding->done(calendars::already_added(known->title().title));
    }
  }
  sources_.push_back(source);
  if (!save()) {
    sources_.pop_back();
    worker_.post([id = source->id](WorkerSide& side) { forget_copy(side, id, std::nullopt); });
    return adding->done("the calendars could not be saved: " + save_problem_);
  }
  // reading is cleared only once the source is kept. answer_waiting runs because a new source
  // changes which days every waiting request needs.
  source->reading = false;
  source->copied_at = wall_seconds();
  took_copy(*source, std::move(report));
  watch_file(*source);
  answer_waiting();
  changed_();
  adding->done(std::nullopt);
}

// An index out of range is ignored. When saving fails the source goes back to its old position and
// changed_ still runs, so the window shows the unchanged list.
void CalendarStore::remove(std::size_t index) {
  if (index >= sources_.size()) return;
  const std::shared_ptr<CalendarSource> source = sources_[index];
  sources_.erase(sources_.begin() + static_cast<std::ptrdiff_t>(index));
  if (!save()) {
    sources_.insert(sources_.begin() + static_cast<std::ptrdiff_t>(index), source);
    changed_();
    return;
  }
  std::optional<CopyFiles> files;
  if (source->kind == SourceKind::kSubscription) {
    files = CopyFiles{cache_path(calendars::cache_file_name(source->location)),
                      cache_path(calendars::cache_state_file_name(source->location))};
  }
  // The worker lets go of the copy, and its files go after any write of it.
  worker_.post([id = source->id, files](WorkerSide& side) { forget_copy(side, id, files); });
  // resume starts the held sources and itself re-checks waiting requests and calls changed_.
  if (paused_ == source->id) return resume();
  answer_waiting();
  changed_();
}

// Every subscription is handed to fetch, then the refresh timer is armed again.
void CalendarStore::refresh_all() {
  for (const std::shared_ptr<CalendarSource>& source : sources_) {
    if (source->kind == SourceKind::kSubscription) fetch(source);
  }
  arm_refresh();
}

// One counter numbers the reads of all sources; the number is kept in posted. For example, a read
// posted as 7 and then a change posting 8: when 7's result arrives posted is 8, and read_file's
// callback drops it.
ReadPlan CalendarStore::plan(CalendarSource& source) {
  source.posted = ++next_generation_;
  return {source.id, source.posted, calendars::source_key(source.location), reading(), options_.reader,
          local_today()};
}

// Every day part of the previous copy is forgotten; only a readable copy's today part is kept, and
// events_today counts given plus left-out events, e.g. 3 and 2 give 5. A report without a file
// keeps the last known identity.
void CalendarStore::took_copy(CalendarSource& source, CopyReport report) {
  source.generation = report.generation;
  source.has_copy = report.has_copy;
  source.copy_problem = std::move(report.problem);
  source.too_costly = report.too_costly;
  if (report.file) source.file = report.file;
  source.days.forget();
  source.events_today = 0;
  if (source.has_copy && source.copy_problem.empty()) {
    source.events_today = static_cast<int>(report.today.events.size() + report.today.left_out);
    source.days.remember(report.day, options_.local_zone, std::move(report.today));
  }
}

// Held sources are known (they show nothing), a source being read is not, one without a readable
// copy has nothing more to give, and otherwise only a remembered day part is known.
bool CalendarStore::knows_day(const CalendarSource& source, calendar::LocalDay day) const {
  if (source.held) return true;
  if (source.reading) return false;
  return !source.has_copy || !source.copy_problem.empty() || source.days.find(day, options_.local_zone);
}

// The asked set keeps each day to one request in flight per source; a second ask for the same day
// posts nothing.
void CalendarStore::ask_day(CalendarSource& source, calendar::LocalDay day) {
  if (knows_day(source, day) || !source.asked.insert(key_of(day)).second) return;
  worker_.post<DayReport>(
      [id = source.id, key = calendars::source_key(source.location), day](WorkerSide& side) {
        return read_day(side, id, key, day);
      },
      [this, id = source.id, day](DayReport report) { took_day(id, day, std::move(report)); });
}

// The asked entry is erased first so the day can be asked again, which answer_waiting does for the
// current copy when this part was stale.
void CalendarStore::took_day(std::uint64_t id, calendar::LocalDay day, DayReport report) {
  CalendarSource* source = find(id);
  if (source == nullptr) return;
  source->asked.erase(key_of(day));
  // A part of an older copy: the newer one's is asked for when it comes.
  if (report.generation != source->generation || !source->has_copy) return answer_waiting();
  // A part for a day the page already got in part makes that answer outdated, so changed_ runs to
  // have it asked again.
  bool changed = answered_in_part_.erase(key_of(day)) > 0;
  // The first too-costly day marks the whole copy as showing nothing and drops every day part
  // known.
  if (report.too_costly && source->copy_problem.empty()) {
    source->copy_problem = std::move(report.problem);
    source->too_costly = true;
    source->events_today = 0;
    source->days.forget();
    changed = true;
  } else {
    source->days.remember(day, options_.local_zone, std::move(report.part));
  }
  answer_waiting();
  if (changed) changed_();
}

// The request is queued with its timer before answer_waiting, which may answer it at once and
// remove the timer. The lambda converts to a plain function pointer with + because g_timeout_add
// takes no capture.
void CalendarStore::answer_day(calendar::LocalDay day, std::function<void(std::string)> answer) {
  waiting_.push_back(std::make_unique<Waiting>(Waiting{this, day, std::move(answer)}));
  // What is not known soon is given later, with a change.
  waiting_.back()->timer = g_timeout_add(static_cast<guint>(kPartAnswerWait.count()), +[](gpointer data) -> gboolean {
    auto* waiting = static_cast<Waiting*>(data);
    waiting->timer = 0;
    waiting->store->answer_in_part(waiting);
    return G_SOURCE_REMOVE;
  }, waiting_.back().get());
  answer_waiting();
}

// Looked up by pointer, since the request may have been answered already. The day is recorded so
// parts arriving later trigger changed_ in took_day.
void CalendarStore::answer_in_part(Waiting* waiting) {
  const auto at = std::find_if(waiting_.begin(), waiting_.end(),
                               [waiting](const std::unique_ptr<Waiting>& w) { return w.get() == waiting; });
  if (at == waiting_.end()) return;
  const std::unique_ptr<Waiting> answered = std::move(*at);
  waiting_.erase(at);
  answered_in_part_.insert(key_of(answered->day));
  answered->answer(day_json(answered->day));
}

// Each waiting day asks every source for its part. Complete requests are moved out and answered
// after the loop, so an answer that calls answer_day does not disturb the iteration; with no
// sources a request is answered at once.
void CalendarStore::answer_waiting() {
  std::vector<std::unique_ptr<Waiting>> ready;
  for (auto at = waiting_.begin(); at != waiting_.end();) {
    Waiting& waiting = **at;
    bool known = true;
    for (const std::shared_ptr<CalendarSource>& source : sources_) {
      ask_day(*source, waiting.day);
      known = known && knows_day(*source, waiting.day);
    }
    if (known) {
      ready.push_back(std::move(*at));
      at = waiting_.erase(at);
    } else {
      ++at;
    }
  }
  for (const std::unique_ptr<Waiting>& waiting : ready) {
    if (waiting->timer) g_source_remove(waiting->timer);
    waiting->answer(day_json(waiting->day));
  }
}

// One part per source in list order, each with its title and problem. A held source shows only the
// pause message, and only when it is the paused one. Events come only from a readable copy's known
// part, whose own problem is used when the source has none.
std::string CalendarStore::day_json(calendar::LocalDay day) const {
  std::vector<calendars::SourceDay> days;
  for (const std::shared_ptr<CalendarSource>& source : sources_) {
    calendars::SourceDay part{source->title().title, {}, source->problem()};
    if (source->held) {
      part.error = paused_ == source->id ? "the app closed while reading it; calendars are paused" : "";
    } else if (source->has_copy && source->copy_problem.empty()) {
      if (const calendars::DayPart* known = source->days.find(day, options_.local_zone)) {
        part.events = known->events;
        part.left_out = known->left_out;
        if (part.error.empty()) part.error = known->problem;
      }
    }
    days.push_back(std::move(part));
  }
  return calendars::day_json(day, days);
}

// Nothing for a held source, one without a readable copy, a day not yet known, or a day with a
// problem; otherwise given plus left-out events.
std::optional<std::size_t> CalendarStore::events_on(const CalendarSource& source, calendar::LocalDay day) const {
  if (source.held || !source.has_copy || !source.copy_problem.empty()) return std::nullopt;
  const calendars::DayPart* known = source.days.find(day, options_.local_zone);
  if (known == nullptr || !known->problem.empty()) return std::nullopt;
  return known->events.size() + known->left_out;
}

// Rewrites the whole list in order with groups numbered from 1, writing Label only when set, which
// load reads back as "". save_problem_ is cleared first so an earlier failure's reason does not
// linger.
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

// A held source is not read, as when its monitor fires while calendars are paused.
void CalendarStore::read_file(CalendarSource& source) {
  if (source.held) return;
  source.reading = true;
  const ReadPlan read = plan(source);
  worker_.post<CopyReport>(
      [read, path = source.location, limit = options_.limit](WorkerSide& side) {
        return gtk_shell::read_file(side, read, path, limit);
      },
      [this, id = source.id, posted = read.generation](CopyReport report) {
        CalendarSource* source = find(id);
        if (source == nullptr || source->posted != posted) return;  // a newer read follows
        source->reading = false;
        // A refusal becomes the source's error; took_copy still applies the report, which after a
        // refused read holds no copy.
        if (report.refusal.empty()) {
          source->error.clear();
          source->copied_at = wall_seconds();
        } else {
          source->error = std::move(report.refusal);
        }
        took_copy(*source, std::move(report));
        answer_waiting();
        changed_();
      });
}

// Replaces any earlier monitor. When none can be made the source is simply not watched.
void CalendarStore::watch_file(CalendarSource& source) {
  g_autoptr(GFile) file = g_file_new_for_path(source.location.c_str());
  // Watching the file watches its name in its folder: an editor's save
  // (a new file renamed over the old one) and a file that appears later are seen.
  source.monitor.reset(g_file_monitor_file(file, G_FILE_MONITOR_NONE, nullptr, nullptr));
  if (!source.monitor) return;
  g_signal_connect(source.monitor.get(), "changed",
                   G_CALLBACK(+[](GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer data) {
                     // Only changes-done, created and deleted start a read, so the many change
                     // events of one save give a single read; a deleted file is read and records
                     // its error.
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

std::string CalendarStore::cache_path(const std::string& name) const { return join_path(options_.cache_folder, name); }

std::string CalendarStore::marker_path() const { return cache_path(std::string(calendars::kReadingMarkerName)); }

// The reading options: the store's zone, an empty second field and the budget of each source's
// reading.
calendar::Options CalendarStore::reading() const { return {options_.local_zone, {}, options_.budget}; }

// Passes TZ and GLib's zone identifier, each "" when absent, for calendars::local_zone to choose
// from.
std::string local_zone_name() {
  const char* tz = g_getenv("TZ");
  g_autoptr(GTimeZone) zone = g_time_zone_new_local();
  const char* id = g_time_zone_get_identifier(zone);
  return calendars::local_zone(tz ? tz : "", id ? id : "");
}

// Microseconds from GLib truncated to whole seconds.
std::int64_t wall_seconds() { return g_get_real_time() / G_USEC_PER_SEC; }

// Today from the system's local time.
calendar::LocalDay local_today() {
  g_autoptr(GDateTime) now = g_date_time_new_now_local();
  return {g_date_time_get_year(now), g_date_time_get_month(now), g_date_time_get_day_of_month(now)};
}

}  // namespace dayloft::gtk_shell
