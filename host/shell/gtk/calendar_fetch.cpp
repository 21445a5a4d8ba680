#include "shell/gtk/calendar_store.h"

// The subscriptions' side of the store: fetching each one with a conditional
// request, within a size cap and a timeout, into a cached copy of the user's
// alone, read back at start; and the timer that fetches them again.

#include <utility>
#include <vector>

#include "shell/gtk/file_writes.h"

namespace dayloft::gtk_shell {
namespace {

using calendars::SourceKind;

constexpr gsize kReadChunk = 64 * 1024;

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

void CalendarStore::arm_refresh() {
  if (refresh_timer_) g_source_remove(refresh_timer_);
  refresh_timer_ = 0;
  std::vector<std::optional<calendars::Clock::time_point>> attempts;
  for (const std::shared_ptr<CalendarSource>& source : sources_) {
    if (source->kind == SourceKind::kSubscription && !source->fetching) attempts.push_back(source->last_attempt);
  }
  const std::optional<std::chrono::seconds> wait = calendars::refresh_wait(attempts, calendars::Clock::now());
  if (!wait) return;
  refresh_timer_ = g_timeout_add_seconds(static_cast<guint>(wait->count()), +[](gpointer data) -> gboolean {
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

}  // namespace dayloft::gtk_shell
