#include "shell/gtk/settings_file.h"

#include <glib.h>
#include <glib/gstdio.h>

namespace dayloft::gtk_shell {

Settings load_settings(const std::string& path) {
  Settings settings;
  g_autoptr(GKeyFile) file = g_key_file_new();
  if (!g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr)) return settings;
  g_autoptr(GError) error = nullptr;
  const auto [group, key] = kNotifyBlockStartKey;
  const gboolean notify = g_key_file_get_boolean(file, group, key, &error);
  if (error == nullptr) settings.notify_block_start = notify;
  g_autofree gchar* folder = g_key_file_get_string(file, kCalendarFolderKey.group, kCalendarFolderKey.key, nullptr);
  if (folder && g_path_is_absolute(folder)) settings.calendar_folder = folder;
  return settings;
}

bool save_settings(const std::string& path, const Settings& settings, std::string* error) {
  g_autoptr(GKeyFile) file = g_key_file_new();
  // Whatever is there already is kept; a file that cannot be read is replaced.
  g_key_file_load_from_file(file, path.c_str(), static_cast<GKeyFileFlags>(G_KEY_FILE_KEEP_COMMENTS), nullptr);
  const auto [group, key] = kNotifyBlockStartKey;
  g_key_file_set_boolean(file, group, key, settings.notify_block_start);
  // A key file is UTF-8 through and through: a folder whose name is not
  // would make the whole file unreadable, so it is not kept.
  const std::string& folder = settings.calendar_folder;
  if (!folder.empty() && g_utf8_validate(folder.data(), static_cast<gssize>(folder.size()), nullptr)) {
    g_key_file_set_string(file, kCalendarFolderKey.group, kCalendarFolderKey.key, folder.c_str());
  } else {
    g_key_file_remove_key(file, kCalendarFolderKey.group, kCalendarFolderKey.key, nullptr);
  }
  g_autofree gchar* dir = g_path_get_dirname(path.c_str());
  if (g_mkdir_with_parents(dir, 0700) != 0) {
    if (error) *error = std::string("cannot create ") + dir;
    return false;
  }
  g_autoptr(GError) failure = nullptr;
  if (!g_key_file_save_to_file(file, path.c_str(), &failure)) {
    if (error) *error = failure->message;
    return false;
  }
  return true;
}

}  // namespace dayloft::gtk_shell
