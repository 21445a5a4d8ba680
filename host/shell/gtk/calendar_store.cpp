#include "shell/gtk/calendar_store.h"

#include <glib/gstdio.h>

#include <algorithm>
#include <utility>

#include "core/paths.h"

namespace dayloft::gtk_shell {
namespace {

using calendars::SourceKind;

constexpr char kGroupPrefix[] = "Calendar ";
constexpr gsize kReadChunk = 64 * 1024;

std::int64_t wall_seconds() { return g_get_real_time() / G_USEC_PER_SEC; }

// Replaces `path` whole and readable by the user alone: a temporary file
// beside it, flushed and renamed over it.
bool write_private(const std::string& path, const std::string& text, std::string& reason) {
  g_autofree gchar* folder = g_path_get_dirname(path.c_str());
  if (g_mkdir_with_parents(folder, 0700) != 0) {
    reason = std::string("cannot make its folder: ") + g_strerror(errno);
    return false;
  }
  g_autoptr(GError) error = nullptr;
  const auto flags = static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE);
  if (g_file_set_contents_full(path.c_str(), text.data(), static_cast<gssize>(text.size()), flags, 0600, &error)) {
    return true;
  }
  reason = error->message;
  return false;
}

// An older file that others could read is narrowed to its owner.
void keep_private(const std::string& path) {
  GStatBuf status;
  if (g_stat(path.c_str(), &status) == 0 && (status.st_mode & 077) != 0) g_chmod(path.c_str(), status.st_mode & 0700);
}

const char* kind_name(SourceKind kind) { return kind == SourceKind::kFile ? "file" : "subscription"; }

}  // namespace

// One fetch of one subscription, from the request to the end of its body.
// It owns itself and ends with its last callback; a source removed meanwhile
// is only cancelled, never touched.
struct Fetch {
  std::weak_ptr<CalendarSource> source;
  GObjectPtr<SoupMessage> message;
  GObjectPtr<GInputStream> stream;
  GObjectPtr<GCancellable> cancel;
  std::string body;
  calendars::Validators validators;
  std::uint64_t limit = 0;
  std::chrono::seconds timeout{};
  guint timer = 0;
  bool timed_out = false;

  enum class Outcome { kNewCopy, kUnchanged, kFailed };

  static void finish(Fetch* fetch, Outcome outcome, const std::string& problem) {
    if (fetch->timer) g_source_remove(fetch->timer);
    if (const std::shared_ptr<CalendarSource> source = fetch->source.lock()) {
      CalendarStore& store = *source->store;
      source->fetching = false;
      if (outcome == Outcome::kFailed) {
        store.fetched(*source, std::nullopt, problem);
      } else if (outcome == Outcome::kUnchanged) {
        store.fetched(*source, std::nullopt, "");
      } else {
        source->validators = fetch->validators;
        store.fetched(*source, std::move(fetch->body), "");
      }
    }
    delete fetch;
  }

  // Why the fetch failed, told without the address.
  std::string failure(const GError* error) const {
    if (timed_out || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
      return "the server did not answer within " + std::to_string(timeout.count()) + " s";
    }
    const std::shared_ptr<CalendarSource> s = source.lock();
    return "it could not be fetched: " + calendars::without_address(error->message, s ? s->location : "");
  }

  static void read_some(Fetch* fetch) {
    g_input_stream_read_bytes_async(fetch->stream.get(), kReadChunk, G_PRIORITY_DEFAULT, fetch->cancel.get(), got_bytes,
                                    fetch);
  }

  static void got_bytes(GObject* stream, GAsyncResult* result, gpointer data) {
    auto* fetch = static_cast<Fetch*>(data);
    g_autoptr(GError) error = nullptr;
    g_autoptr(GBytes) bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(stream), result, &error);
    if (bytes == nullptr) return finish(fetch, Outcome::kFailed, fetch->failure(error));
    gsize size = 0;
    const auto* data_bytes = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    if (size == 0) return finish(fetch, Outcome::kNewCopy, "");
    // The cap holds however the server sends the body (chunked, compressed,
    // or longer than it announced).
    if (fetch->body.size() + size > fetch->limit) {
      g_cancellable_cancel(fetch->cancel.get());
      return finish(fetch, Outcome::kFailed, *calendars::body_size_refusal(calendars::kSubscriptionLimit + 1));
    }
    fetch->body.append(data_bytes, size);
    read_some(fetch);
  }

  static void sent(GObject* session, GAsyncResult* result, gpointer data) {
    auto* fetch = static_cast<Fetch*>(data);
    g_autoptr(GError) error = nullptr;
    GInputStream* stream = soup_session_send_finish(SOUP_SESSION(session), result, &error);
    if (stream == nullptr) return finish(fetch, Outcome::kFailed, fetch->failure(error));
    fetch->stream.reset(stream);
    const std::shared_ptr<CalendarSource> source = fetch->source.lock();
    if (!source) return finish(fetch, Outcome::kFailed, "");
    SoupMessage* message = fetch->message.get();
    SoupMessageHeaders* headers = soup_message_get_response_headers(message);
    std::optional<std::uint64_t> length;
    if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH) {
      length = static_cast<std::uint64_t>(soup_message_headers_get_content_length(headers));
    }
    const calendars::ResponseJudgement judged =
        calendars::judge_response(static_cast<int>(soup_message_get_status(message)), source->copy.has_value(), length);
    if (judged.verdict == calendars::Verdict::kFailed) return finish(fetch, Outcome::kFailed, judged.problem);
    if (judged.verdict == calendars::Verdict::kUnchanged) return finish(fetch, Outcome::kUnchanged, "");
    const char* etag = soup_message_headers_get_one(headers, "ETag");
    const char* modified = soup_message_headers_get_one(headers, "Last-Modified");
    fetch->validators = {etag ? etag : "", modified ? modified : ""};
    read_some(fetch);
  }
};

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
      auto source = std::make_shared<CalendarSource>();
      if (g_str_equal(kind, "file")) {
        source->kind = SourceKind::kFile;
      } else if (g_str_equal(kind, "subscription")) {
        source->kind = SourceKind::kSubscription;
      } else {
        continue;  // a kind of a later version
      }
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

// A fortnight of days either way is what a user pages through; beyond that
// the memo starts again rather than grow.
constexpr std::size_t kRememberedDays = 32;

const calendar::DayEvents& events_of(CalendarSource& source, calendar::LocalDay day, const calendar::Options& options) {
  const auto key = std::make_tuple(day.year, day.month, day.day, options.local_zone);
  if (auto known = source.days.find(key); known != source.days.end()) return known->second;
  if (source.days.size() >= kRememberedDays) source.days.clear();
  return source.days.emplace(key, calendar::events_on_day(*source.copy, day, options)).first->second;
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
    g_key_file_set_string(file, group.c_str(), "Kind", kind_name(source->kind));
    g_key_file_set_string(file, group.c_str(), "Location", source->location.c_str());
    if (!source->label.empty()) g_key_file_set_string(file, group.c_str(), "Label", source->label.c_str());
  }
  gsize length = 0;
  g_autofree gchar* text = g_key_file_to_data(file, &length, nullptr);
  save_problem_.clear();
  return write_private(options_.settings_file, std::string(text, length), save_problem_);
}

void CalendarStore::read_file(CalendarSource& source) {
  GStatBuf status;
  if (g_stat(source.location.c_str(), &status) != 0) {
    source.error = std::string("the file cannot be read: ") + g_strerror(errno);
    source.set_copy(std::nullopt);
    source.events_today = 0;
    return;
  }
  if (auto refusal = calendars::body_size_refusal(static_cast<std::uint64_t>(status.st_size))) {
    source.error = *refusal;
    source.set_copy(std::nullopt);
    source.events_today = 0;
    return;
  }
  g_autofree gchar* contents = nullptr;
  gsize length = 0;
  g_autoptr(GError) error = nullptr;
  if (!g_file_get_contents(source.location.c_str(), &contents, &length, &error)) {
    source.error = std::string("the file cannot be read: ") + error->message;
    source.set_copy(std::nullopt);
    source.events_today = 0;
    return;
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

void CalendarStore::read_cached(CalendarSource& source) {
  g_autofree gchar* contents = nullptr;
  gsize length = 0;
  if (g_file_get_contents(cache_path(calendars::cache_file_name(source.location)).c_str(), &contents, &length, nullptr)) {
    source.set_copy(std::string(contents, length));
  }
  g_autoptr(GKeyFile) state = g_key_file_new();
  if (source.copy &&
      g_key_file_load_from_file(state, cache_path(calendars::cache_state_file_name(source.location)).c_str(),
                                G_KEY_FILE_NONE, nullptr)) {
    g_autofree gchar* etag = g_key_file_get_string(state, "Copy", "ETag", nullptr);
    g_autofree gchar* modified = g_key_file_get_string(state, "Copy", "Last-Modified", nullptr);
    source.validators = {etag ? etag : "", modified ? modified : ""};
    g_autoptr(GError) error = nullptr;
    const gint64 at = g_key_file_get_int64(state, "Copy", "Fetched", &error);
    if (error == nullptr) source.copied_at = at;
  }
  if (source.copy) recount(source);
}

void CalendarStore::fetch(const std::shared_ptr<CalendarSource>& source) {
  if (source->fetching) return;
  source->last_attempt = calendars::Clock::now();
  SoupMessage* message = soup_message_new("GET", source->location.c_str());
  if (message == nullptr) {
    fetched(*source, std::nullopt, "the address is not valid");
    return;
  }
  source->fetching = true;
  auto* fetch = new Fetch;
  fetch->source = source;
  fetch->message.reset(message);
  fetch->cancel.reset(g_cancellable_new());
  source->cancel.reset(G_CANCELLABLE(g_object_ref(fetch->cancel.get())));
  fetch->limit = options_.limit;
  fetch->timeout = options_.timeout;
  SoupMessageHeaders* headers = soup_message_get_request_headers(message);
  for (const auto& [name, value] : calendars::conditional_headers(source->validators, source->copy.has_value())) {
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  }
  fetch->timer = g_timeout_add_seconds(static_cast<guint>(options_.timeout.count()), +[](gpointer data) -> gboolean {
    auto* fetch = static_cast<Fetch*>(data);
    fetch->timer = 0;
    fetch->timed_out = true;
    g_cancellable_cancel(fetch->cancel.get());
    return G_SOURCE_REMOVE;
  }, fetch);
  soup_session_send_async(session_.get(), message, G_PRIORITY_DEFAULT, fetch->cancel.get(), Fetch::sent, fetch);
  changed_();
}

void CalendarStore::fetched(CalendarSource& source, std::optional<std::string> body, const std::string& problem) {
  source.fetching = false;
  if (!problem.empty()) {
    source.error = problem;
  } else {
    source.error.clear();
    source.copied_at = wall_seconds();
    if (body) {
      source.set_copy(std::move(*body));
      std::string reason;
      write_private(cache_path(calendars::cache_file_name(source.location)), *source.copy, reason);
    }
    g_autoptr(GKeyFile) state = g_key_file_new();
    g_key_file_set_string(state, "Copy", "ETag", source.validators.etag.c_str());
    g_key_file_set_string(state, "Copy", "Last-Modified", source.validators.last_modified.c_str());
    g_key_file_set_int64(state, "Copy", "Fetched", *source.copied_at);
    gsize length = 0;
    g_autofree gchar* text = g_key_file_to_data(state, &length, nullptr);
    std::string reason;
    write_private(cache_path(calendars::cache_state_file_name(source.location)), std::string(text, length), reason);
    recount(source);
  }
  arm_refresh();
  changed_();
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

void CalendarStore::arm_refresh() {
  if (refresh_timer_) g_source_remove(refresh_timer_);
  refresh_timer_ = 0;
  std::optional<calendars::Clock::time_point> next;
  const calendars::Clock::time_point now = calendars::Clock::now();
  for (const std::shared_ptr<CalendarSource>& source : sources_) {
    if (source->kind != SourceKind::kSubscription || source->fetching) continue;
    const calendars::Clock::time_point due = calendars::refresh_due(source->last_attempt, now);
    if (!next || due < *next) next = due;
  }
  if (!next) return;
  const auto wait = std::chrono::duration_cast<std::chrono::seconds>(*next - now).count();
  refresh_timer_ = g_timeout_add_seconds(static_cast<guint>(std::max<std::int64_t>(1, wait)), +[](gpointer data) -> gboolean {
    auto* store = static_cast<CalendarStore*>(data);
    store->refresh_timer_ = 0;
    const calendars::Clock::time_point now = calendars::Clock::now();
    for (const std::shared_ptr<CalendarSource>& source : store->sources_) {
      if (source->kind == SourceKind::kSubscription && calendars::refresh_due(source->last_attempt, now) <= now) {
        store->fetch(source);
      }
    }
    store->arm_refresh();
    return G_SOURCE_REMOVE;
  }, this);
}

std::string CalendarStore::cache_path(const std::string& name) const { return join_path(options_.cache_folder, name); }

calendar::Options CalendarStore::reading() const { return {options_.local_zone, {}}; }

std::string local_zone_name() {
  if (const char* tz = g_getenv("TZ"); tz && *tz) {
    const std::string_view name(tz[0] == ':' ? tz + 1 : tz);
    if (!name.empty() && name[0] != '/') return std::string(name);
  }
  g_autoptr(GTimeZone) zone = g_time_zone_new_local();
  const char* id = g_time_zone_get_identifier(zone);
  return id && *id && id[0] != '/' ? id : "UTC";
}

calendar::LocalDay local_today() {
  g_autoptr(GDateTime) now = g_date_time_new_now_local();
  return {g_date_time_get_year(now), g_date_time_get_month(now), g_date_time_get_day_of_month(now)};
}

}  // namespace dayloft::gtk_shell
