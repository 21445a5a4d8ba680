#pragma once
// HostContext: everything the host knows about the application, fixed when the
// program is built. It is assembled once at start (on a worker thread), checked
// for consistency, and then handed to the shell, which owns it until exit.
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_map.h"

namespace dayloft {

// A failed consistency check of the context's own data.
class ContextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SemanticVersion {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre_release, build;
  // Parses "MAJOR.MINOR.PATCH[-PRE][+BUILD]"; throws ContextError.
  static SemanticVersion parse(std::string_view text);
  std::string to_string() const;
};

struct Identity {
  std::string product_name;  // the executable's name, for messages on the terminal
  std::string display_name;  // the name people see: menus, the About dialog
  std::string version;
  std::string identifier;  // reverse-domain; the application id towards the desktop
};

struct PackageInfo {
  std::string name;
  SemanticVersion version;
};

struct Size {
  int width = 0, height = 0;
};

// One window of the window list. Unset optionals leave the platform's default.
struct WindowConfig {
  std::string label;
  std::string content;  // entry document; loaded as the bare origin
  std::string title;
  bool create_at_start = true;
  int x = 0, y = 0;
  Size content_size;
  bool centered = false;
  std::optional<Size> min_size, max_size;
  std::optional<bool> prevent_overflow;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool decorations = true;
  bool shadow = true;
  bool visible = true, focus = true;
  bool fullscreen = false, maximized = false;
  bool always_on_top = false, always_on_bottom = false, visible_on_all_workspaces = false;
  bool content_protected = false;
  bool accept_first_mouse = false;
  // Recorded as on, but without effect: the window and its web view stay opaque
  // because the private platform window interface that would honour it is off.
  bool transparent = true;
  std::optional<std::string> tabbing_identifier, theme, background_color;
  // Web view.
  bool incognito = false;
  bool javascript_enabled = true;
  bool drag_drop_enabled = true;
  bool zoom_hotkeys_enabled = false;
  bool link_preview = true;
  std::optional<bool> devtools, background_throttling;
  std::optional<std::string> user_agent, proxy_url;
};

struct SecurityConfig {
  std::optional<std::string> content_security_policy;      // none
  std::optional<std::string> dev_content_security_policy;  // none
  bool freeze_prototype = false;
  bool asset_protocol_enabled = false;
  std::vector<std::string> asset_protocol_scope;  // empty
  bool isolation = false;                          // the plain pattern
  std::vector<std::pair<std::string, std::string>> extra_headers;  // none
};

struct AppConfig {
  std::vector<WindowConfig> windows;
  SecurityConfig security;
  bool tray_icon = false;
  bool private_platform_window_api = false;
  bool global_script_object = false;
};

struct DevServer {
  std::string url;  // as written
  std::string scheme, host;
  int port = 0;
};

struct BuildSettings {
  DevServer dev_server;        // only used by development builds
  std::string frontend_dist;   // relative to the host's source directory
};

struct BundleSettings {
  std::vector<std::string> icons;
  std::optional<std::string> copyright, publisher;
};

// One command the page may call, granted to the windows whose label matches.
struct CommandGrant {
  std::string family;   // "app", "event", ..., "window"
  std::string command;  // "version", ...
  std::string window_pattern;
};

struct Icon {
  int width = 0, height = 0;
  std::span<const unsigned char> rgba;  // width * height * 4 bytes
};

struct HostContext {
  Identity identity;
  PackageInfo package;
  AppConfig config;
  BuildSettings build;
  BundleSettings bundle;
  EmbeddedPage page;
  std::vector<CommandGrant> permissions;
  Icon default_window_icon;
};

// What the context is made from: the program's fixed values. Tests change
// single fields to check that a bad value is caught.
struct ContextSource {
  std::string product_name = "dayloft";
  std::string display_name = "Dayloft";
  std::string version = "0.1.3";
  std::string identifier = "tech.orchell.dayloft";
  std::string window_label = "main";
  std::string window_title = "Dayloft";
  std::string dev_server_url = "http://127.0.0.1:8080";
  std::string frontend_dist = "../dist";
  // Window-label pattern that each default command family is granted to.
  std::string permission_window_pattern = "main";
  EmbeddedPage page;
  std::span<const unsigned char> icon_rgba;
};

ContextSource default_context_source();  // with the embedded page and icon

// Builds and checks the context; throws ContextError naming the first check that fails.
HostContext build_context(const ContextSource& source);

// The nine built-in command families and the commands of their default sets.
struct CommandFamily {
  std::string_view name;
  std::span<const std::string_view> default_commands;
};
std::span<const CommandFamily> command_families();

// Window-label patterns: label characters (letters, digits, '-', '/', ':', '_')
// plus the wildcards '*' and '?'. Throws ContextError when `pattern` is not one.
void check_label_pattern(std::string_view pattern);
bool label_matches(std::string_view pattern, std::string_view label);

// The windows whose label a command grant names.
bool grant_applies_to(const CommandGrant& grant, std::string_view window_label);

}  // namespace dayloft
