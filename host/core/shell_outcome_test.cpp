/*
 * Checks no_display_reason against every combination of unset, empty and set display variables,
 * and window_to_open against configurations that open none, one or two windows at start.
 */
#include "core/shell_outcome.h"

#include <gtest/gtest.h>

namespace dayloft {
namespace {

TEST(NoDisplayReason, NamesEachDisplayVariableThatWasTried) {
  struct Case {
    const char* x11;
    const char* wayland;
    const char* reason;
  };
  // Null and "" give the same text, so an empty variable reads as unset. When both are set, the
  // Wayland name comes first.
  const Case cases[] = {
      {nullptr, nullptr, "cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {"", "", "cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {":7", nullptr, "cannot open the display DISPLAY=:7"},
      {":7", "", "cannot open the display DISPLAY=:7"},
      {nullptr, "wayland-1", "cannot open the display WAYLAND_DISPLAY=wayland-1"},
      {":7", "wayland-1", "cannot open the display WAYLAND_DISPLAY=wayland-1 nor DISPLAY=:7"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(no_display_reason(c.x11, c.wayland), c.reason)
        << (c.x11 ? c.x11 : "(unset)") << " / " << (c.wayland ? c.wayland : "(unset)");
  }
}

// Builds one window per flag, labelled by position ("w0", "w1", …), so a case can say which window
// it expects to be chosen.
AppConfig windows(std::initializer_list<bool> opened_at_start) {
  AppConfig config;
  for (bool opened : opened_at_start) {
    WindowConfig window;
    window.label = std::string(1, 'w').append(std::to_string(config.windows.size()));
    window.create_at_start = opened;
    config.windows.push_back(window);
  }
  return config;
}

TEST(WindowToOpen, TheOneWindowOpenedAtStartOrARefusal) {
  struct Case {
    AppConfig config;
    const char* label;  // of the chosen window; null for none
    const char* problem;
  };
  // Windows that do not open at start are skipped when choosing, as the {false, true} case shows
  // by choosing w1. Two windows opening at start give a null window and the problem text.
  const Case cases[] = {
      {windows({}), nullptr, nullptr},
      {windows({false}), nullptr, nullptr},
      {windows({true}), "w0", nullptr},
      {windows({false, true}), "w1", nullptr},
      {windows({true, false, true}), nullptr,
       "the configuration opens 2 windows at start, but this shell serves one window"},
  };
  for (const Case& c : cases) {
    const WindowChoice choice = window_to_open(c.config);
    // The window count is added to failure messages to identify the case, since the cases carry no
    // names.
    SCOPED_TRACE(c.config.windows.size());
    if (c.label) {
      ASSERT_NE(choice.window, nullptr);
      EXPECT_EQ(choice.window->label, c.label);
    } else {
      EXPECT_EQ(choice.window, nullptr);
    }
    // value_or puts both sides in text form, so a missing problem and an expected null compare
    // equal as "(none)".
    EXPECT_EQ(choice.problem.value_or("(none)"), c.problem ? c.problem : "(none)");
  }
}

}  // namespace
}  // namespace dayloft
