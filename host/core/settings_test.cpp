/*
 * Checks the settings path and the exact text of both page scripts.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

namespace dayloft {
namespace {

TEST(SettingsPath, AFileInTheIdentifiersFolderOfTheUsersConfigFolder) {
  // The trailing slash in the config folder is not doubled in the result.
  EXPECT_EQ(settings_path("/home/u/.config/", "tech.orchell.dayloft"), "/home/u/.config/tech.orchell.dayloft/settings.ini");
}

TEST(PageSettingsScripts, SetTheGlobalAndAnnounceAChange) {
  // Settings{true} sets notify_block_start through aggregate initialisation.
  EXPECT_EQ(page_settings_script(Settings{true}), "window.dayloftHostSettings = Object.freeze({\"notifyBlockStart\":true});");
  EXPECT_EQ(page_settings_change_script(Settings{false}),
            "window.dayloftHostSettings = Object.freeze({\"notifyBlockStart\":false}); "
            "window.dispatchEvent(new CustomEvent(\"dayloft-host-settings\", { detail: window.dayloftHostSettings }));");
}

}  // namespace
}  // namespace dayloft
