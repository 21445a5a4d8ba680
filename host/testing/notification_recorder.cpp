// Test tool: a desktop notification service that shows nothing and records.
// It takes the name org.freedesktop.Notifications on the session bus of its
// environment, prints "ready" once it has it, then one line of JSON for each
// Notify call: {"id":N,"app":"...","summary":"...","body":"...","actions":[...]}.
// A line "click N" on its standard input clicks notification N, as a person
// would on the desktop. It ends when its standard input closes.
#include <gio/gio.h>
#include <glib.h>

#include <cstdio>
#include <string>

namespace {

// D-Bus introspection for the one interface that method_call answers; Notify's eight in-arguments
// match the tuple it unpacks.
constexpr const char* kInterface = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)";

// Shared by method_call, read_command and main; last_id starts at 0, so the first new notification
// gets id 1.
struct Recorder {
  GDBusConnection* connection = nullptr;
  guint32 last_id = 0;
  GMainLoop* loop = nullptr;
};

std::string json_string(const char* text) {
  std::string out = "\"";
  for (const char* p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void method_call(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* parameters,
                 GDBusMethodInvocation* invocation, gpointer data) {
  auto* recorder = static_cast<Recorder*>(data);
  const std::string name(method);
  if (name == "GetCapabilities") {
    // Advertising these lets clients send body text and actions.
    const char* caps[] = {"actions", "body"};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@as)", g_variant_new_strv(caps, 2)));
  } else if (name == "GetServerInformation") {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "recorder", "test", "1", "1.2"));
  } else if (name == "CloseNotification") {
    // Closing is accepted but neither recorded nor signalled.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (name == "Notify") {
    const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    guint32 replaces = 0;
    gint32 timeout = 0;
    g_autoptr(GVariantIter) actions = nullptr;
    g_autoptr(GVariantIter) hints = nullptr;
    // The & formats borrow strings from parameters, valid while it lives; actions and hints come
    // as iterators freed by g_autoptr.
    g_variant_get(parameters, "(&su&s&s&sasa{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints,
                  &timeout);
    // A nonzero replaces id is reported back unchanged and does not advance the counter: two new
    // notices get 1 and 2, and one replacing 1 gets 1.
    const guint32 id = replaces != 0 ? replaces : ++recorder->last_id;
    std::string line = "{\"id\":" + std::to_string(id) + ",\"app\":" + json_string(app) +
                       ",\"summary\":" + json_string(summary) + ",\"body\":" + json_string(body) + ",\"actions\":[";
    const char* action = nullptr;
    bool first = true;
    // Every action string is listed in the order sent.
    while (g_variant_iter_next(actions, "&s", &action)) {
      if (!first) line += ',';
      line += json_string(action);
      first = false;
    }
    line += "]}";
    std::printf("%s\n", line.c_str());
    // Flushed per line, so a test reading through a pipe sees each notice at once rather than when
    // the buffer fills.
    std::fflush(stdout);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
  } else {
    // Any other method gets D-Bus's UnknownMethod error, with the method's name as its message.
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
  }
}

gboolean read_command(GIOChannel* channel, GIOCondition, gpointer data) {
  auto* recorder = static_cast<Recorder*>(data);
  g_autofree gchar* line = nullptr;
  // Any status but normal (end of input, an error, or nothing to read yet) stops the loop; closing
  // stdin is how the recorder is ended.
  if (g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    g_main_loop_quit(recorder->loop);
    return G_SOURCE_REMOVE;
  }
  guint id = 0;
  // "click 3" emits ActionInvoked for notification 3 with the "default" action; other lines are
  // ignored.
  if (std::sscanf(line, "click %u", &id) == 1) {
    // A null destination broadcasts the signal to every listener on the bus.
    g_dbus_connection_emit_signal(recorder->connection, nullptr, "/org/freedesktop/Notifications",
                                  "org.freedesktop.Notifications", "ActionInvoked",
                                  g_variant_new("(us)", id, "default"), nullptr);
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main() {
  Recorder recorder;
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDBusConnection) connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  recorder.connection = connection;
  // Without a session bus, the recorder reports why and exits with status 1.
  if (!recorder.connection) {
    std::fprintf(stderr, "notification-recorder: %s\n", error->message);
    return 1;
  }
  g_autoptr(GDBusNodeInfo) node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
  // Only method calls are handled; the interface has no properties.
  static const GDBusInterfaceVTable vtable = {method_call, nullptr, nullptr, {}};
  // The object is registered before the name is requested, so calls that arrive once "ready" is
  // printed already find it.
  g_dbus_connection_register_object(recorder.connection, "/org/freedesktop/Notifications", node->interfaces[0],
                                    &vtable, &recorder, nullptr, nullptr);
  g_autoptr(GMainLoop) loop = g_main_loop_new(nullptr, FALSE);
  recorder.loop = loop;
  // With no flags, the name is neither taken from another owner nor queued for. If it cannot be
  // had, or is lost later, the second callback ends the loop without "ready" being printed.
  g_bus_own_name_on_connection(
      recorder.connection, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const char*, gpointer) {
        std::printf("ready\n");
        std::fflush(stdout);
      },
      [](GDBusConnection*, const char*, gpointer loop) { g_main_loop_quit(static_cast<GMainLoop*>(loop)); },
      recorder.loop, nullptr);
  // File descriptor 0 is standard input; watching HUP as well wakes read_command when the input is
  // closed.
  g_autoptr(GIOChannel) input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), read_command, &recorder);
  // Runs until the input closes or the name is lost, and returns 0 in both cases.
  g_main_loop_run(recorder.loop);
  return 0;
}
