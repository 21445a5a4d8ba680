#include "core/calendar_sources.h"

#include <gtest/gtest.h>

#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/calendar_testing.h"

namespace dayloft::calendars {
namespace {

using std::chrono::minutes;

constexpr char kSecret[] = "Zq81xTOKEN";

TEST(CalendarSourceArgument, PathsFileAddressesAndSubscriptions) {
  struct Case {
    const char* argument;
    SourceKind kind;
    const char* location;
  };
  const Case cases[] = {
      {"work.ics", SourceKind::kFile, "work.ics"},
      {"/home/someone/My%20Calendar.ics", SourceKind::kFile, "/home/someone/My%20Calendar.ics"},  // a path is not decoded
      {"notes:work.ics", SourceKind::kFile, "notes:work.ics"},
      {"file:///tmp/My%20Calendar.ics", SourceKind::kFile, "/tmp/My Calendar.ics"},
      {"file://localhost/tmp/a.ics", SourceKind::kFile, "/tmp/a.ics"},
      {"FILE:///tmp/caf%C3%A9.ics", SourceKind::kFile, "/tmp/caf\xC3\xA9.ics"},
      {"https://cal.example.org/p/Zq81xTOKEN/basic.ics", SourceKind::kSubscription,
       "https://cal.example.org/p/Zq81xTOKEN/basic.ics"},
      {"HTTP://Cal.Example.org/x.ics", SourceKind::kSubscription, "http://Cal.Example.org/x.ics"},
      {"webcal://p01-caldav.example.com/published/2/Zq81xTOKEN", SourceKind::kSubscription,
       "https://p01-caldav.example.com/published/2/Zq81xTOKEN"},
      {"Webcals://example.com/c.ics", SourceKind::kSubscription, "https://example.com/c.ics"},
      {"https://user:pw@example.com:8443/c.ics?k=Zq81xTOKEN", SourceKind::kSubscription,
       "https://user:pw@example.com:8443/c.ics?k=Zq81xTOKEN"},
  };
  for (const Case& c : cases) {
    const SourceArgument read = read_source_argument(c.argument);
    EXPECT_FALSE(read.problem) << c.argument << ": " << read.problem.value_or("");
    EXPECT_EQ(read.kind, c.kind) << c.argument;
    EXPECT_EQ(read.location, c.location) << c.argument;
  }
}

TEST(CalendarSourceArgument, RefusalsSayWhyWithoutRepeatingTheAddress) {
  struct Case {
    const char* argument;
    const char* reason;  // part of the message
  };
  const Case cases[] = {
      {"", "no file or address"},
      {"ftp://files.example.org/Zq81xTOKEN.ics", "not ftp://"},
      {"mailto://someone@example.org/Zq81xTOKEN", "only files and https://, http:// and webcal://"},
      {"https:///Zq81xTOKEN.ics", "names no host"},
      {"webcal://user@/Zq81xTOKEN", "names no host"},
      {"https://exa mple.org/Zq81xTOKEN", "spaces"},
      {"https://example.org/Zq81xTOKEN\n.ics", "control characters"},
      {"file://server/share/Zq81xTOKEN.ics", "on this computer"},
      {"file:///", "names no file"},
  };
  for (const Case& c : cases) {
    const SourceArgument read = read_source_argument(c.argument);
    ASSERT_TRUE(read.problem) << c.argument;
    EXPECT_NE(read.problem->find(c.reason), std::string::npos) << c.argument << ": " << *read.problem;
    EXPECT_EQ(read.problem->find(kSecret), std::string::npos) << *read.problem;
    EXPECT_TRUE(read.location.empty()) << c.argument;
  }
}

// Two arguments name the same source when their identities are equal: what
// the user typed is read as the app reads it (read_source_argument), and the
// identity is the store's test for "already there".
TEST(CalendarSourceIdentity, TheSameFileOrAddressHoweverWritten) {
  struct Case {
    const char* first;
    const char* second;
    bool same;
  };
  const Case cases[] = {
      // Files: the path as GLib would make it, and a file:// address of it.
      {"/home/someone/work.ics", "/home/someone/./work.ics", true},
      {"/home/someone/work.ics", "/home/someone//cal/../work.ics", true},
      {"/home/someone/work.ics", "file:///home/someone/work.ics", true},
      {"/home/someone/work.ics", "file://localhost/home/someone/w%6Frk.ics", true},
      {"/../home/someone/work.ics", "/home/someone/work.ics", true},
      {"/home/someone/work.ics", "/home/someone/Work.ics", false},
      {"/home/someone/work.ics", "/home/other/work.ics", false},
      // Subscriptions: what does not change the resource.
      {"https://cal.example.org/u/team.ics", "webcal://cal.example.org/u/team.ics", true},
      {"https://cal.example.org/u/team.ics", "WEBCALS://Cal.Example.ORG/u/team.ics", true},
      {"https://cal.example.org/u/team.ics", "https://cal.example.org:443/u/team.ics", true},
      {"http://cal.example.org/u/team.ics", "http://cal.example.org:080/u/team.ics", true},
      {"https://cal.example.org/u/team.ics", "https://cal.example.org./u/team.ics", true},
      {"https://cal.example.org/u/team.ics", "https://cal.example.org/u/./x/../team.ics#today", true},
      {"https://cal.example.org/u/team.ics?k=%2f%7e", "https://cal.example.org/u/t%65am.ics?k=%2F~", true},
      {"https://cal.example.org", "https://cal.example.org/", true},
      {"https://[2001:DB8::1]:443/team.ics", "https://[2001:db8::1]/team.ics", true},
      // ... and what does.
      {"https://cal.example.org/u/team.ics", "http://cal.example.org/u/team.ics", false},
      {"https://cal.example.org/u/team.ics", "https://cal.example.org:8443/u/team.ics", false},
      {"https://cal.example.org/u/team.ics", "https://cal.example.org/U/team.ics", false},
      {"https://cal.example.org/u/team.ics", "https://cal.example.org/u/team.ics?private=1", false},
      {"https://cal.example.org/u/team.ics?k=%2F", "https://cal.example.org/u/team.ics?k=/", false},
      {"https://robin@cal.example.org/team.ics", "https://kim@cal.example.org/team.ics", false},
      {"https://cal.example.org/u//team.ics", "https://cal.example.org/u/team.ics", false},
  };
  for (const Case& c : cases) {
    const SourceArgument first = read_source_argument(c.first);
    const SourceArgument second = read_source_argument(c.second);
    ASSERT_FALSE(first.problem || second.problem) << c.first << " " << c.second;
    const bool same = first.kind == second.kind &&
                      source_identity(first.kind, first.location) == source_identity(second.kind, second.location);
    EXPECT_EQ(same, c.same) << c.first << "  " << c.second << "\n"
                            << source_identity(first.kind, first.location) << "\n"
                            << source_identity(second.kind, second.location);
  }
  EXPECT_EQ(already_added("Team"), "\u201CTeam\u201D is already among your calendars");
}

TEST(CalendarSourceDisplay, TheWindowShowsHostAndLabelNeverTheAddress) {
  EXPECT_EQ(address_host("https://user:pw@Cal.Example.org:8443/x?y"), "cal.example.org");
  EXPECT_EQ(address_host("https://[::1]:8080/a"), "[::1]");
  EXPECT_EQ(address_host("https://example.org?token=1"), "example.org");
  EXPECT_EQ(address_host("https:///path"), "");

  struct Case {
    SourceKind kind;
    const char* location;
    const char* label;
    const char* title;
    const char* detail;
  };
  const Case cases[] = {
      {SourceKind::kSubscription, "https://user:Zq81xTOKEN@cal.example.org/p/Zq81xTOKEN/basic.ics", "Team", "Team",
       "cal.example.org"},
      {SourceKind::kSubscription, "https://cal.example.org/p/Zq81xTOKEN/basic.ics", "", "cal.example.org",
       "cal.example.org"},
      {SourceKind::kFile, "/home/someone/Calendars/work.ics", "", "work.ics", "/home/someone/Calendars/work.ics"},
      {SourceKind::kFile, "/home/someone/Calendars/work.ics", "Work", "Work", "/home/someone/Calendars/work.ics"},
  };
  for (const Case& c : cases) {
    const SourceTitle shown = source_title(c.kind, c.location, c.label);
    EXPECT_EQ(shown.title, c.title) << c.location;
    EXPECT_EQ(shown.detail, c.detail) << c.location;
    if (c.kind == SourceKind::kSubscription) {
      EXPECT_EQ((shown.title + shown.detail).find(kSecret), std::string::npos);
    }
  }
}

TEST(CalendarSourceDisplay, MessagesLoseTheAddressAndItsCredentials) {
  const std::string address = "https://user:pw@cal.example.org/p/Zq81xTOKEN/basic.ics?key=Zq81xTOKEN";
  const struct {
    std::string message;
    std::string expected;
  } cases[] = {
      {"Could not connect to " + address + ": timed out", "Could not connect to cal.example.org: timed out"},
      {"Redirected from webcal://user:pw@cal.example.org/p/Zq81xTOKEN/basic.ics?key=Zq81xTOKEN",
       "Redirected from cal.example.org"},
      {"GET /p/Zq81xTOKEN/basic.ics?key=Zq81xTOKEN failed", "GET  failed"},
      {"user:pw@cal.example.org refused", "cal.example.org refused"},
      {"Unacceptable TLS certificate", "Unacceptable TLS certificate"},
  };
  for (const auto& c : cases) {
    const std::string shown = without_address(c.message, address);
    EXPECT_EQ(shown, c.expected) << c.message;
    EXPECT_EQ(shown.find(kSecret), std::string::npos);
    EXPECT_EQ(shown.find("pw@"), std::string::npos);
  }
}

TEST(CalendarSourceCache, NamedByAHashOfTheAddress) {
  const std::string a = cache_file_name("https://cal.example.org/p/Zq81xTOKEN/a.ics");
  EXPECT_EQ(a.size(), 64u + 4u);
  EXPECT_TRUE(a.ends_with(".ics"));
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), 64u);
  EXPECT_EQ(a, cache_file_name("https://cal.example.org/p/Zq81xTOKEN/a.ics"));
  EXPECT_NE(a, cache_file_name("https://cal.example.org/p/Zq81xTOKEN/b.ics"));
  const std::string state = cache_state_file_name("https://cal.example.org/p/Zq81xTOKEN/a.ics");
  EXPECT_EQ(state.substr(0, 64), a.substr(0, 64));
  EXPECT_NE(state, a);
}

TEST(CalendarSourceRefresh, AtOnceThenHalfAnHourAfterTheLastAttempt) {
  const Clock::time_point now{minutes(1000)};
  EXPECT_EQ(refresh_due(std::nullopt, now), now);
  EXPECT_EQ(refresh_due(now - minutes(10), now), now + minutes(20));
  EXPECT_EQ(refresh_due(now - minutes(45), now), now - minutes(15));  // overdue: the caller fetches at once
}

TEST(CalendarSourceRefresh, TheTimerWaitsForTheFirstSubscriptionDue) {
  using std::chrono::seconds;
  const Clock::time_point now{minutes(1000)};
  struct Case {
    const char* what;
    std::vector<std::optional<Clock::time_point>> attempts;
    std::optional<seconds> wait;
  };
  const Case cases[] = {
      {"no subscription idle", {}, std::nullopt},
      {"tried 10 minutes ago", {now - minutes(10)}, minutes(20)},
      {"the earliest of several", {now - minutes(5), now - minutes(25), now - minutes(12)}, minutes(5)},
      // Never tried, or overdue: due now, yet a second away so that the
      // timer, not the caller's loop, fetches it.
      {"never tried", {now - minutes(5), std::nullopt}, seconds(1)},
      {"overdue", {now - minutes(45)}, seconds(1)},
      {"due in half a second", {now - minutes(30) + std::chrono::milliseconds(500)}, seconds(1)},
      {"due in 90.5 seconds", {now - minutes(30) + std::chrono::milliseconds(90500)}, seconds(90)},
  };
  for (const Case& c : cases) EXPECT_EQ(refresh_wait(c.attempts, now), c.wait) << c.what;
}

TEST(CalendarDayMemo, EachDayAndZoneIsKeptUntilTheMemoIsFullOrForgotten) {
  DayMemo memo;
  std::vector<std::string> reads;
  // Asks for the day; one not known is "read" as an event titled by the day
  // and zone, and noted.
  const auto ask = [&](int day, const std::string& zone) {
    const std::string what = std::to_string(day) + " " + zone;
    const DayPart* found = memo.find({2026, 11, day}, zone);
    if (!found) {
      reads.push_back(what);
      found = &memo.remember({2026, 11, day}, zone, DayPart{{{what, 0, 0, false, false, ""}}, 0, ""});
    }
    EXPECT_EQ(found->events.at(0).title, what);
  };
  ask(24, "UTC");
  ask(24, "UTC");
  ask(24, "Europe/Berlin");  // the same day in another zone is another day
  ask(25, "UTC");
  ask(24, "UTC");
  EXPECT_EQ(reads, (std::vector<std::string>{"24 UTC", "24 Europe/Berlin", "25 UTC"}));

  // Once as many days as it keeps are known, a new one starts it again.
  reads.clear();
  for (int day = 1; reads.size() + 3 < DayMemo::kRememberedDays; ++day) ask(day, "Asia/Tokyo");
  ask(24, "UTC");
  EXPECT_EQ(reads.size(), DayMemo::kRememberedDays - 3);
  ask(30, "Asia/Tokyo");  // the memo's 33rd day
  ask(24, "UTC");         // read again
  EXPECT_EQ(reads.size(), DayMemo::kRememberedDays - 1);
  EXPECT_EQ(reads.back(), "24 UTC");

  // A new copy forgets every day read from the old one.
  memo.forget();
  reads.clear();
  ask(30, "Asia/Tokyo");
  EXPECT_EQ(reads, (std::vector<std::string>{"30 Asia/Tokyo"}));
}

TEST(CalendarSourceSettings, KindsAreStoredAsWordsAndLaterOnesSkipped) {
  struct Case {
    const char* word;
    std::optional<SourceKind> kind;
  };
  const Case cases[] = {
      {"file", SourceKind::kFile},
      {"subscription", SourceKind::kSubscription},
      {"File", std::nullopt},
      {"caldav", std::nullopt},  // a kind of a later version
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(source_kind_named(c.word), c.kind) << c.word;
    if (c.kind) {
      EXPECT_EQ(source_kind_name(*c.kind), c.word);
    }
  }
}

TEST(CalendarLocalZone, TheTzVariableThenTheSystemsZoneThenUtc) {
  struct Case {
    const char* tz;
    const char* system;
    const char* zone;
  };
  const Case cases[] = {
      {"Europe/Berlin", "America/New_York", "Europe/Berlin"},
      {":Europe/Berlin", "America/New_York", "Europe/Berlin"},
      {"", "America/New_York", "America/New_York"},
      {":", "America/New_York", "America/New_York"},
      // A file's path names no zone that the calendar reader knows.
      {"/usr/share/zoneinfo/Europe/Berlin", "America/New_York", "America/New_York"},
      {":/etc/localtime", "Asia/Tokyo", "Asia/Tokyo"},
      {"", "/etc/localtime", "UTC"},
      {"", "", "UTC"},
  };
  for (const Case& c : cases) EXPECT_EQ(local_zone(c.tz, c.system), c.zone) << c.tz << " | " << c.system;
}

TEST(CalendarSourceResponse, ConditionalRequestsOnlyWithACopy) {
  using Headers = std::vector<std::pair<std::string, std::string>>;
  const Validators both{"\"v1\"", "Tue, 15 Dec 2026 10:00:00 GMT"};
  EXPECT_EQ(conditional_headers(both, true),
            (Headers{{"If-None-Match", "\"v1\""}, {"If-Modified-Since", "Tue, 15 Dec 2026 10:00:00 GMT"}}));
  EXPECT_EQ(conditional_headers({"W/\"v2\"", ""}, true), (Headers{{"If-None-Match", "W/\"v2\""}}));
  EXPECT_EQ(conditional_headers({"", "Tue, 15 Dec 2026 10:00:00 GMT"}, true),
            (Headers{{"If-Modified-Since", "Tue, 15 Dec 2026 10:00:00 GMT"}}));
  EXPECT_EQ(conditional_headers(both, false), Headers{});
}

TEST(CalendarSourceResponse, StatusAndSize) {
  struct Case {
    int status;
    bool have_copy;
    std::optional<std::uint64_t> length;
    Verdict verdict;
    const char* problem;
  };
  const Case cases[] = {
      {200, false, std::nullopt, Verdict::kNewCopy, ""},
      {200, true, kSubscriptionLimit, Verdict::kNewCopy, ""},
      {200, true, kSubscriptionLimit + 1, Verdict::kFailed, "the calendar is larger than 10 MiB"},
      {304, true, std::nullopt, Verdict::kUnchanged, ""},
      {304, false, std::nullopt, Verdict::kFailed, "the server answered \"not modified\" with no copy kept (HTTP 304)"},
      {401, true, std::nullopt, Verdict::kFailed, "the server refused access (HTTP 401)"},
      {403, false, std::nullopt, Verdict::kFailed, "the server refused access (HTTP 403)"},
      {404, true, std::nullopt, Verdict::kFailed, "the calendar is not on the server any more (HTTP 404)"},
      {410, true, std::nullopt, Verdict::kFailed, "the calendar is not on the server any more (HTTP 410)"},
      {429, true, std::nullopt, Verdict::kFailed, "the server asks to be called less often (HTTP 429)"},
      {503, true, std::nullopt, Verdict::kFailed, "the server failed (HTTP 503)"},
      {302, true, std::nullopt, Verdict::kFailed, "the server redirected too often or nowhere (HTTP 302)"},
      {204, true, std::nullopt, Verdict::kFailed, "the server gave no calendar (HTTP 204)"},
  };
  for (const Case& c : cases) {
    const ResponseJudgement judged = judge_response(c.status, c.have_copy, c.length);
    EXPECT_EQ(judged.verdict, c.verdict) << c.status;
    EXPECT_EQ(judged.problem, c.problem) << c.status;
  }
  EXPECT_FALSE(body_size_refusal(kSubscriptionLimit));
  EXPECT_EQ(body_size_refusal(kSubscriptionLimit + 1), "the calendar is larger than 10 MiB");
}

TEST(CalendarDayJson, EventsOfAllSourcesInOrderAndOneErrorPerFailingSource) {
  const calendar::Event standup{"Stand-up", 1'000, 2'000, false, false, ""};
  const calendar::Event review{"Review \"Q1\"\nroom 2", 1'500, 3'000, false, true, ""};
  const calendar::Event holiday{"Holiday", 0, 86'400'000, true, false, ""};
  const std::vector<SourceDay> sources = {
      {"Work", {standup}, ""},
      {"Team", {holiday, review}, ""},
      {"Broken", {}, "it is not an iCalendar file"},
      {"Stale", {}, "the server failed (HTTP 503)"},
  };
  EXPECT_EQ(day_json({2026, 3, 29}, sources),
            "{\"day\":\"2026-03-29\",\"events\":["
            "{\"source\":\"Team\",\"title\":\"Holiday\",\"start\":0,\"end\":86400000,\"allDay\":true,\"declined\":false},"
            "{\"source\":\"Work\",\"title\":\"Stand-up\",\"start\":1000,\"end\":2000,\"allDay\":false,\"declined\":false},"
            "{\"source\":\"Team\",\"title\":\"Review \\\"Q1\\\"\\nroom 2\",\"start\":1500,\"end\":3000,\"allDay\":false,"
            "\"declined\":true}],\"more\":0,"
            "\"errors\":[{\"source\":\"Broken\",\"error\":\"it is not an iCalendar file\"},"
            "{\"source\":\"Stale\",\"error\":\"the server failed (HTTP 503)\"}]}");
  EXPECT_EQ(day_json({2026, 1, 2}, {}), "{\"day\":\"2026-01-02\",\"events\":[],\"more\":0,\"errors\":[]}");
  // Bytes that are not UTF-8 still make valid JSON.
  EXPECT_NE(day_json({2026, 1, 2}, {{"L\xff", {}, "bad"}}).find("L\xEF\xBF\xBD"), std::string::npos);
}

// A day of more events than the page takes: each source keeps its first in
// the order they are given, and the page gets an even share of each, in
// order of start, with the count of the others.
TEST(CalendarDayJson, AtMostTheLimitAreGivenSharedAmongTheSources) {
  constexpr std::int64_t kHour = 3'600'000;
  const auto timed = [](std::string title, std::int64_t start, bool declined = false) {
    return calendar::Event{std::move(title), start, start + 1'000, false, declined, ""};
  };
  // Every second of the day, with a declined meeting first and an all-day event last.
  std::vector<calendar::Event> flood;
  flood.push_back(timed("Declined at dawn", 0, true));
  for (int second = 0; second < 43'200; ++second) flood.push_back(timed("Tick", 8 * kHour + second * 1'000));
  flood.push_back({"Holiday", 0, 24 * kHour, true, false, ""});
  std::vector<calendar::Event> cut = flood;
  const std::size_t left_out = keep_given(cut);
  ASSERT_EQ(cut.size(), kDayEventLimit);
  EXPECT_EQ(left_out, flood.size() - kDayEventLimit);
  EXPECT_EQ(cut.front().title, "Holiday");  // all day, and by start the first
  EXPECT_EQ(cut[1].start_ms, 8 * kHour);
  EXPECT_EQ(cut.back().start_ms, 8 * kHour + 198 * 1'000);  // the earliest 199 ticks
  for (const calendar::Event& e : cut) EXPECT_FALSE(e.declined);
  std::vector<calendar::Event> few = {timed("b", 2), timed("a", 1)};
  EXPECT_EQ(keep_given(few), 0u);
  EXPECT_EQ(few[0].title, "b");  // under the limit, untouched

  // Beside the flood, another source's meetings all stay, late as they are,
  // and the ticks left out by the source's own cut are counted too.
  const std::vector<SourceDay> sources = {
      {"Flood", cut, "", left_out},
      {"Work", {timed("Early", 7 * kHour), timed("Late", 19 * kHour)}, ""},
  };
  const std::string json = day_json({2026, 11, 24}, sources);
  EXPECT_NE(json.find("\"more\":" + std::to_string(flood.size() - kDayEventLimit + 2) + ","), std::string::npos);
  const auto count = [&json](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = json.find(what); at != std::string::npos; at = json.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("\"title\""), kDayEventLimit);
  EXPECT_EQ(count("\"title\":\"Tick\""), kDayEventLimit - 3);
  EXPECT_LT(json.find("\"Holiday\""), json.find("\"Early\""));  // in order of start
  EXPECT_LT(json.find("\"Early\""), json.find("\"Tick\""));
  EXPECT_LT(json.find("\"Tick\""), json.find("\"Late\""));
  EXPECT_EQ(json.find("Declined"), std::string::npos);

  // Three floods share the room evenly; what a small one leaves goes to the others.
  const std::vector<calendar::Event> ticks(cut.begin() + 1, cut.end());
  const std::vector<SourceDay> floods = {{"A", ticks, ""}, {"B", ticks, ""}, {"C", ticks, ""}, {"D", {timed("x", 0)}, ""}};
  const std::string shared = day_json({2026, 11, 24}, floods);
  std::vector<std::size_t> shares;
  for (const std::string source : {"A", "B", "C", "D"}) {
    std::size_t n = 0;
    const std::string what = "\"source\":\"" + source + "\"";
    for (std::size_t at = shared.find(what); at != std::string::npos; at = shared.find(what, at + 1)) ++n;
    shares.push_back(n);
  }
  EXPECT_EQ(shares, (std::vector<std::size_t>{66, 66, 67, 1}));
}

// The same meeting in two calendars (the same UID and start) is given once,
// as the first source gives it, and takes one place among those given.
TEST(CalendarDayJson, AnEventTwoSourcesShareIsGivenOnceAsTheFirstGivesIt) {
  const auto event = [](std::string title, std::int64_t start, std::string uid, bool declined = false) {
    return calendar::Event{std::move(title), start, start + 1'000, false, declined, std::move(uid)};
  };
  const std::vector<SourceDay> sources = {
      {"Mine", {event("Review", 1'000, "review@x", true), event("Mine only", 3'000, "")}, ""},
      {"Team", {event("Review (team)", 1'000, "review@x"), event("Review", 2'000, "review@x"), event("Lunch", 4'000, "")}, ""},
      {"Other", {event("Lunch", 4'000, ""), event("Review", 1'000, "REVIEW@X")}, ""},
  };
  const std::string json = day_json({2026, 11, 24}, sources);
  std::vector<std::string> given;
  for (std::size_t at = json.find("{\"source\":"); at != std::string::npos; at = json.find("{\"source\":", at + 1)) {
    const std::size_t end = json.find(",\"end\"", at);
    if (end == std::string::npos) break;
    given.push_back(json.substr(at, end - at));
  }
  EXPECT_EQ(given, (std::vector<std::string>{
                       // The first source's, declined as it says.
                       "{\"source\":\"Mine\",\"title\":\"Review\",\"start\":1000",
                       // A UID compared as written, byte for byte.
                       "{\"source\":\"Other\",\"title\":\"Review\",\"start\":1000",
                       // Another instance of the same event: its own start.
                       "{\"source\":\"Team\",\"title\":\"Review\",\"start\":2000",
                       "{\"source\":\"Mine\",\"title\":\"Mine only\",\"start\":3000",
                       // Without a UID nothing tells two events the same.
                       "{\"source\":\"Team\",\"title\":\"Lunch\",\"start\":4000",
                       "{\"source\":\"Other\",\"title\":\"Lunch\",\"start\":4000",
                   }))
      << json;
  EXPECT_NE(json.find("\"title\":\"Review\",\"start\":1000,\"end\":2000,\"allDay\":false,\"declined\":true"), std::string::npos);

  // Left out before the limit is shared: a calendar that copies another's
  // full day takes none of its room, and nothing is counted as not shown.
  std::vector<calendar::Event> day;
  for (int i = 0; i < 199; ++i) day.push_back(event("Tick", 1'000 * i, "tick-" + std::to_string(i)));
  const std::string copied = day_json({2026, 11, 24}, {{"A", day, ""}, {"Copy of A", day, ""}, {"B", {event("B's", 500, "b")}, ""}});
  EXPECT_NE(copied.find("\"more\":0,"), std::string::npos) << copied.substr(copied.size() - 100);
  EXPECT_EQ(copied.find("Copy of A"), std::string::npos);
  EXPECT_NE(copied.find("\"title\":\"B's\""), std::string::npos);
}

TEST(CalendarSourceAnswer, WhatCameInsteadOfACalendarIsSaidWithoutTheBody) {
  struct Case {
    std::string body;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {"", "the server's answer is empty"},
      {" \r\n\t", "the server's answer is empty"},
      {"<!DOCTYPE html><html><title>Sign in</title>", "the server's answer is not a calendar (it looks like a web page)"},
      {"\xEF\xBB\xBF\r\n  <HTML>", "the server's answer is not a calendar (it looks like a web page)"},
      {"<?xml version=\"1.0\"?><error/>", "the server's answer is not a calendar (it looks like a web page)"},
      {"BEGIN:VCARD\r\nFN:Someone\r\nEND:VCARD\r\n", "the server's answer is not a calendar (it is a contact card)"},
      {"Service unavailable", "the server's answer is not a calendar: This is not an iCalendar file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(answer_refusal(c.body, "This is not an iCalendar file"), c.refusal) << c.body;
  }
}

TEST(CalendarSourceCache, TheReadingMarkerNamesASubscriptionAsItsCopyIsNamed) {
  const std::string address = std::string("https://calendar.example.org/") + kSecret + "/basic.ics";
  EXPECT_EQ(source_key(address) + ".ics", cache_file_name(address));
  EXPECT_EQ(source_key(address).find(kSecret), std::string::npos);
  EXPECT_NE(source_key("/home/someone/work.ics"), source_key("/home/someone/home.ics"));
}

TEST(CalendarEventsRequest, TheDayOnTheAppsOwnOrigin) {
  constexpr std::string_view origin = "dayloft://localhost";
  struct Case {
    const char* url;
    bool matches;
    std::optional<calendar::LocalDay> day;
  };
  const Case cases[] = {
      {"dayloft://localhost/calendar/events?day=2026-03-29", true, calendar::LocalDay{2026, 3, 29}},
      {"dayloft://localhost/calendar/events?x=1&day=2024-02-29#top", true, calendar::LocalDay{2024, 2, 29}},
      {"dayloft://localhost/calendar/events?day=2026-02-29", true, std::nullopt},
      {"dayloft://localhost/calendar/events?day=2026-3-29", true, std::nullopt},
      {"dayloft://localhost/calendar/events?day=2026-03-29&day=junk", true, std::nullopt},
      {"dayloft://localhost/calendar/events", true, std::nullopt},
      {"dayloft://localhost/calendar/events/?day=2026-03-29", false, std::nullopt},
      {"dayloft://localhost/calendar?day=2026-03-29", false, std::nullopt},
      {"http://127.0.0.1:5173/calendar/events?day=2026-03-29", false, std::nullopt},
      {"dayloft://localhost.evil/calendar/events?day=2026-03-29", false, std::nullopt},
  };
  for (const Case& c : cases) {
    const EventsRequest request = read_events_request(c.url, origin);
    EXPECT_EQ(request.matches, c.matches) << c.url;
    EXPECT_EQ(request.day, c.day) << c.url;
  }
  EXPECT_EQ(calendars_changed_script(), "window.dispatchEvent(new CustomEvent(\"dayloft-calendars-changed\"));");
}

TEST(CalendarEventsRequest, TheDayThePageDisplaysIsMarkedShown) {
  constexpr std::string_view origin = "dayloft://localhost";
  EXPECT_TRUE(read_events_request("dayloft://localhost/calendar/events?day=2026-03-29&shown=1", origin).shown);
  EXPECT_FALSE(read_events_request("dayloft://localhost/calendar/events?day=2026-03-29", origin).shown);
  EXPECT_FALSE(read_events_request("dayloft://localhost/calendar/events?day=2026-03-29&shown=0", origin).shown);
}

TEST(ScheduleExport, ReadBackByTheCalendarReaderWithTimesAndTitles) {
  // 2026-03-29 is the day Berlin moves to summer time: 09:00 local is 07:00 UTC.
  const std::string long_title = "Write the quarterly report; budget, hiring and the roadmap — with ümlauts, 日本語 and "
                                 "a backslash \\ that all must survive folding at seventy-five octets";
  const std::vector<Block> blocks = {
      {"inst-1", "Deep work, part 1", utc_ms(2026, 3, 29, 7, 0), utc_ms(2026, 3, 29, 8, 30)},
      {"inst-2", long_title, utc_ms(2026, 3, 29, 9, 0), utc_ms(2026, 3, 29, 9, 15)},
      {"inst-3", "Line one\nline two", utc_ms(2026, 3, 29, 12, 0), utc_ms(2026, 3, 29, 13, 0)},
      {"inst-4", "Tomorrow", utc_ms(2026, 3, 30, 7, 0), utc_ms(2026, 3, 30, 8, 0)},
  };
  const std::string ics = schedule_ics(blocks, utc_ms(2026, 3, 28, 18, 5));
  const calendar::DayEvents day = calendar::events_on_day(ics, {2026, 3, 29}, {"Europe/Berlin", {}, {}});
  ASSERT_TRUE(day.ok()) << day.error;
  const std::vector<calendar::Event> expected = {
      {"Deep work, part 1", blocks[0].start_ms, blocks[0].end_ms, false, false, "inst-1@dayloft"},
      {long_title, blocks[1].start_ms, blocks[1].end_ms, false, false, "inst-2@dayloft"},
      // The reader keeps a title's first line.
      {"Line one", blocks[2].start_ms, blocks[2].end_ms, false, false, "inst-3@dayloft"},
  };
  EXPECT_EQ(day.events, expected);

  std::istringstream lines(ics);
  std::vector<std::string> uids;
  for (std::string line; std::getline(lines, line);) {
    ASSERT_TRUE(line.ends_with('\r')) << line;
    EXPECT_LE(line.size() - 1, 75u) << line;
    if (line.starts_with("UID:")) uids.push_back(line.substr(4, line.size() - 5));
  }
  EXPECT_EQ(uids, (std::vector<std::string>{"inst-1@dayloft", "inst-2@dayloft", "inst-3@dayloft", "inst-4@dayloft"}));
  EXPECT_NE(ics.find("DTSTAMP:20260328T180500Z\r\n"), std::string::npos);
  // The same blocks give the same file: another app updates rather than duplicates.
  EXPECT_EQ(ics, schedule_ics(blocks, utc_ms(2026, 3, 28, 18, 5)));
}

}  // namespace
}  // namespace dayloft::calendars
