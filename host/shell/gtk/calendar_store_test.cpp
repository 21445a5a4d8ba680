// The calendar store against a server of the test's own on the loopback
// interface: conditional requests, the size cap, the timeout, the cached copy
// when the server is gone, and one broken source beside a working one.
#include "shell/gtk/calendar_store.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "core/paths.h"

namespace dayloft::gtk_shell {
namespace {

constexpr char kToken[] = "s3cr3tT0ken";
constexpr char kCalendar[] =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n"
    "BEGIN:VEVENT\r\nUID:planning@example.org\r\nDTSTAMP:20261101T000000Z\r\n"
    "DTSTART:20261124T100000Z\r\nDTEND:20261124T103000Z\r\nSUMMARY:Planning\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";
constexpr calendar::LocalDay kDay{2026, 11, 24};

// Everything GLib would print or log, to check that no address reaches it.
std::string& logged() {
  static std::string text;
  return text;
}

class Server {
 public:
  Server() {
    server_.reset(soup_server_new(nullptr, nullptr));
    soup_server_add_handler(server_.get(), nullptr, handle, this, nullptr);
    g_autoptr(GInetAddress) loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    g_autoptr(GSocketAddress) address = g_inet_socket_address_new(loopback, 0);
    g_autoptr(GError) error = nullptr;
    EXPECT_TRUE(soup_server_listen(server_.get(), address, static_cast<SoupServerListenOptions>(0), &error));
    g_autoslist(GUri) uris = soup_server_get_uris(server_.get());
    port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
  }
  ~Server() { stop(); }

  std::string address(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + kToken + path;
  }
  void stop() {
    for (SoupServerMessage* held : held_) soup_server_message_unpause(held);
    held_.clear();
    if (server_) soup_server_disconnect(server_.get());
    server_.reset();
  }

  std::vector<std::string> conditions;  // the If-None-Match of each request to /cal.ics, "" for none

 private:
  static void handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
    auto* self = static_cast<Server*>(data);
    const std::string name = std::string(path).substr(std::string(kToken).size() + 1);
    SoupMessageHeaders* request = soup_server_message_get_request_headers(message);
    SoupMessageHeaders* response = soup_server_message_get_response_headers(message);
    if (name == "/cal.ics" || name == "/broken.ics") {
      const char* condition = soup_message_headers_get_one(request, "If-None-Match");
      self->conditions.push_back(condition ? condition : "");
      if (condition && std::string(condition) == "\"v1\"") {
        soup_server_message_set_status(message, SOUP_STATUS_NOT_MODIFIED, nullptr);
        return;
      }
      soup_message_headers_replace(response, "ETag", "\"v1\"");
      soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
      const std::string body = name == "/cal.ics" ? kCalendar : "<html>Sign in</html>";
      soup_server_message_set_response(message, "text/calendar", SOUP_MEMORY_COPY, body.data(), body.size());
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
      soup_server_message_pause(message);  // never answered
      self->held_.push_back(message);
    } else {
      soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
    }
  }

  GObjectPtr<SoupServer> server_;
  std::vector<SoupServerMessage*> held_;
  int port_ = 0;
};

// Runs the main loop until `done` holds; a generous guard keeps a broken
// fetch from hanging the test run (it fails the test, it times nothing).
bool spin_until(const std::function<bool()>& done) {
  bool gave_up = false;
  const guint guard = g_timeout_add_seconds(60, +[](gpointer flag) -> gboolean {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
  }, &gave_up);
  while (!done() && !gave_up) g_main_context_iteration(nullptr, TRUE);
  if (!gave_up) g_source_remove(guard);
  return !gave_up;
}

class CalendarStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/dayloft-calendars-XXXXXX";
    folder_ = g_mkdtemp(pattern);
    logged().clear();
    g_set_printerr_handler([](const char* text) { logged() += text; });
    g_set_print_handler([](const char* text) { logged() += text; });
    static const bool writer = [] {  // GLib takes one writer per process
      g_log_set_writer_func(
          [](GLogLevelFlags, const GLogField* fields, gsize count, gpointer) {
            for (gsize i = 0; i < count; ++i) {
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
  void TearDown() override {
    store_.reset();
    g_autofree gchar* command = g_strdup_printf("rm -rf '%s'", folder_.c_str());
    ASSERT_EQ(system(command), 0);
    // Whatever happened, no address was printed or logged.
    EXPECT_EQ(logged().find(kToken), std::string::npos) << logged();
  }

  CalendarStore& open(std::chrono::seconds timeout = calendars::kFetchTimeout) {
    store_.reset();
    store_ = std::make_unique<CalendarStore>(
        CalendarStore::Options{settings(), join_path(folder_, "data/calendars"), timeout, "UTC"}, [this] { ++changes_; });
    store_->load();
    return *store_;
  }
  std::string settings() const { return join_path(folder_, "config/calendars.conf"); }
  std::string file(const std::string& name, const std::string& text) const {
    const std::string path = join_path(folder_, name);
    EXPECT_TRUE(g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()), nullptr));
    return path;
  }
  static calendars::SourceArgument subscription(const std::string& address) {
    return calendars::read_source_argument(address);
  }
  static bool idle(const CalendarStore& store) {
    for (const auto& source : store.sources()) {
      if (source->fetching) return false;
    }
    return true;
  }
  static void expect_secret_kept(const CalendarStore& store) {
    for (const auto& source : store.sources()) {
      EXPECT_EQ(source->error.find(kToken), std::string::npos) << source->error;
      EXPECT_EQ((source->title().title + source->title().detail).find(kToken), std::string::npos);
    }
  }

  std::string folder_;
  std::unique_ptr<CalendarStore> store_;
  int changes_ = 0;
};

TEST_F(CalendarStoreTest, ConditionalRequestAfterAnETagThenTheCachedCopyWhenTheServerIsGone) {
  Server server;
  CalendarStore& store = open();
  ASSERT_EQ(store.add(subscription(server.address("/cal.ics")), "Team"), std::nullopt);
  ASSERT_TRUE(spin_until([&] { return idle(store); }));
  const CalendarSource& first = *store.sources()[0];
  EXPECT_EQ(first.error, "");
  EXPECT_EQ(first.copy, kCalendar);
  EXPECT_EQ(first.validators.etag, "\"v1\"");
  EXPECT_NE(store.day_json(kDay).find("{\"source\":\"Team\",\"title\":\"Planning\",\"start\":1795514400000"),
            std::string::npos)
      << store.day_json(kDay);

  // The next refresh asks whether it changed, and keeps the copy on 304.
  store.refresh_all();
  ASSERT_TRUE(spin_until([&] { return idle(store); }));
  EXPECT_EQ(server.conditions, (std::vector<std::string>{"", "\"v1\""}));
  EXPECT_EQ(store.sources()[0]->error, "");
  EXPECT_EQ(store.sources()[0]->copy, kCalendar);

  // The settings and the cached copy are the user's alone.
  for (const std::string& path :
       {settings(), join_path(folder_, "data/calendars/" + calendars::cache_file_name(server.address("/cal.ics")))}) {
    GStatBuf status;
    ASSERT_EQ(g_stat(path.c_str(), &status), 0) << path;
    EXPECT_EQ(status.st_mode & 0777, 0600u) << path;
  }

  // A restart with the server gone shows the last copy, and says why it is not fresh.
  server.stop();
  CalendarStore& again = open();
  ASSERT_EQ(again.sources().size(), 1u);
  ASSERT_TRUE(spin_until([&] { return idle(again); }));
  EXPECT_EQ(again.sources()[0]->copy, kCalendar);
  EXPECT_NE(again.sources()[0]->error.find("it could not be fetched"), std::string::npos) << again.sources()[0]->error;
  const std::string json = again.day_json(kDay);
  EXPECT_NE(json.find("\"title\":\"Planning\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"errors\":[{\"source\":\"Team\""), std::string::npos) << json;
  EXPECT_EQ(json.find(kToken), std::string::npos) << json;
  expect_secret_kept(again);
}

TEST_F(CalendarStoreTest, ABodyOverTenMebibytesIsRefusedAndNothingIsCached) {
  Server server;
  CalendarStore& store = open();
  ASSERT_EQ(store.add(subscription(server.address("/big.ics")), ""), std::nullopt);
  ASSERT_TRUE(spin_until([&] { return idle(store); }));
  EXPECT_EQ(store.sources()[0]->error, "the calendar is larger than 10 MiB");
  EXPECT_FALSE(store.sources()[0]->copy);
  EXPECT_FALSE(g_file_test(join_path(folder_, "data/calendars/" + calendars::cache_file_name(server.address("/big.ics"))).c_str(),
                           G_FILE_TEST_EXISTS));
}

TEST_F(CalendarStoreTest, AServerThatNeverAnswersTimesOutAndTheOthersStillWork) {
  Server server;
  CalendarStore& store = open(std::chrono::seconds(1));
  ASSERT_EQ(store.add(subscription(server.address("/silent.ics")), "Silent"), std::nullopt);
  ASSERT_EQ(store.add(subscription(server.address("/cal.ics")), "Team"), std::nullopt);
  ASSERT_TRUE(spin_until([&] { return idle(store); }));
  EXPECT_EQ(store.sources()[0]->error, "the server did not answer within 1 s");
  EXPECT_EQ(store.sources()[1]->error, "");
  const std::string json = store.day_json(kDay);
  EXPECT_NE(json.find("\"title\":\"Planning\""), std::string::npos) << json;
  EXPECT_NE(json.find("{\"source\":\"Silent\",\"error\":\"the server did not answer"), std::string::npos) << json;
  expect_secret_kept(store);
}

TEST_F(CalendarStoreTest, ABrokenSourceIsOneErrorBesideTheWorkingOnes) {
  Server server;
  CalendarStore& store = open();
  const std::string good = file("good.ics", kCalendar);
  const std::string broken = file("broken.ics", "this is not a calendar\n");
  ASSERT_EQ(store.add({calendars::SourceKind::kFile, good, std::nullopt}, ""), std::nullopt);
  ASSERT_EQ(store.add({calendars::SourceKind::kFile, broken, std::nullopt}, "Broken"), std::nullopt);
  ASSERT_EQ(store.add(subscription(server.address("/broken.ics")), "Login page"), std::nullopt);
  ASSERT_EQ(store.add(subscription(server.address("/gone.ics")), "Gone"), std::nullopt);
  ASSERT_TRUE(spin_until([&] { return idle(store); }));
  const std::string json = store.day_json(kDay);
  EXPECT_NE(json.find("\"events\":[{\"source\":\"good.ics\",\"title\":\"Planning\""), std::string::npos) << json;
  EXPECT_NE(json.find("{\"source\":\"Broken\",\"error\":\"it is not a calendar that can be read"), std::string::npos) << json;
  EXPECT_NE(json.find("{\"source\":\"Login page\",\"error\":\"it is not a calendar that can be read"), std::string::npos)
      << json;
  EXPECT_NE(json.find("{\"source\":\"Gone\",\"error\":\"the calendar is not on the server any more (HTTP 404)\"}"),
            std::string::npos)
      << json;
  EXPECT_EQ(store.sources()[0]->error, "");
  expect_secret_kept(store);

  // A file that changes on disk is read again: the broken one mended.
  const int before = changes_;
  file("broken.ics", std::string(kCalendar));
  ASSERT_TRUE(spin_until([&] { return changes_ > before && store.sources()[1]->error.empty(); }));
  EXPECT_EQ(store.sources()[1]->copy, kCalendar);
}

TEST_F(CalendarStoreTest, SourcesAreKeptAcrossRunsAndRemovedWithTheirCopies) {
  Server server;
  CalendarStore& store = open();
  const std::string good = file("good.ics", kCalendar);
  ASSERT_EQ(store.add({calendars::SourceKind::kFile, good, std::nullopt}, "Work"), std::nullopt);
  ASSERT_EQ(store.add(subscription(server.address("/cal.ics")), ""), std::nullopt);
  EXPECT_EQ(store.add({calendars::SourceKind::kFile, good, std::nullopt}, ""), "Work is already among the calendars");
  EXPECT_NE(store.add({calendars::SourceKind::kFile, join_path(folder_, "missing.ics"), std::nullopt}, "")
                .value_or("")
                .find("the file cannot be read"),
            std::string::npos);
  ASSERT_TRUE(spin_until([&] { return idle(store); }));
  const std::string copy =
      join_path(folder_, "data/calendars/" + calendars::cache_file_name(server.address("/cal.ics")));
  ASSERT_TRUE(g_file_test(copy.c_str(), G_FILE_TEST_EXISTS));

  CalendarStore& again = open();
  ASSERT_EQ(again.sources().size(), 2u);
  EXPECT_EQ(again.sources()[0]->label, "Work");
  EXPECT_EQ(again.sources()[0]->location, good);
  EXPECT_EQ(again.sources()[1]->location, server.address("/cal.ics"));
  EXPECT_EQ(again.sources()[1]->title().title, "127.0.0.1");
  again.remove(1);  // while its fetch may still run
  ASSERT_EQ(again.sources().size(), 1u);
  EXPECT_FALSE(g_file_test(copy.c_str(), G_FILE_TEST_EXISTS));
  CalendarStore& third = open();
  ASSERT_EQ(third.sources().size(), 1u);
  EXPECT_EQ(third.sources()[0]->label, "Work");
}

}  // namespace
}  // namespace dayloft::gtk_shell
