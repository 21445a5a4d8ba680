/*
 * Builds the path of the settings file and the two scripts that hand the settings to the page, one
 * set before the page's scripts run and one sent when a setting changes.
 */
#include "core/settings.h"

#include "core/paths.h"

namespace dayloft {
namespace {

// Names shared with the page (page/view/hostSettings.ts).
constexpr std::string_view kPageGlobal = "dayloftHostSettings";
constexpr std::string_view kPageEvent = "dayloft-host-settings";

// The page is sent only notify_block_start; calendar_folder stays with the host.
std::string page_settings_json(const Settings& settings) {
  return std::string("{\"notifyBlockStart\":") + (settings.notify_block_start ? "true" : "false") + "}";
}

}  // namespace

std::string settings_path(std::string_view user_config_dir, std::string_view identifier) {
  return join_path(join_path(user_config_dir, identifier), "settings.ini");
}

std::string page_settings_script(const Settings& settings) {
  // Object.freeze keeps page scripts from changing the global's properties.
  return "window." + std::string(kPageGlobal) + " = Object.freeze(" + page_settings_json(settings) + ");";
}

// The global is replaced first, so listeners that read it from the event's detail or from window
// see the new values.
std::string page_settings_change_script(const Settings& settings) {
  return page_settings_script(settings) + " window.dispatchEvent(new CustomEvent(\"" + std::string(kPageEvent) +
         "\", { detail: window." + std::string(kPageGlobal) + " }));";
}

}  // namespace dayloft
