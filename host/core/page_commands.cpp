/*
 * Maps each page command to the name the page reads, and wraps that name in a script that
 * dispatches a CustomEvent whose detail is the name.
 */
#include "core/page_commands.h"

namespace dayloft {
namespace {

// Shared with the page (page/view/hostCommands.ts).
constexpr std::string_view kPageEvent = "dayloft-host-command";

}  // namespace

std::string_view page_command_name(PageCommand command) {
  switch (command) {
    case PageCommand::kGoToToday:
      return "go-to-today";
  }
  return "";
}

std::string page_command_script(PageCommand command) {
  return "window.dispatchEvent(new CustomEvent(\"" + std::string(kPageEvent) + "\", { detail: \"" +
         std::string(page_command_name(command)) + "\" }));";
}

}  // namespace dayloft
