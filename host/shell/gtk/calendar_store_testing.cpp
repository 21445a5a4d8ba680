#include "shell/gtk/calendar_store_testing.h"

#include <glib/gstdio.h>

#include <cstdlib>

#include "core/paths.h"

namespace dayloft::gtk_shell::testing {
namespace {

// Everything GLib would print or log, to check that no address reaches it.
std::string& logged() {
  static std::string text;
  return text;
}

}  // namespace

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
  for (SoupServerMessage* held : held_) soup_server_message_unpause(held);
  held_.clear();
  if (server_) soup_server_disconnect(server_.get());
  server_.reset();
}

void Server::handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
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

void CalendarStoreTest::SetUp() {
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

void CalendarStoreTest::TearDown() {
  store_.reset();
  g_autofree gchar* command = g_strdup_printf("rm -rf '%s'", folder_.c_str());
  ASSERT_EQ(system(command), 0);
  // Whatever happened, no address was printed or logged.
  EXPECT_EQ(logged().find(kToken), std::string::npos) << logged();
}

CalendarStore& CalendarStoreTest::open(std::chrono::seconds timeout) {
  store_.reset();
  store_ = std::make_unique<CalendarStore>(
      CalendarStore::Options{settings(), join_path(folder_, "data/calendars"), timeout, "UTC"}, [this] { ++changes_; });
  store_->load();
  return *store_;
}

std::string CalendarStoreTest::settings() const { return join_path(folder_, "config/calendars.conf"); }

std::string CalendarStoreTest::cached_copy(const std::string& address) const {
  return join_path(folder_, "data/calendars/" + calendars::cache_file_name(address));
}

std::string CalendarStoreTest::file(const std::string& name, const std::string& text) const {
  const std::string path = join_path(folder_, name);
  EXPECT_TRUE(g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()), nullptr));
  return path;
}

bool CalendarStoreTest::idle(const CalendarStore& store) {
  for (const auto& source : store.sources()) {
    if (source->fetching) return false;
  }
  return true;
}

void CalendarStoreTest::expect_secret_kept(const CalendarStore& store) {
  for (const auto& source : store.sources()) {
    EXPECT_EQ(source->error.find(kToken), std::string::npos) << source->error;
    EXPECT_EQ((source->title().title + source->title().detail).find(kToken), std::string::npos);
  }
}

}  // namespace dayloft::gtk_shell::testing
