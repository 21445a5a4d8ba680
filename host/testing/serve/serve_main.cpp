// dayloft-serve: a test tool that serves the embedded page over HTTP on the
// loopback interface, answering every GET with exactly what the window's
// scheme handler would answer for the same path. Never shipped.
//
//   dayloft-serve [--port N]     (N from 0 to 65535; 0 or absent: any free port)
// Prints "http://127.0.0.1:PORT/" on its first line once it listens.
//   dayloft-serve --calendar-fixtures DIR
//                                answers the page's /calendar/events?day=D with
//                                DIR/D.json (an empty day when there is none),
//                                as the app answers it from its calendars
//   dayloft-serve --list         prints each embedded key with its stored
//                                (compressed) and served byte counts, tab-separated
#include <glib.h>
#include <libsoup/soup.h>

#include <cstdio>
#include <string>

#include "core/asset_map.h"
#include "core/calendar_sources.h"
#include "core/origin.h"
#include "core/resolver.h"

namespace {

std::string calendar_fixtures;

// The day's events from the fixture folder, or nothing when `url` asks for something else.
bool answer_events(SoupServerMessage* message, const std::string& url) {
  const dayloft::calendars::EventsRequest request = dayloft::calendars::read_events_request(url, dayloft::kPageOrigin);
  if (!request.matches) return false;
  std::string body;
  guint status = SOUP_STATUS_OK;
  if (!request.day) {
    status = SOUP_STATUS_BAD_REQUEST;
    body = "{\"error\":\"day=YYYY-MM-DD names no day\"}";
  } else {
    body = dayloft::calendars::day_json(*request.day, {});
    char name[32];
    std::snprintf(name, sizeof name, "%04d-%02d-%02d.json", request.day->year, request.day->month, request.day->day);
    g_autofree gchar* path = g_build_filename(calendar_fixtures.c_str(), name, nullptr);
    g_autofree gchar* contents = nullptr;
    gsize length = 0;
    if (!calendar_fixtures.empty() && g_file_get_contents(path, &contents, &length, nullptr)) body.assign(contents, length);
  }
  soup_server_message_set_status(message, status, nullptr);
  soup_message_headers_replace(soup_server_message_get_response_headers(message), "Cache-Control", "no-store");
  soup_server_message_set_response(message, "application/json", SOUP_MEMORY_COPY, body.data(), body.size());
  return true;
}

void handle(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer) {
  const char* method = soup_server_message_get_method(message);
  if (g_strcmp0(method, "GET") != 0 && g_strcmp0(method, "HEAD") != 0) {
    soup_server_message_set_status(message, SOUP_STATUS_METHOD_NOT_ALLOWED, nullptr);
    return;
  }
  // The request's path and query, still percent-encoded, placed on the app's
  // origin: the resolver then does all the decoding, as it does in the window.
  GUri* uri = soup_server_message_get_uri(message);
  std::string url(dayloft::kPageOrigin);
  url += g_uri_get_path(uri);
  if (const char* query = g_uri_get_query(uri)) url += std::string("?") + query;
  if (answer_events(message, url)) return;

  dayloft::Answer answer = dayloft::resolve(url, dayloft::embedded_page().assets, dayloft::kPageOrigin);
  soup_server_message_set_status(message, static_cast<guint>(answer.status), nullptr);
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  for (const auto& [name, value] : answer.headers) soup_message_headers_replace(headers, name.c_str(), value.c_str());
  // The window's page would be in a secure context; keep the browser from caching
  // between test runs that embed different builds.
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  auto* body = new std::string(std::move(answer.body));
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer data) { delete static_cast<std::string*>(data); }, body);
  soup_server_message_set_response(message, answer.content_type.c_str(), SOUP_MEMORY_COPY, nullptr, 0);
  soup_message_body_append_bytes(soup_server_message_get_response_body(message), bytes);
}

void list_assets() {
  for (const dayloft::Asset& asset : dayloft::embedded_page().assets.entries()) {
    std::printf("%.*s\t%zu\t%zu\n", static_cast<int>(asset.key.size()), asset.key.data(), asset.compressed.size(),
                asset.raw_size);
  }
}

}  // namespace

int main(int argc, char** argv) {
  gint port = 0;
  gboolean list = FALSE;
  g_autofree gchar* fixtures = nullptr;
  const GOptionEntry entries[] = {
      {"port", 'p', G_OPTION_FLAG_NONE, G_OPTION_ARG_INT, &port, "Port to listen on (0: any free port)", "N"},
      {"calendar-fixtures", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_FILENAME, &fixtures,
       "Answer /calendar/events?day=D with DIR/D.json", "DIR"},
      {"list", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE, &list, "Print each embedded key with its stored and served sizes",
       nullptr},
      {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
  };
  g_autoptr(GOptionContext) options = g_option_context_new("- serve the embedded page on 127.0.0.1");
  g_option_context_add_main_entries(options, entries, nullptr);
  g_autoptr(GError) error = nullptr;
  if (!g_option_context_parse(options, &argc, &argv, &error)) {
    std::fprintf(stderr, "dayloft-serve: %s\n", error->message);
    return 2;
  }
  if (argc > 1) {
    std::fprintf(stderr, "dayloft-serve: unexpected argument \"%s\"\n", argv[1]);
    return 2;
  }
  if (port < 0 || port > 65535) {
    std::fprintf(stderr, "dayloft-serve: port %d is out of range (0 to 65535)\n", port);
    return 2;
  }
  if (fixtures) calendar_fixtures = fixtures;
  if (list) {
    list_assets();
    return 0;
  }

  g_autoptr(SoupServer) server = soup_server_new("server-header", "dayloft-serve", nullptr);
  soup_server_add_handler(server, nullptr, handle, nullptr, nullptr);
  g_autoptr(GInetAddress) loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  g_autoptr(GSocketAddress) address = g_inet_socket_address_new(loopback, static_cast<guint16>(port));
  if (!soup_server_listen(server, address, static_cast<SoupServerListenOptions>(0), &error)) {
    std::fprintf(stderr, "dayloft-serve: cannot listen on 127.0.0.1:%d: %s\n", port, error->message);
    return 1;
  }
  g_autoslist(GUri) uris = soup_server_get_uris(server);
  const int bound = uris ? g_uri_get_port(static_cast<GUri*>(uris->data)) : port;
  std::printf("http://127.0.0.1:%d/\n", bound);
  std::fflush(stdout);
  g_autoptr(GMainLoop) loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);
  return 0;
}
