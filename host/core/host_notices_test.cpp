/*
 * Tests how paths are shortened against the home folder, the exact notice and command-line texts,
 * and that the dispatch script keeps quotes, backslashes and a closing script tag inside its JSON
 * strings.
 */
#include "core/host_notices.h"

#include <gtest/gtest.h>

namespace dayloft {
namespace {

TEST(PathFromHome, TheHomeFolderIsTilde) {
  struct Case {
    const char* path;
    const char* home;
    const char* shown;
  };
  // The cases cover a home with a trailing slash, the home itself, a sibling folder sharing its
  // prefix, a path elsewhere, and a root or empty home, both of which leave the path whole.
  const Case cases[] = {
      {"/home/ana/Documents/dayloft-plan-2026-12-17.json", "/home/ana", "~/Documents/dayloft-plan-2026-12-17.json"},
      {"/home/ana/plan.json", "/home/ana/", "~/plan.json"},
      {"/home/ana", "/home/ana", "~"},
      {"/home/anabel/plan.json", "/home/ana", "/home/anabel/plan.json"},  // another user's folder
      {"/media/usb/plan.json", "/home/ana", "/media/usb/plan.json"},
      {"/plan.json", "/", "/plan.json"},  // a home of / shortens nothing
      {"/home/ana/plan.json", "", "/home/ana/plan.json"},
  };
  for (const Case& c : cases) EXPECT_EQ(path_from_home(c.path, c.home), c.shown) << c.path << " in " << c.home;
}

TEST(HostNotices, SayWhatWasDoneAndWhere) {
  EXPECT_EQ(plan_exported("/home/ana/Documents/dayloft-plan-2026-12-17.json", "/home/ana"),
            (HostNotice{"Plan exported", "Saved to ~/Documents/dayloft-plan-2026-12-17.json"}));
  EXPECT_EQ(schedule_exported("/srv/share/day.ics", "/home/ana"),
            (HostNotice{"Schedule exported", "Saved to /srv/share/day.ics"}));
  EXPECT_EQ(calendar_added("Team"), (HostNotice{"Calendar added", "\u201CTeam\u201D is now among your calendars"}));
  EXPECT_EQ(calendar_added_line("dayloft", "work.ics"), "dayloft: added the calendar \u201Cwork.ics\u201D\n");
}

TEST(HostNotices, TheScriptCarriesTheTextWhateverItHolds) {
  // The description holds a double quote, "</script>" and a backslash; the expected script shows
  // the quote and the backslash escaped, while the curly quotes and the tag pass unchanged.
  EXPECT_EQ(host_notice_script({"Calendar added", "\u201C\"</script>\\\u201D is now among your calendars"}),
            "window.dispatchEvent(new CustomEvent(\"dayloft-host-notice\", { detail: { title: \"Calendar added\", "
            "description: \"\u201C\\\"</script>\\\\\u201D is now among your calendars\" } }));");
}

}  // namespace
}  // namespace dayloft
