/*
 * Test fixtures for the calendar store. A loopback libsoup server answers a few fixed paths, and a
 * raw socket server sends a calendar cut short under a full length. spin_until drives the main
 * loop, and a reader wraps read_calendar to count reads and days, record threads, and hold at a
 * gate. CalendarStoreTest opens the store with that reader, waits on its callbacks through
 * spin_until, and checks at teardown that no token was printed or logged and no calendar was read
 * on the main thread.
 */
#include "shell/gtk/calendar_store_testing.h"

#include <glib/gstdio.h>

#include <cstdlib>
#include <string_view>

#include "core/paths.h"

namespace dayloft::gtk_shell::testing {
namespace {

// Everything GLib would print or log, to check that no address reaches it.
std::string& logged() {
  // A static, because GLib's print handlers take no user data; SetUp clears it for each test.
  static std::string text;
  return text;
}

}  // namespace

// Port 0 on IPv4 loopback lets the system pick a free port; the real one is read back from the
// server's first URI.
Server::Server() {
  server_.reset(soup_server_new(nullptr, nullptr));
  soup_server_add_handler(server_.get(), nullptr, handle, this, nullptr);
  g_autoptr(GInetAddress) loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  g_autoptr(GSocketAddress) address = g_inet_socket_address_new(loopback, 0);
  g_autoptr(GError) error = nullptr;
  EXPECT_TRUE(soup_server_listen(server_.get(), address, static_cast<SoupServerListenOptions>(0), &error));
  g_autoslist(GUri) uris = soup_server_get_uris(server_.get());
  port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
}

void Server::stop() {
  // Requests paused for /silent.ics are released before the server is disconnected; the public
  // held counter keeps its value.
  for (SoupServerMessage* held : held_) soup_server_message_unpause(held);
  held_.clear();
  if (server_) soup_server_disconnect(server_.get());
  server_.reset();
}

void Server::handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
  auto* self = static_cast<Server*>(data);
  // Drops kToken.size() + 1 characters, the slash and the token, so that "/TOKEN/cal.ics" leaves
  // "/cal.ics".
  const std::string name = std::string(path).substr(std::string(kToken).size() + 1);
  SoupMessageHeaders* request = soup_server_message_get_request_headers(message);
  SoupMessageHeaders* response = soup_server_message_get_response_headers(message);
  if (name == "/cal.ics" || name == "/broken.ics") {
    // Each request to these two paths records its If-None-Match, empty when absent, so tests can
    // count fetches by the size of conditions.
    const char* condition = soup_message_headers_get_one(request, "If-None-Match");
    self->conditions.push_back(condition ? condition : "");
    // A request that sends back the ETag given below gets 304 with no body.
    if (condition && std::string(condition) == "\"v1\"") {
      soup_server_message_set_status(message, SOUP_STATUS_NOT_MODIFIED, nullptr);
      return;
    }
    soup_message_headers_replace(response, "ETag", "\"v1\"");
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    // /broken.ics claims text/calendar but sends HTML, the case the store reports as a web page.
    const std::string body = name == "/cal.ics" ? kCalendar : "<html>Sign in</html>";
    soup_server_message_set_response(message, "text/calendar", SOUP_MEMORY_COPY, body.data(), body.size());
  } else if (name == "/changing.ics") {
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    soup_server_message_set_response(message, "text/calendar", SOUP_MEMORY_COPY, self->changing.data(),
                                     self->changing.size());
  } else if (name == "/big.ics") {
    // Chunked, so that only the count of what arrives can stop it.
    soup_message_headers_set_encoding(response, SOUP_ENCODING_CHUNKED);
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    SoupMessageBody* body = soup_server_message_get_response_body(message);
    const std::string chunk(1024 * 1024, 'x');
    for (int i = 0; i < 10; ++i) soup_message_body_append(body, SOUP_MEMORY_COPY, chunk.data(), chunk.size());
    soup_message_body_append(body, SOUP_MEMORY_COPY, "xx", 2);
    soup_message_body_complete(body);
  } else if (name == "/silent.ics") {
    // The message is kept in held_ so that stop can unpause it; held lets tests see that the
    // request arrived.
    soup_server_message_pause(message);  // never answered
    self->held_.push_back(message);
    ++self->held;
  } else {
    // Any other path, such as /gone.ics, gets 404.
    soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
  }
}

namespace {

// One exchange of a CutShortServer: the request is read until its blank
// line, then the calendar (or half of it) is sent under a length announcing
// all of it, and the connection closed.
struct Exchange {
  GObjectPtr<GSocketConnection> connection;
  bool cut;
  std::string request;
  char buffer[1024];

  // Reads at most sizeof buffer bytes per call; got appends them and calls read again until the
  // request's blank line arrives.
  static void read(Exchange* exchange) {
    g_input_stream_read_async(g_io_stream_get_input_stream(G_IO_STREAM(exchange->connection.get())), exchange->buffer,
                              sizeof exchange->buffer, G_PRIORITY_DEFAULT, nullptr, got, exchange);
  }
  static void got(GObject* stream, GAsyncResult* result, gpointer data) {
    auto* exchange = static_cast<Exchange*>(data);
    const gssize size = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, nullptr);
    if (size > 0) exchange->request.append(exchange->buffer, static_cast<std::size_t>(size));
    // Reading stops once the request holds its blank line, or when a read returns zero or an error
    // (size <= 0); the answer is sent either way.
    if (size > 0 && exchange->request.find("\r\n\r\n") == std::string::npos) return read(exchange);
    const std::string_view calendar(kCalendar);
    // Content-Length always announces the whole calendar; when cut, only the first half follows,
    // so a calendar of 600 bytes sends 300 and closes.
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/calendar\r\nContent-Length: " +
                               std::to_string(calendar.size()) + "\r\nConnection: close\r\n\r\n" +
                               std::string(calendar.substr(0, exchange->cut ? calendar.size() / 2 : calendar.size()));
    GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(exchange->connection.get()));
    g_output_stream_write_all(out, answer.data(), answer.size(), nullptr, nullptr, nullptr);
    g_io_stream_close(G_IO_STREAM(exchange->connection.get()), nullptr, nullptr);
    // The exchange owns its connection reference and is freed once the answer is written and the
    // stream closed.
    delete exchange;
  }
};

gboolean answer_cut_short(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
  // The exchange takes its own reference so the connection outlives this signal handler; TRUE
  // tells the service the connection is handled.
  auto* exchange = new Exchange{GObjectPtr<GSocketConnection>(G_SOCKET_CONNECTION(g_object_ref(connection))),
                                static_cast<CutShortServer*>(data)->cut, {}, {}};
  Exchange::read(exchange);
  return TRUE;
}

}  // namespace

CutShortServer::CutShortServer() {
  service_.reset(g_socket_service_new());
  g_autoptr(GInetAddress) loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  g_autoptr(GSocketAddress) any_port = g_inet_socket_address_new(loopback, 0);
  g_autoptr(GSocketAddress) bound = nullptr;
  EXPECT_TRUE(g_socket_listener_add_address(G_SOCKET_LISTENER(service_.get()), any_port, G_SOCKET_TYPE_STREAM,
                                            G_SOCKET_PROTOCOL_TCP, nullptr, &bound, nullptr));
  // The address actually bound gives the port the system chose for port 0.
  port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  g_signal_connect(service_.get(), "incoming", G_CALLBACK(answer_cut_short), this);
  g_socket_service_start(service_.get());
}

CutShortServer::~CutShortServer() {
  g_socket_service_stop(service_.get());
  g_socket_listener_close(G_SOCKET_LISTENER(service_.get()));
}

bool spin_until(const std::function<bool()>& done) {
  bool gave_up = false;
  // A 60 second guard sets gave_up, so a condition that never comes true fails the test instead of
  // hanging it.
  const guint guard = g_timeout_add_seconds(60, +[](gpointer flag) -> gboolean {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
  }, &gave_up);
  // A short tick as well, for conditions that another thread makes true.
  const guint tick = g_timeout_add(10, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && !gave_up) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
  // The guard removes itself when it fires, so only a guard that has not fired is removed here.
  if (!gave_up) g_source_remove(guard);
  return !gave_up;
}

void ReaderLog::close_gate() {
  const std::lock_guard lock(mutex);
  gate_open = false;
}

void ReaderLog::open_gate() {
  {
    const std::lock_guard lock(mutex);
    gate_open = true;
  }
  // Notified after the lock is released; waiters in test_reader recheck gate_open under the mutex.
  signal.notify_all();
}

namespace {

// Wraps a real copy so that every day asked is counted along with the asking thread. A costly copy
// answers each day with no events, kCostlyReason and true, without asking the wrapped copy.
class LoggedCopy final : public ReadCopy {
 public:
  LoggedCopy(std::unique_ptr<ReadCopy> copy, std::shared_ptr<ReaderLog> log, bool costly)
      : copy_(std::move(copy)), log_(std::move(log)), costly_(costly) {}
  calendar::DayEvents events_on_day(calendar::LocalDay day) override {
    {
      const std::lock_guard lock(log_->mutex);
      ++log_->days;
      log_->threads.insert(std::this_thread::get_id());
    }
    if (costly_) return {{}, kCostlyReason, true};
    return copy_->events_on_day(day);
  }

 private:
  std::unique_ptr<ReadCopy> copy_;
  std::shared_ptr<ReaderLog> log_;
  bool costly_;
};

}  // namespace

// The reader counts reads and threads under the mutex. A calendar containing X-TEST-GATE raises
// at_gate and waits until open_gate, releasing the mutex while it waits. X-TEST-COSTLY:READ yields
// no copy at all; X-TEST-COSTLY:DAY yields a copy whose every day is too costly.
CalendarReader test_reader(std::shared_ptr<ReaderLog> log) {
  return [log](std::string_view ics, const calendar::Options& options) {
    {
      std::unique_lock lock(log->mutex);
      ++log->reads;
      log->threads.insert(std::this_thread::get_id());
      if (ics.find("X-TEST-GATE") != std::string_view::npos) {
        ++log->at_gate;
        log->signal.notify_all();
        // notify_all above wakes nothing here; it is there for other waiters on signal. Tests
        // instead poll at_gate through spin_until.
        log->signal.wait(lock, [&] { return log->gate_open; });
        --log->at_gate;
      }
    }
    if (ics.find("X-TEST-COSTLY:READ") != std::string_view::npos) return CopyReading{nullptr, kCostlyReason, true};
    CopyReading reading = read_calendar(ics, options);
    if (reading.copy) {
      const bool costly = ics.find("X-TEST-COSTLY:DAY") != std::string_view::npos;
      reading.copy = std::make_unique<LoggedCopy>(std::move(reading.copy), log, costly);
    }
    return reading;
  };
}

void CalendarStoreTest::SetUp() {
  // In the temporary folder TMPDIR names, like every other test's files.
  g_autofree gchar* made = g_dir_make_tmp("dayloft-calendars-XXXXXX", nullptr);
  ASSERT_NE(made, nullptr);
  folder_ = made;
  logged().clear();
  g_set_printerr_handler([](const char* text) { logged() += text; });
  g_set_print_handler([](const char* text) { logged() += text; });
  // A function-local static, so the writer is installed once even though SetUp runs for every
  // test.
  static const bool writer = [] {  // GLib takes one writer per process
    g_log_set_writer_func(
        [](GLogLevelFlags, const GLogField* fields, gsize count, gpointer) {
          for (gsize i = 0; i < count; ++i) {
            // Only fields whose length is negative, GLib's mark for a nul-terminated string, are
            // appended; binary fields are skipped.
            if (fields[i].length < 0 && fields[i].value) logged() += static_cast<const char*>(fields[i].value);
          }
          logged() += '\n';
          return G_LOG_WRITER_HANDLED;
        },
        nullptr, nullptr);
    return true;
  }();
  (void)writer;
}

void CalendarStoreTest::TearDown() {
  // Opening the gate first lets any read still held by the test finish instead of blocking its
  // worker forever.
  log_->open_gate();
  store_.reset();
  g_autofree gchar* command = g_strdup_printf("rm -rf '%s'", folder_.c_str());
  ASSERT_EQ(system(command), 0);
  // Whatever happened, no address was printed or logged.
  EXPECT_EQ(logged().find(kToken), std::string::npos) << logged();
  // And no calendar was read on the main thread.
  const std::lock_guard lock(log_->mutex);
  // threads holds each thread that read a calendar or expanded a day, so the main thread must not
  // be among them.
  EXPECT_EQ(log_->threads.count(std::this_thread::get_id()), 0u);
}

CalendarStore& CalendarStoreTest::open(std::chrono::seconds timeout) {
  // The old store is destroyed before the new one loads the same settings and cache folder, so two
  // stores never share them.
  store_.reset();
  CalendarStore::Options options{settings(), cache_folder(), timeout, "UTC"};
  options.budget = budget_;
  options.reader = test_reader(log_);
  // Every change the store reports raises changes_, which tests compare with an earlier value to
  // wait for a new change.
  store_ = std::make_unique<CalendarStore>(std::move(options), [this] { ++changes_; });
  store_->load();
  return *store_;
}

std::optional<std::string> CalendarStoreTest::add(const calendars::SourceArgument& argument, const std::string& label) {
  bool answered = false;
  std::optional<std::string> problem;
  store_->add(argument, label, [&](std::optional<std::string> outcome) {
    problem = std::move(outcome);
    answered = true;
  });
  // Returns nullopt when the source was added; on a timeout the expectation fails and nullopt is
  // returned too.
  EXPECT_TRUE(spin_until([&] { return answered; }));
  return problem;
}

std::string CalendarStoreTest::answer(calendar::LocalDay day) {
  std::optional<std::string> json;
  store_->answer_day(day, [&json](std::string text) { json = std::move(text); });
  EXPECT_TRUE(spin_until([&] { return json.has_value(); }));
  // After a timeout the expectation fails and the empty string is returned.
  return json.value_or("");
}

std::string CalendarStoreTest::settings() const { return join_path(folder_, "config/calendars.conf"); }

std::string CalendarStoreTest::cache_folder() const { return join_path(folder_, "data/calendars"); }

std::string CalendarStoreTest::cached_copy(const std::string& address) const {
  return join_path(cache_folder(), calendars::cache_file_name(address));
}

std::string CalendarStoreTest::marker() const {
  return join_path(cache_folder(), std::string(calendars::kReadingMarkerName));
}

std::string CalendarStoreTest::paused_marker() const {
  return join_path(cache_folder(), std::string(calendars::kPausedMarkerName));
}

std::string CalendarStoreTest::file(const std::string& name, const std::string& text) const {
  const std::string path = join_path(folder_, name);
  EXPECT_TRUE(g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()), nullptr));
  return path;
}

bool CalendarStoreTest::idle(const CalendarStore& store) {
  for (const auto& source : store.sources()) {
    // A source counts as busy while it is being fetched or read; the store is idle only when no
    // source is either.
    if (source->fetching || source->reading) return false;
  }
  return true;
}

void CalendarStoreTest::expect_secret_kept(const CalendarStore& store) {
  for (const auto& source : store.sources()) {
    // Neither a problem nor a title or its detail may contain the server's token.
    EXPECT_EQ(source->problem().find(kToken), std::string::npos) << source->problem();
    EXPECT_EQ((source->title().title + source->title().detail).find(kToken), std::string::npos);
  }
}

}  // namespace dayloft::gtk_shell::testing
