#pragma once
// Commands that the host's menus give the page: the script that raises them
// as an event in the page, over the same channel as the settings (a script
// run in the page shown on the app's own origin, never elsewhere).
#include <string>
#include <string_view>

namespace dayloft {

enum class PageCommand {
  kGoToToday,  // display today's schedule
};

// The command's name as the page reads it ("go-to-today").
std::string_view page_command_name(PageCommand command);

// The script that hands `command` to a running page.
std::string page_command_script(PageCommand command);

}  // namespace dayloft
