/*
 * Each subscription fetch is a heap Fetch driven by libsoup callbacks: fetch builds the request
 * with conditional headers and a timeout timer, sent judges status and headers, got_bytes gathers
 * the body under the cap, and finish reports once to CalendarStore::fetched and deletes the Fetch.
 * fetched hands a new body to the worker, and its reply on the main thread updates the source only
 * if the source still exists and its generation still matches. read_cached loads the copy at start
 * and then sets off the first fetch. arm_refresh keeps one timer for the earliest subscription due
 * again.
 */
#include "shell/gtk/calendar_store.h"

// The subscriptions' side of the store: fetching each one with a conditional
// request, within a size cap and a timeout; the worker judges the answer and
// keeps it as a cached copy of the user's alone, read back at start; and the
// timer that fetches them again.

#include <utility>
#include <vector>

#include "shell/gtk/calendar_reads.h"

namespace dayloft::gtk_shell {
namespace {

using calendars::SourceKind;

// Bytes asked of each asynchronous read; the cap is checked before each chunk is appended, so the
// body never grows past limit.
constexpr gsize kReadChunk = 64 * 1024;

}  // namespace

// One fetch of one subscription, from the request to the end of its body.
// It owns itself and ends with its last callback; a source removed meanwhile
// is only cancelled, never touched.
struct Fetch {
  // Weak so that a removed source is not kept alive; each callback locks it and leaves a source
  // that is gone alone.
  std::weak_ptr<CalendarSource> source;
  GObjectPtr<SoupMessage> message;
  GObjectPtr<GInputStream> stream;
  // The same cancellable is also held by source->cancel; the timeout timer and the size cap cancel
  // it too.
  GObjectPtr<GCancellable> cancel;
  std::string body;
  calendars::Validators validators;
  std::uint64_t limit = 0;
  std::chrono::seconds timeout{};
  // The timeout's GLib source id; the timer zeroes it when it fires, and finish removes it if the
  // fetch ended first.
  guint timer = 0;
  // Set by the timer, because a timeout reaches the callbacks as a cancellation, not as a
  // timed-out error.
  bool timed_out = false;
  // The length the server announced for the body as it arrives (not when
  // it is compressed: libsoup hands over the body decoded).
  std::optional<std::uint64_t> announced;

  enum class Outcome { kNewCopy, kUnchanged, kFailed };

  // The one exit of a fetch, and callers return right after it. A failure reports its problem,
  // unchanged reports no body and an empty problem (which fetched takes as not modified), and a
  // new copy reports the body with its validators. The Fetch is deleted whether or not the source
  // still exists.
  static void finish(Fetch* fetch, Outcome outcome, const std::string& problem) {
    if (fetch->timer) g_source_remove(fetch->timer);
    if (const std::shared_ptr<CalendarSource> source = fetch->source.lock()) {
      CalendarStore& store = *source->store;
      if (outcome == Outcome::kFailed) {
        store.fetched(*source, std::nullopt, {}, problem);
      } else if (outcome == Outcome::kUnchanged) {
        store.fetched(*source, std::nullopt, {}, "");
      } else {
        store.fetched(*source, std::move(fetch->body), fetch->validators, "");
      }
    }
    delete fetch;
  }

  // Why the fetch failed, told without the address.
  std::string failure(const GError* error) const {
    // With a 1 s timeout this gives "the server did not answer within 1 s"; other errors go
    // through without_address with the source's location, or an empty one if the source is gone.
    if (timed_out || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
      return "the server did not answer within " + std::to_string(timeout.count()) + " s";
    }
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT)) return "the server's answer was cut short";
    const std::shared_ptr<CalendarSource> s = source.lock();
    return "it could not be fetched: " + calendars::without_address(error->message, s ? s->location : "");
  }

  // Each read's callback starts the next, so only one read is ever outstanding on the stream.
  static void read_some(Fetch* fetch) {
    g_input_stream_read_bytes_async(fetch->stream.get(), kReadChunk, G_PRIORITY_DEFAULT, fetch->cancel.get(), got_bytes,
                                    fetch);
  }

  static void got_bytes(GObject* stream, GAsyncResult* result, gpointer data) {
    auto* fetch = static_cast<Fetch*>(data);
    g_autoptr(GError) error = nullptr;
    g_autoptr(GBytes) bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(stream), result, &error);
    // A failed read, including one cancelled by the timer, ends the fetch as failed.
    if (bytes == nullptr) return finish(fetch, Outcome::kFailed, fetch->failure(error));
    gsize size = 0;
    const auto* data_bytes = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // A read of zero bytes is the end of the body.
    if (size == 0) {
      // libsoup ends a body cut short by a closed connection as if it were
      // whole: the announced length tells.
      if (fetch->announced && fetch->body.size() < *fetch->announced) {
        return finish(fetch, Outcome::kFailed, "the server's answer was cut short");
      }
      return finish(fetch, Outcome::kNewCopy, "");
    }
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
    // A null stream means no response came, as when the connection fails or the timer cancelled
    // the send.
    GInputStream* stream = soup_session_send_finish(SOUP_SESSION(session), result, &error);
    if (stream == nullptr) return finish(fetch, Outcome::kFailed, fetch->failure(error));
    fetch->stream.reset(stream);
    const std::shared_ptr<CalendarSource> source = fetch->source.lock();
    // A source removed while waiting ends the fetch with no text; finish then finds no source and
    // reports nothing.
    if (!source) return finish(fetch, Outcome::kFailed, "");
    SoupMessage* message = fetch->message.get();
    SoupMessageHeaders* headers = soup_message_get_response_headers(message);
    std::optional<std::uint64_t> length;
    // Only a Content-Length body has a length to pass on; a chunked one gives none.
    if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH) {
      length = static_cast<std::uint64_t>(soup_message_headers_get_content_length(headers));
    }
    // judge_response decides from the status, whether a copy is held and the length: failed and
    // unchanged end the fetch here, and any other verdict goes on to read the body.
    const calendars::ResponseJudgement judged =
        calendars::judge_response(static_cast<int>(soup_message_get_status(message)), source->has_copy, length);
    if (judged.verdict == calendars::Verdict::kFailed) return finish(fetch, Outcome::kFailed, judged.problem);
    if (judged.verdict == calendars::Verdict::kUnchanged) return finish(fetch, Outcome::kUnchanged, "");
    const char* coding = soup_message_headers_get_one(headers, "Content-Encoding");
    if (coding == nullptr || g_ascii_strcasecmp(coding, "identity") == 0) fetch->announced = length;
    const char* etag = soup_message_headers_get_one(headers, "ETag");
    const char* modified = soup_message_headers_get_one(headers, "Last-Modified");
    // The validators are kept on the Fetch and reach the source only once the worker has read the
    // body as a calendar.
    fetch->validators = {etag ? etag : "", modified ? modified : ""};
    read_some(fetch);
  }
};

namespace {

// Both names come from the location, so one address always maps to the same copy and state files;
// path places a name in the cache folder.
CopyFiles files_of(const CalendarSource& source, const std::function<std::string(const std::string&)>& path) {
  return {path(calendars::cache_file_name(source.location)), path(calendars::cache_state_file_name(source.location))};
}

}  // namespace

// reading makes fetch wait (fetch_when_read) until the copy's validators are known. The reply is
// dropped if the source was removed or its posted generation changed. The loop finds the source's
// shared_ptr because fetch needs shared ownership for the Fetch's weak_ptr.
void CalendarStore::read_cached(CalendarSource& source) {
  source.reading = true;
  const ReadPlan read = plan(source);
  worker_.post<CopyReport>(
      [read, files = files_of(source, [this](const std::string& name) { return cache_path(name); }),
       limit = options_.limit](WorkerSide& side) { return gtk_shell::read_cached(side, read, files, limit); },
      [this, id = read.id, posted = read.generation](CopyReport report) {
        CalendarSource* source = find(id);
        if (source == nullptr || source->posted != posted) return;
        source->reading = false;
        if (report.has_copy) {
          source->validators = report.validators;
          source->copied_at = report.copied_at;
        }
        took_copy(*source, std::move(report));
        // Fetched now that a conditional request can be made.
        if (!source->last_attempt || source->fetch_when_read) {
          source->fetch_when_read = false;
          for (const std::shared_ptr<CalendarSource>& shared : sources_) {
            if (shared.get() == source) fetch(shared);
          }
        }
        arm_refresh();
        answer_waiting();
        changed_();
      });
}

// One fetch per source at a time and none for a held source. last_attempt is set before the
// address is checked, so an invalid one still counts for the refresh timing; it is reported
// through fetched without a Fetch.
void CalendarStore::fetch(const std::shared_ptr<CalendarSource>& source) {
  if (source->fetching || source->held) return;
  if (source->reading) {
    source->fetch_when_read = true;
    return;
  }
  source->last_attempt = calendars::Clock::now();
  SoupMessage* message = soup_message_new("GET", source->location.c_str());
  if (message == nullptr) {
    fetched(*source, std::nullopt, {}, "the address is not valid");
    return;
  }
  source->fetching = true;
  auto* fetch = new Fetch;
  fetch->source = source;
  fetch->message.reset(message);
  fetch->cancel.reset(g_cancellable_new());
  // The source takes its own reference to the same cancellable, so the store can stop the fetch
  // while the Fetch still holds its own.
  source->cancel.reset(G_CANCELLABLE(g_object_ref(fetch->cancel.get())));
  fetch->limit = options_.limit;
  fetch->timeout = options_.timeout;
  SoupMessageHeaders* headers = soup_message_get_request_headers(message);
  for (const auto& [name, value] : calendars::conditional_headers(source->validators, source->has_copy)) {
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  }
  // The timeout covers the whole fetch, body included: cancelling makes whichever callback is
  // pending finish as failed.
  fetch->timer = g_timeout_add_seconds(static_cast<guint>(options_.timeout.count()), +[](gpointer data) -> gboolean {
    auto* fetch = static_cast<Fetch*>(data);
    fetch->timer = 0;
    fetch->timed_out = true;
    g_cancellable_cancel(fetch->cancel.get());
    return G_SOURCE_REMOVE;
  }, fetch);
  soup_session_send_async(session_.get(), message, G_PRIORITY_DEFAULT, fetch->cancel.get(), Fetch::sent, fetch);
  // Told after fetching is set, so observers see the source being fetched.
  changed_();
}

// A problem, or no body, ends the fetch at once: the held copy and its validators stay, and error
// takes the problem. Not modified (no problem) stamps copied_at now and rewrites the state file
// with the source's own validators, since the argument is empty then.
void CalendarStore::fetched(CalendarSource& source, std::optional<std::string> body, calendars::Validators validators,
                            const std::string& problem) {
  const CopyFiles files = files_of(source, [this](const std::string& name) { return cache_path(name); });
  if (!problem.empty() || !body) {
    source.fetching = false;
    source.error = problem;
    if (problem.empty()) {  // not modified: the copy is current
      source.copied_at = wall_seconds();
      worker_.post([files, validators = source.validators, at = *source.copied_at](WorkerSide&) {
        keep_copy_state(files, validators, at);
      });
    }
    arm_refresh();
    changed_();
    return;
  }
  // The answer replaces the copy only once the worker has read it as a
  // calendar; until then the source is still being fetched.
  const ReadPlan read = plan(source);
  const std::int64_t at = wall_seconds();
  worker_.post<CopyReport>(
      [read, body = std::move(*body), files, validators, at](WorkerSide& side) {
        return take_answer(side, read, body, files, validators, at);
      },
      [this, id = source.id, posted = read.generation, validators, at](CopyReport report) {
        CalendarSource* source = find(id);
        if (source == nullptr) return;
        source->fetching = false;
        if (!report.refusal.empty()) {
          source->error = std::move(report.refusal);
        } else if (source->posted == posted) {
          source->error.clear();
          source->validators = validators;
          source->copied_at = at;
          took_copy(*source, std::move(report));
        }
        arm_refresh();
        answer_waiting();
        changed_();
      });
}

// Only subscriptions neither fetching nor held count toward the wait. When the timer fires it
// fetches each subscription whose refresh_due has passed (fetch itself skips busy or held ones)
// and then arms again.
void CalendarStore::arm_refresh() {
  if (refresh_timer_) g_source_remove(refresh_timer_);
  refresh_timer_ = 0;
  std::vector<std::optional<calendars::Clock::time_point>> attempts;
  for (const std::shared_ptr<CalendarSource>& source : sources_) {
    if (source->kind == SourceKind::kSubscription && !source->fetching && !source->held) {
      attempts.push_back(source->last_attempt);
    }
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
