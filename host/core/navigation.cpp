#include "core/navigation.h"

#include "core/glib_fence.h"

namespace dayloft {

bool on_origin(std::string_view uri, std::string_view origin) {
  if (origin.empty() || !uri.starts_with(origin)) return false;
  if (uri.size() == origin.size()) return true;
  const char next = uri[origin.size()];
  return next == '/' || next == '?' || next == '#';
}

bool may_navigate(std::string_view uri, std::string_view origin) {
  return on_origin(uri, origin) || uri.starts_with("about:");
}

std::string origin_only_content_rules(std::string_view origin) {
  // The rules' url-filter is a regular expression inside a JSON string: the
  // origin's own characters are escaped for the expression, then the
  // backslashes for JSON. Addresses are matched with the path's "/" that
  // WebKit always adds, so the origin cannot be extended into another host name.
  std::string pattern = "^";
  for (char c : origin) {
    if (std::string_view(".*+?^$()[]{}|\\").find(c) != std::string_view::npos) pattern += "\\\\";
    if (c == '"') pattern += '\\';
    pattern += c;
  }
  pattern += '/';
  return R"([{"trigger":{"url-filter":".*"},"action":{"type":"block"}},)"
         R"({"trigger":{"url-filter":")" +
         pattern + R"("},"action":{"type":"ignore-previous-rules"}}])";
}

std::string content_rules_name(std::string_view rules) {
  return "page-origin-only-" + fence::sha256_hex(rules);
}

}  // namespace dayloft
