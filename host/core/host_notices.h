#pragma once
// What the host tells the user when something it did for them succeeded: a
// notification in the page (the same as the page raises for its own news),
// raised by an event the host dispatches in the page shown on the app's own
// origin; and the line --add-calendar prints.
#include <string>
#include <string_view>

namespace dayloft {

struct HostNotice {
  std::string title;
  std::string description;
  friend bool operator==(const HostNotice&, const HostNotice&) = default;
};

// `path` as the user reads it: under the home folder `home`, "~/…"; "~" for
// the home folder itself; anywhere else, whole.
std::string path_from_home(std::string_view path, std::string_view home);

// Export Plan… wrote `path`: "Plan exported", "Saved to ~/Documents/…".
HostNotice plan_exported(std::string_view path, std::string_view home);
// Export Schedule as Calendar… wrote `path`.
HostNotice schedule_exported(std::string_view path, std::string_view home);
// The calendar titled `title` (its label, file name or host) was added.
HostNotice calendar_added(std::string_view title);

// The line --add-calendar prints on standard output once `title` is added.
std::string calendar_added_line(std::string_view product, std::string_view title);

// The script that raises `notice` in the page (page/view/hostNotices.ts).
inline constexpr std::string_view kHostNoticeEvent = "dayloft-host-notice";
std::string host_notice_script(const HostNotice& notice);

}  // namespace dayloft
