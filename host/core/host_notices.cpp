/*
 * Builds the texts the host shows after an export or a calendar addition: page notices, the line
 * printed on the command line, and the script that dispatches a notice into the page with every
 * string passed through json_string. Paths are shown relative to home, and titles in curly quotes.
 */
#include "core/host_notices.h"

#include "core/backups.h"

namespace dayloft {
namespace {

// Titles are quoted as the rest of the app quotes them (“Team”).
std::string quoted(std::string_view title) {
  std::string text = "\u201C";
  return text.append(title).append("\u201D");
}

}  // namespace

// Trailing slashes on home are dropped, keeping a lone "/"; a path counts as under home only if
// '/' or its end follows, so a sibling folder sharing the home's prefix stays whole.
std::string path_from_home(std::string_view path, std::string_view home) {
  while (home.size() > 1 && home.ends_with('/')) home.remove_suffix(1);
  // A home of "/" (a system account) would make every path "~/…".
  if (home.empty() || home == "/") return std::string(path);
  if (path == home) return "~";
  if (path.starts_with(home) && path.size() > home.size() && path[home.size()] == '/') {
    std::string shown = "~";
    return shown.append(path.substr(home.size()));
  }
  return std::string(path);
}

HostNotice plan_exported(std::string_view path, std::string_view home) {
  return {"Plan exported", "Saved to " + path_from_home(path, home)};
}

HostNotice schedule_exported(std::string_view path, std::string_view home) {
  return {"Schedule exported", "Saved to " + path_from_home(path, home)};
}

HostNotice calendar_added(std::string_view title) {
  return {"Calendar added", quoted(title) + " is now among your calendars"};
}

std::string calendar_added_line(std::string_view product, std::string_view title) {
  return std::string(product) + ": added the calendar " + quoted(title) + "\n";
}

std::string host_notice_script(const HostNotice& notice) {
  return "window.dispatchEvent(new CustomEvent(" + json_string(kHostNoticeEvent) + ", { detail: { title: " +
         json_string(notice.title) + ", description: " + json_string(notice.description) + " } }));";
}

}  // namespace dayloft
