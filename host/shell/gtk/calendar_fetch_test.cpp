// The calendar store's subscriptions against a server of the test's own:
// conditional requests, the cached copy when the server is gone, the size
// cap and the timeout.
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/paths.h"
#include "shell/gtk/calendar_store_testing.h"

namespace dayloft::gtk_shell::testing {
namespace {

TEST_F(CalendarStoreTest, ConditionalRequestAfterAnETagThenTheCachedCopyWhenTheServerIsGone) {
  Server server;
  CalendarStore& store = open();
  ASSERT_EQ(store.add(subscription(server.address("/cal.ics")), "Team"), std::nullopt);
  ASSERT_TRUE(spin_until([&] { return idle(store); }));
  const CalendarSource& first = *store.sources()[0];
  EXPECT_EQ(first.error, "");
  EXPECT_EQ(first.copy, kCalendar);
  EXPECT_EQ(first.validators.etag, "\"v1\"");
  EXPECT_NE(store.day_json(kDay).find("{\"source\":\"Team\",\"title\":\"Planning\",\"start\":1795514400000"),
            std::string::npos)
      << store.day_json(kDay);

  // The next refresh asks whether it changed, and keeps the copy on 304.
  store.refresh_all();
  ASSERT_TRUE(spin_until([&] { return idle(store); }));
  EXPECT_EQ(server.conditions, (std::vector<std::string>{"", "\"v1\""}));
  EXPECT_EQ(store.sources()[0]->error, "");
  EXPECT_EQ(store.sources()[0]->copy, kCalendar);

  // The settings and the cached copy are the user's alone.
  for (const std::string& path :
       {settings(), cached_copy(server.address("/cal.ics"))}) {
    GStatBuf status;
    ASSERT_EQ(g_stat(path.c_str(), &status), 0) << path;
    EXPECT_EQ(status.st_mode & 0777, 0600u) << path;
  }

  // A restart with the server gone shows the last copy, and says why it is not fresh.
  server.stop();
  CalendarStore& again = open();
  ASSERT_EQ(again.sources().size(), 1u);
  ASSERT_TRUE(spin_until([&] { return idle(again); }));
  EXPECT_EQ(again.sources()[0]->copy, kCalendar);
  EXPECT_NE(again.sources()[0]->error.find("it could not be fetched"), std::string::npos) << again.sources()[0]->error;
  const std::string json = again.day_json(kDay);
  EXPECT_NE(json.find("\"title\":\"Planning\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"errors\":[{\"source\":\"Team\""), std::string::npos) << json;
  EXPECT_EQ(json.find(kToken), std::string::npos) << json;
  expect_secret_kept(again);
}

TEST_F(CalendarStoreTest, ABodyOverTenMebibytesIsRefusedAndNothingIsCached) {
  Server server;
  CalendarStore& store = open();
  ASSERT_EQ(store.add(subscription(server.address("/big.ics")), ""), std::nullopt);
  ASSERT_TRUE(spin_until([&] { return idle(store); }));
  EXPECT_EQ(store.sources()[0]->error, "the calendar is larger than 10 MiB");
  EXPECT_FALSE(store.sources()[0]->copy);
  EXPECT_FALSE(g_file_test(cached_copy(server.address("/big.ics")).c_str(),
                           G_FILE_TEST_EXISTS));
}

TEST_F(CalendarStoreTest, AServerThatNeverAnswersTimesOutAndTheOthersStillWork) {
  Server server;
  CalendarStore& store = open(std::chrono::seconds(1));
  ASSERT_EQ(store.add(subscription(server.address("/silent.ics")), "Silent"), std::nullopt);
  ASSERT_EQ(store.add(subscription(server.address("/cal.ics")), "Team"), std::nullopt);
  ASSERT_TRUE(spin_until([&] { return idle(store); }));
  EXPECT_EQ(store.sources()[0]->error, "the server did not answer within 1 s");
  EXPECT_EQ(store.sources()[1]->error, "");
  const std::string json = store.day_json(kDay);
  EXPECT_NE(json.find("\"title\":\"Planning\""), std::string::npos) << json;
  EXPECT_NE(json.find("{\"source\":\"Silent\",\"error\":\"the server did not answer"), std::string::npos) << json;
  expect_secret_kept(store);
}

}  // namespace
}  // namespace dayloft::gtk_shell::testing
