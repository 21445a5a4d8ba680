// The calendar store's list of sources: one broken source beside working
// ones, files read again when they change, and the list kept across runs.
#include <string>

#include "core/paths.h"
#include "shell/gtk/calendar_store_testing.h"

namespace dayloft::gtk_shell::testing {
namespace {

TEST_F(CalendarStoreTest, ABrokenSourceIsOneErrorBesideTheWorkingOnes) {
  Server server;
  CalendarStore& store = open();
  const std::string good = file("good.ics", kCalendar);
  const std::string broken = file("broken.ics", "this is not a calendar\n");
  ASSERT_EQ(store.add({calendars::SourceKind::kFile, good, std::nullopt}, ""), std::nullopt);
  ASSERT_EQ(store.add({calendars::SourceKind::kFile, broken, std::nullopt}, "Broken"), std::nullopt);
  ASSERT_EQ(store.add(subscription(server.address("/broken.ics")), "Login page"), std::nullopt);
  ASSERT_EQ(store.add(subscription(server.address("/gone.ics")), "Gone"), std::nullopt);
  ASSERT_TRUE(spin_until([&] { return idle(store); }));
  const std::string json = store.day_json(kDay);
  EXPECT_NE(json.find("\"events\":[{\"source\":\"good.ics\",\"title\":\"Planning\""), std::string::npos) << json;
  EXPECT_NE(json.find("{\"source\":\"Broken\",\"error\":\"it is not a calendar that can be read"), std::string::npos) << json;
  EXPECT_NE(json.find("{\"source\":\"Login page\",\"error\":\"it is not a calendar that can be read"), std::string::npos)
      << json;
  EXPECT_NE(json.find("{\"source\":\"Gone\",\"error\":\"the calendar is not on the server any more (HTTP 404)\"}"),
            std::string::npos)
      << json;
  EXPECT_EQ(store.sources()[0]->error, "");
  expect_secret_kept(store);

  // A file that changes on disk is read again: the broken one mended.
  const int before = changes_;
  file("broken.ics", std::string(kCalendar));
  ASSERT_TRUE(spin_until([&] { return changes_ > before && store.sources()[1]->error.empty(); }));
  EXPECT_EQ(store.sources()[1]->copy, kCalendar);
}

TEST_F(CalendarStoreTest, SourcesAreKeptAcrossRunsAndRemovedWithTheirCopies) {
  Server server;
  CalendarStore& store = open();
  const std::string good = file("good.ics", kCalendar);
  ASSERT_EQ(store.add({calendars::SourceKind::kFile, good, std::nullopt}, "Work"), std::nullopt);
  ASSERT_EQ(store.add(subscription(server.address("/cal.ics")), ""), std::nullopt);
  EXPECT_EQ(store.add({calendars::SourceKind::kFile, good, std::nullopt}, ""), "Work is already among the calendars");
  EXPECT_NE(store.add({calendars::SourceKind::kFile, join_path(folder_, "missing.ics"), std::nullopt}, "")
                .value_or("")
                .find("the file cannot be read"),
            std::string::npos);
  ASSERT_TRUE(spin_until([&] { return idle(store); }));
  const std::string copy =
      cached_copy(server.address("/cal.ics"));
  ASSERT_TRUE(g_file_test(copy.c_str(), G_FILE_TEST_EXISTS));

  CalendarStore& again = open();
  ASSERT_EQ(again.sources().size(), 2u);
  EXPECT_EQ(again.sources()[0]->label, "Work");
  EXPECT_EQ(again.sources()[0]->location, good);
  EXPECT_EQ(again.sources()[1]->location, server.address("/cal.ics"));
  EXPECT_EQ(again.sources()[1]->title().title, "127.0.0.1");
  again.remove(1);  // while its fetch may still run
  ASSERT_EQ(again.sources().size(), 1u);
  EXPECT_FALSE(g_file_test(copy.c_str(), G_FILE_TEST_EXISTS));
  CalendarStore& third = open();
  ASSERT_EQ(third.sources().size(), 1u);
  EXPECT_EQ(third.sources()[0]->label, "Work");
}

// The reason is the system's: GLib's own message would name the temporary
// file the settings were written to, which the user never sees.
TEST_F(CalendarStoreTest, SettingsThatCannotBeSavedSayWhyInTheSystemsWords) {
  CalendarStore& store = open();
  ASSERT_EQ(g_mkdir_with_parents(settings().c_str(), 0700), 0);  // a folder where the file would go
  const std::string good = file("good.ics", kCalendar);
  EXPECT_EQ(store.add({calendars::SourceKind::kFile, good, std::nullopt}, ""),
            "the calendars could not be saved: Is a directory");
  EXPECT_EQ(store.save_problem(), "Is a directory");
}

}  // namespace
}  // namespace dayloft::gtk_shell::testing
