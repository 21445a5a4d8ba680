#pragma once
// The user's settings that the host keeps between runs, in a key file of its
// own in the user's configuration folder (read and written by the platform
// backend). The page's data is not here: the web view stores it.
#include <string>
#include <string_view>

namespace dayloft {

struct Settings {
  // A desktop notification when a block of the shown day starts.
  bool notify_block_start = true;
  // The folder of the calendar file chosen last in Calendars…, where Add
  // File… opens next; "" for none yet. Kept here rather than with the
  // calendars, whose file holds nothing but the sources.
  std::string calendar_folder{};
};

// "<user config dir>/<identifier>/settings.ini".
std::string settings_path(std::string_view user_config_dir, std::string_view identifier);

// Where each setting is kept in the key file: group and key.
struct SettingsKey {
  const char* group;
  const char* key;
};
inline constexpr SettingsKey kNotifyBlockStartKey = {"Notifications", "BlockStart"};
inline constexpr SettingsKey kCalendarFolderKey = {"Calendars", "FileFolder"};

// The script that tells the page the settings before any of its own scripts
// run, and the one that tells a running page of a change (an event it
// listens for). Only ever given to the page's own origin.
std::string page_settings_script(const Settings& settings);
std::string page_settings_change_script(const Settings& settings);

}  // namespace dayloft
