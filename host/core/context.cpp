/*
 * Turns a ContextSource into a checked HostContext and holds the validators and default command
 * families it uses. build_context fills each section in a fixed order, and each check throws
 * ContextError with its own message: identifier, version, development server address, embedded
 * page, window-label pattern, then icon. Semantic versions and reverse-domain identifiers share
 * one dot-separated tag validator. Window-label patterns use a small glob matcher that both tells
 * which windows a grant names and checks that the source pattern names at least one configured
 * window.
 */
#include "core/context.h"

#include "core/ascii.h"
#include "core/glib_fence.h"

#include <array>
#include <charconv>

namespace dayloft {
namespace {

using namespace std::string_view_literals;

bool is_identifier_char(char c) { return ascii::is_alnum(c) || c == '-'; }

// Dot-separated identifiers of a pre-release or build tag: non-empty, [0-9A-Za-z-].
bool valid_tag(std::string_view tag, bool numeric_no_leading_zero) {
  // An empty tag fails here, and the loop below also rejects an empty part anywhere, so "a..b",
  // ".a" and "a." all fail.
  if (tag.empty()) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = tag.find('.', start);
    const std::string_view part = tag.substr(start, dot == std::string_view::npos ? tag.npos : dot - start);
    if (part.empty()) return false;
    bool numeric = true;
    for (char c : part) {
      if (!is_identifier_char(c)) return false;
      numeric = numeric && ascii::is_digit(c);
    }
    // Only all-digit parts are held to no leading zero: with the flag set, "01" fails, while "0a"
    // and "0" pass.
    if (numeric_no_leading_zero && numeric && part.size() > 1 && part[0] == '0') return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

// `whole` is used only for the error text. A part fails when it is empty, has any non-digit left
// over, overflows uint64 (from_chars reports result_out_of_range, e.g. "99999999999999999999"), or
// starts with '0' and is longer than one character.
std::uint64_t parse_number(std::string_view part, std::string_view whole) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (part.empty() || error != std::errc() || end != part.data() + part.size() ||
      (part.size() > 1 && part[0] == '0')) {
    throw ContextError("version \"" + std::string(whole) + "\" is not a semantic version");
  }
  return value;
}

DevServer parse_dev_server(const std::string& url) {
  const fence::ParsedUri parsed = fence::parse_uri(url);
  if (!parsed.parts) {
    throw ContextError("development server address \"" + url + "\" does not parse: " + parsed.error);
  }
  DevServer server;
  server.url = url;
  server.scheme = parsed.parts->scheme;
  server.host = parsed.parts->host;
  server.port = parsed.parts->port;
  if ((server.scheme != "http" && server.scheme != "https") || server.host.empty()) {
    throw ContextError("development server address \"" + url + "\" is not an http(s) address with a host");
  }
  if (server.port < 0) server.port = server.scheme == "https" ? 443 : 80;
  return server;
}

// '*' matches any run of characters, '?' any one; everything else itself.
bool glob_matches(std::string_view pattern, std::string_view text) {
  // Greedy matching with one backtrack point: `star` is the last '*' seen and `resume` is the text
  // position it currently swallows up to. On a mismatch the '*' takes one more character and
  // matching restarts just after it.
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      // Example: "ma*" against "main2" matches "ma", records the star at resume=2, then finds the
      // pattern used up and lets the '*' absorb "in2" one character at a time, so the call returns
      // true.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Leading-zero checks stay off because numeric-looking parts are allowed. The '.' test runs first,
// so front() is reached only on a non-empty string.
void check_identifier(const std::string& identifier) {
  // Reverse-domain: at least two dot-separated parts of letters, digits and '-'.
  bool ok = identifier.find('.') != std::string::npos && valid_tag(identifier, false) &&
            ascii::is_alpha(identifier.front());
  if (!ok) throw ContextError("identifier \"" + identifier + "\" is not in reverse-domain form");
}

constexpr std::array app_commands = {"version"sv, "name"sv, "identifier"sv, "default_window_icon"sv};
constexpr std::array event_commands = {"listen"sv, "unlisten"sv, "emit"sv, "emit_to"sv};
constexpr std::array image_commands = {"new"sv, "from_bytes"sv, "from_path"sv, "rgba"sv, "size"sv};
constexpr std::array menu_commands = {"new"sv,    "append"sv,     "prepend"sv, "insert"sv,  "remove"sv,
                                      "items"sv,  "get"sv,        "popup"sv,   "text"sv,    "set_text"sv,
                                      "is_enabled"sv, "set_enabled"sv, "is_checked"sv, "set_checked"sv};
constexpr std::array path_commands = {"resolve_directory"sv, "resolve"sv, "normalize"sv, "join"sv,
                                      "dirname"sv, "extname"sv, "basename"sv, "is_absolute"sv};
constexpr std::array resources_commands = {"close"sv};
constexpr std::array tray_commands = {"new"sv, "get_by_id"sv, "remove_by_id"sv, "set_icon"sv,
                                      "set_menu"sv, "set_tooltip"sv, "set_title"sv, "set_visible"sv};
constexpr std::array webview_commands = {"webviews"sv, "position"sv, "size"sv};
constexpr std::array window_commands = {
    "windows"sv,      "scale_factor"sv,  "inner_position"sv, "outer_position"sv, "inner_size"sv,
    "outer_size"sv,   "is_fullscreen"sv, "is_minimized"sv,   "is_maximized"sv,   "is_focused"sv,
    "is_decorated"sv, "is_resizable"sv,  "is_visible"sv,     "title"sv,          "current_monitor"sv,
    "primary_monitor"sv, "available_monitors"sv, "theme"sv};

// The lists hold 4+4+5+14+8+1+8+3+18 = 65 commands in all. build_context turns each one into one
// grant, in this family order.
const std::array<CommandFamily, 9> kFamilies = {{
    {"app", app_commands},
    {"event", event_commands},
    {"image", image_commands},
    {"menu", menu_commands},
    {"path", path_commands},
    {"resources", resources_commands},
    {"tray", tray_commands},
    {"webview", webview_commands},
    {"window", window_commands},
}};

}  // namespace

SemanticVersion SemanticVersion::parse(std::string_view text) {
  const auto bad = [&] { return ContextError("version \"" + std::string(text) + "\" is not a semantic version"); };
  SemanticVersion version;
  std::string_view core = text;
  // Build metadata is split off at the first '+' before the pre-release is split at the first '-',
  // so a '-' inside the build tag is never taken as the pre-release marker.
  if (const auto plus = core.find('+'); plus != core.npos) {
    version.build = core.substr(plus + 1);
    if (!valid_tag(version.build, false)) throw bad();
    core = core.substr(0, plus);
  }
  if (const auto dash = core.find('-'); dash != core.npos) {
    version.pre_release = core.substr(dash + 1);
    if (!valid_tag(version.pre_release, true)) throw bad();
    core = core.substr(0, dash);
  }
  const auto first = core.find('.');
  const auto second = first == core.npos ? core.npos : core.find('.', first + 1);
  if (first == core.npos || second == core.npos) throw bad();
  version.major = parse_number(core.substr(0, first), text);
  version.minor = parse_number(core.substr(first + 1, second - first - 1), text);
  version.patch = parse_number(core.substr(second + 1), text);
  return version;
}

// Empty tags are left out, so a parse followed by to_string returns the text it was given.
std::string SemanticVersion::to_string() const {
  std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre_release.empty()) out += "-" + pre_release;
  if (!build.empty()) out += "+" + build;
  return out;
}

std::span<const CommandFamily> command_families() { return kFamilies; }

void check_label_pattern(std::string_view pattern) {
  bool ok = !pattern.empty();
  for (char c : pattern) {
    ok = ok && (ascii::is_alnum(c) || c == '-' || c == '/' || c == ':' || c == '_' || c == '*' || c == '?');
  }
  if (!ok) throw ContextError("window label pattern \"" + std::string(pattern) + "\" does not parse");
}

bool label_matches(std::string_view pattern, std::string_view label) {
  return glob_matches(pattern, label);
}

bool grant_applies_to(const CommandGrant& grant, std::string_view window_label) {
  return label_matches(grant.window_pattern, window_label);
}

// The first failing check aborts the build, so a source with several faults reports only the
// earliest one in this order.
HostContext build_context(const ContextSource& source) {
  HostContext context;
  check_identifier(source.identifier);
  context.identity = {source.product_name, source.display_name, source.version, source.identifier};
  context.package = {source.product_name, SemanticVersion::parse(source.version)};

  WindowConfig main;
  main.label = source.window_label;
  main.content = "index.html";
  main.title = source.window_title;
  main.content_size = {244, 3000};
  context.config.windows.push_back(main);

  context.build.dev_server = parse_dev_server(source.dev_server_url);
  context.build.frontend_dist = source.frontend_dist;

  context.bundle.icons = {
      "icons/icon_16x16.png",    "icons/icon_16x16@2x.png",    "icons/icon_32x32.png",
      "icons/icon_32x32@2x.png", "icons/icon_128x128.png",     "icons/icon_128x128@2x.png",
      "icons/icon_256x256.png",  "icons/icon_256x256@2x.png",  "icons/icon_512x512.png",
      "icons/icon_512x512@2x.png", "icons/icon.icns"};

  // Lookup is by exact key "/index.html", the document the single window loads.
  if (source.page.assets.find("/index.html") == nullptr) {
    throw ContextError("the embedded page has no /index.html");
  }
  context.page = source.page;

  // The pattern must be syntactically valid and also match at least one configured window label.
  // With only the "main" window, the pattern "other" is rejected even though it parses.
  check_label_pattern(source.permission_window_pattern);
  bool grants_a_window = false;
  for (const WindowConfig& window : context.config.windows) {
    grants_a_window = grants_a_window || label_matches(source.permission_window_pattern, window.label);
  }
  if (!grants_a_window) {
    throw ContextError("window label pattern \"" + source.permission_window_pattern + "\" names no window");
  }
  // Every default command of every family gets the same window pattern. That gives 65 grants with
  // no duplicates checked or removed.
  for (const CommandFamily& family : command_families()) {
    for (std::string_view command : family.default_commands) {
      context.permissions.push_back(
          {std::string(family.name), std::string(command), source.permission_window_pattern});
    }
  }

  // 16 * 16 pixels * 4 bytes of RGBA = 1024 bytes exactly.
  if (source.icon_rgba.size() != 16 * 16 * 4) {
    throw ContextError("the default window icon is " + std::to_string(source.icon_rgba.size()) +
                       " bytes, not 16x16 RGBA");
  }
  // The span only views the source's bytes and does not copy them, so those bytes must outlive the
  // context.
  context.default_window_icon = {16, 16, source.icon_rgba};
  return context;
}

}  // namespace dayloft
