#pragma once
// The settings' key file, read and written with GLib's GKeyFile.
#include <string>

#include "core/settings.h"

namespace dayloft::gtk_shell {

// Reads the settings at `path`. A missing or unreadable file, or a value that
// is not of its kind, leaves that setting at its default: a broken file must
// never keep the planner from starting.
Settings load_settings(const std::string& path);

// Writes the settings to `path`, creating its folder, and keeps whatever else
// the file holds (keys of other versions, comments). False with `error` set
// when it could not be written.
bool save_settings(const std::string& path, const Settings& settings, std::string* error);

}  // namespace dayloft::gtk_shell
