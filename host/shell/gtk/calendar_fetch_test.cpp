// The calendar store's subscriptions against servers of the test's own:
// conditional requests, the cached copy when the server is gone, the last
// good copy kept whatever the server answers instead, the size cap, the
// timeout, and slow servers that hold back nothing else.
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/paths.h"
#include "shell/gtk/calendar_store_testing.h"

namespace dayloft::gtk_shell::testing {
namespace {

std::string contents(const std::string& path) {
  gchar* text = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &text, &length, nullptr)) return "(none)";
  std::string out(text, length);
  g_free(text);
  return out;
}

TEST_F(CalendarStoreTest, ConditionalRequestAfterAnETagThenTheCachedCopyWhenTheServerIsGone) {
  Server server;
  CalendarStore& store = open();
  ASSERT_EQ(add(subscription(server.address("/cal.ics")), "Team"), std::nullopt);
  ASSERT_TRUE(spin_until([&] { return idle(store); }));
  const CalendarSource& first = *store.sources()[0];
  EXPECT_EQ(first.problem(), "");
  EXPECT_TRUE(first.has_copy);
  EXPECT_EQ(first.validators.etag, "\"v1\"");
  EXPECT_NE(answer(kDay).find("{\"source\":\"Team\",\"title\":\"Planning\",\"start\":1795514400000"),
            std::string::npos)
      << answer(kDay);

  // The next refresh asks whether it changed, and keeps the copy on 304.
  store.refresh_all();
  ASSERT_TRUE(spin_until([&] { return idle(store); }));
  EXPECT_EQ(server.conditions, (std::vector<std::string>{"", "\"v1\""}));
  EXPECT_EQ(store.sources()[0]->problem(), "");
  EXPECT_TRUE(store.sources()[0]->has_copy);

  // The settings and the cached copy are the user's alone.
  for (const std::string& path : {settings(), cached_copy(server.address("/cal.ics"))}) {
    GStatBuf status;
    ASSERT_EQ(g_stat(path.c_str(), &status), 0) << path;
    EXPECT_EQ(status.st_mode & 0777, 0600u) << path;
  }

  // A restart with the server gone shows the last copy, and says why it is not fresh.
  server.stop();
  CalendarStore& again = open();
  ASSERT_EQ(again.sources().size(), 1u);
  ASSERT_TRUE(spin_until([&] { return idle(again) && !again.sources()[0]->problem().empty(); }));
  EXPECT_TRUE(again.sources()[0]->has_copy);
  EXPECT_NE(again.sources()[0]->problem().find("it could not be fetched"), std::string::npos)
      << again.sources()[0]->problem();
  const std::string json = answer(kDay);
  EXPECT_NE(json.find("\"title\":\"Planning\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"errors\":[{\"source\":\"Team\""), std::string::npos) << json;
  EXPECT_EQ(json.find(kToken), std::string::npos) << json;
  expect_secret_kept(again);
}

// After a good copy, an answer that is not a calendar (a sign-in page served
// with 200, an empty body, a contact card, a body cut short of its announced
// length) is shown as the error, while the last good copy stays shown and
// stays on disk; a later good answer replaces it as before.
TEST_F(CalendarStoreTest, AnAnswerThatIsNotACalendarNeverReplacesTheLastGoodCopy) {
  Server server;
  CutShortServer cutting;
  CalendarStore& store = open();
  // An event of its own (the cut one's would be the same meeting, shown once).
  const std::string team = std::string(kCalendar).replace(std::string(kCalendar).find("UID:planning@"), 13, "UID:team@");
  server.changing = team;
  ASSERT_EQ(add(subscription(server.address("/changing.ics")), "Team"), std::nullopt);
  ASSERT_EQ(add(subscription(cutting.address()), "Cut"), std::nullopt);
  ASSERT_TRUE(spin_until([&] { return idle(store); }));
  ASSERT_TRUE(store.sources()[0]->has_copy);
  ASSERT_TRUE(store.sources()[1]->has_copy);
  struct Case {
    std::string what;
    std::size_t source;
    std::string answer;  // of /changing.ics
    std::string error;
  };
  const std::vector<Case> cases = {
      {"a sign-in page", 0, "<!DOCTYPE html>\n<html><body>Sign in</body></html>",
       "the server's answer is not a calendar (it looks like a web page)"},
      {"an empty body", 0, "", "the server's answer is empty"},
      {"a contact card", 0, "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Someone\r\nEND:VCARD\r\n",
       "the server's answer is not a calendar (it is a contact card)"},
      {"a body cut short", 1, "", "the server's answer was cut short"},
  };
  for (const Case& c : cases) {
    server.changing = c.answer;
    cutting.cut = c.source == 1;
    store.refresh_all();
    ASSERT_TRUE(spin_until([&] { return idle(store) && !store.sources()[c.source]->problem().empty(); })) << c.what;
    EXPECT_EQ(store.sources()[c.source]->problem(), c.error) << c.what;
    EXPECT_TRUE(store.sources()[c.source]->has_copy) << c.what;
    const std::string json = answer(kDay);
    EXPECT_NE(json.find("{\"source\":\"Team\",\"title\":\"Planning\""), std::string::npos) << c.what << json;
    EXPECT_NE(json.find("{\"source\":\"Cut\",\"title\":\"Planning\""), std::string::npos) << c.what << json;
    EXPECT_EQ(contents(cached_copy(server.address("/changing.ics"))), team) << c.what;
    EXPECT_EQ(contents(cached_copy(cutting.address())), kCalendar) << c.what;
    cutting.cut = false;
  }

  // The next good answer is taken.
  server.changing = std::string(kCalendar).replace(std::string(kCalendar).find("Planning"), 8, "Retro");
  store.refresh_all();
  ASSERT_TRUE(spin_until([&] { return idle(store) && store.sources()[0]->problem().empty(); }));
  EXPECT_NE(answer(kDay).find("\"source\":\"Team\",\"title\":\"Retro\""), std::string::npos);
  EXPECT_EQ(contents(cached_copy(server.address("/changing.ics"))), server.changing);
  expect_secret_kept(store);
}

TEST_F(CalendarStoreTest, ABodyOverTenMebibytesIsRefusedAndNothingIsCached) {
  Server server;
  CalendarStore& store = open();
  ASSERT_EQ(add(subscription(server.address("/big.ics"))), std::nullopt);
  ASSERT_TRUE(spin_until([&] { return idle(store); }));
  EXPECT_EQ(store.sources()[0]->problem(), "the calendar is larger than 10 MiB");
  EXPECT_FALSE(store.sources()[0]->has_copy);
  EXPECT_FALSE(g_file_test(cached_copy(server.address("/big.ics")).c_str(), G_FILE_TEST_EXISTS));
}

TEST_F(CalendarStoreTest, AServerThatNeverAnswersTimesOutAndTheOthersStillWork) {
  Server server;
  CalendarStore& store = open(std::chrono::seconds(1));
  ASSERT_EQ(add(subscription(server.address("/silent.ics")), "Silent"), std::nullopt);
  ASSERT_EQ(add(subscription(server.address("/cal.ics")), "Team"), std::nullopt);
  ASSERT_TRUE(spin_until([&] { return idle(store); }));
  EXPECT_EQ(store.sources()[0]->problem(), "the server did not answer within 1 s");
  EXPECT_EQ(store.sources()[1]->problem(), "");
  const std::string json = answer(kDay);
  EXPECT_NE(json.find("\"title\":\"Planning\""), std::string::npos) << json;
  EXPECT_NE(json.find("{\"source\":\"Silent\",\"error\":\"the server did not answer"), std::string::npos) << json;
  expect_secret_kept(store);
}

// Subscriptions of one service share its host: six that the server holds
// leave the seventh to be fetched at once, not after their timeout.
TEST_F(CalendarStoreTest, SlowSubscriptionsOnOneHostHoldBackNoOther) {
  Server server;
  CalendarStore& store = open(std::chrono::seconds(20));
  for (int i = 1; i <= 6; ++i) {
    ASSERT_EQ(add(subscription(server.address("/silent.ics?" + std::to_string(i)))), std::nullopt);
  }
  ASSERT_EQ(add(subscription(server.address("/cal.ics")), "Team"), std::nullopt);
  ASSERT_TRUE(spin_until([&] { return !store.sources()[6]->fetching; }));
  EXPECT_TRUE(store.sources()[6]->has_copy);
  EXPECT_EQ(server.held, 6);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(store.sources()[i]->fetching) << i;
}

}  // namespace
}  // namespace dayloft::gtk_shell::testing
