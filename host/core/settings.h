#pragma once
// The user's settings that the host keeps between runs, in a key file of its
// own in the user's configuration folder. The page's data is not here: the
// web view stores it.
#include <string>
#include <string_view>

namespace dayloft {

struct Settings {
  // A desktop notification when a block of the shown day starts.
  bool notify_block_start = true;
};

// "<user config dir>/<identifier>/settings.ini".
std::string settings_path(std::string_view user_config_dir, std::string_view identifier);

// Reads the settings at `path`. A missing or unreadable file, or a value that
// is not of its kind, leaves that setting at its default: a broken file must
// never keep the planner from starting.
Settings load_settings(const std::string& path);

// Writes the settings to `path`, creating its folder, and keeps whatever else
// the file holds (keys of other versions, comments). False with `error` set
// when it could not be written.
bool save_settings(const std::string& path, const Settings& settings, std::string* error);

// The script that tells the page the settings before any of its own scripts
// run, and the one that tells a running page of a change (an event it
// listens for). Only ever given to the page's own origin.
std::string page_settings_script(const Settings& settings);
std::string page_settings_change_script(const Settings& settings);

}  // namespace dayloft
