#include "core/settings.h"

#include <glib.h>
#include <glib/gstdio.h>

namespace dayloft {
namespace {

constexpr const char* kGroup = "Notifications";
constexpr const char* kBlockStartKey = "BlockStart";

// Names shared with the page (page/view/hostSettings.ts).
constexpr std::string_view kPageGlobal = "dayloftHostSettings";
constexpr std::string_view kPageEvent = "dayloft-host-settings";

std::string page_settings_json(const Settings& settings) {
  return std::string("{\"notifyBlockStart\":") + (settings.notify_block_start ? "true" : "false") + "}";
}

}  // namespace

std::string settings_path(std::string_view user_config_dir, std::string_view identifier) {
  const std::string dir(user_config_dir), id(identifier);
  g_autofree gchar* path = g_build_filename(dir.c_str(), id.c_str(), "settings.ini", nullptr);
  return path;
}

Settings load_settings(const std::string& path) {
  Settings settings;
  g_autoptr(GKeyFile) file = g_key_file_new();
  if (!g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr)) return settings;
  g_autoptr(GError) error = nullptr;
  const gboolean notify = g_key_file_get_boolean(file, kGroup, kBlockStartKey, &error);
  if (error == nullptr) settings.notify_block_start = notify;
  return settings;
}

bool save_settings(const std::string& path, const Settings& settings, std::string* error) {
  g_autoptr(GKeyFile) file = g_key_file_new();
  // Whatever is there already is kept; a file that cannot be read is replaced.
  g_key_file_load_from_file(file, path.c_str(), static_cast<GKeyFileFlags>(G_KEY_FILE_KEEP_COMMENTS), nullptr);
  g_key_file_set_boolean(file, kGroup, kBlockStartKey, settings.notify_block_start);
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

std::string page_settings_script(const Settings& settings) {
  return "window." + std::string(kPageGlobal) + " = Object.freeze(" + page_settings_json(settings) + ");";
}

std::string page_settings_change_script(const Settings& settings) {
  return page_settings_script(settings) + " window.dispatchEvent(new CustomEvent(\"" + std::string(kPageEvent) +
         "\", { detail: window." + std::string(kPageGlobal) + " }));";
}

}  // namespace dayloft
