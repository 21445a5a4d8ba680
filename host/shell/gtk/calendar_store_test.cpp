// The calendar store's list of sources: one broken source beside working
// ones, files read again when they change, the list kept across runs; the
// reading done by the worker while the main loop runs, a budget per source,
// at most a day's worth of meetings for the page, and a start after a death
// in a read that reads nothing until told to.
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <tuple>

#include "core/paths.h"
#include "shell/gtk/calendar_store_testing.h"

namespace dayloft::gtk_shell::testing {
namespace {

// kCalendar with `extra` lines in its event and the title `title`; another
// title makes another event (its own UID), which two calendars both show.
std::string calendar_with(const std::string& extra, const std::string& title = "Planning") {
  std::string text = kCalendar;
  text.replace(text.find("SUMMARY:Planning"), 16, "SUMMARY:" + title + "\r\n" + extra + "X-TEST:1");
  if (title != "Planning") text.replace(text.find("UID:planning@"), 13, "UID:" + title + "@");
  return text;
}

// A calendar with one event, `title`, at 10:00 UTC today (the day whose
// events the worker reads with the copy).
std::string today_calendar(const std::string& title) {
  const calendar::LocalDay today = local_today();
  char start[32];
  std::snprintf(start, sizeof start, "%04d%02d%02dT100000Z", today.year, today.month, today.day);
  std::string text = calendar_with("", title);
  text.replace(text.find("20261124T100000Z"), 16, start);
  text.replace(text.find("DTEND:20261124T103000Z"), 22, "DURATION:PT30M");
  return text;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(CalendarStoreTest, ABrokenSourceIsOneErrorBesideTheWorkingOnes) {
  Server server;
  CalendarStore& store = open();
  const std::string good = file("good.ics", kCalendar);
  const std::string broken = file("broken.ics", "this is not a calendar\n");
  ASSERT_EQ(add(file_source(good)), std::nullopt);
  ASSERT_EQ(add(file_source(broken), "Broken"), std::nullopt);
  ASSERT_EQ(add(subscription(server.address("/broken.ics")), "Login page"), std::nullopt);
  ASSERT_EQ(add(subscription(server.address("/gone.ics")), "Gone"), std::nullopt);
  ASSERT_TRUE(spin_until([&] { return idle(store); }));
  const std::string json = answer(kDay);
  EXPECT_NE(json.find("\"events\":[{\"source\":\"good.ics\",\"title\":\"Planning\""), std::string::npos) << json;
  EXPECT_NE(json.find("{\"source\":\"Broken\",\"error\":\"it is not a calendar that can be read"), std::string::npos) << json;
  EXPECT_NE(json.find("{\"source\":\"Login page\",\"error\":\"the server's answer is not a calendar (it looks like a "
                      "web page)\"}"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("{\"source\":\"Gone\",\"error\":\"the calendar is not on the server any more (HTTP 404)\"}"),
            std::string::npos)
      << json;
  EXPECT_EQ(store.sources()[0]->problem(), "");
  expect_secret_kept(store);

  // A file that changes on disk is read again: the broken one mended (with
  // an event of its own: the same one as good.ics's would be shown once).
  const int before = changes_;
  std::string mended = kCalendar;
  mended.replace(mended.find("UID:planning@"), 13, "UID:mended@");
  file("broken.ics", mended);
  ASSERT_TRUE(spin_until([&] { return changes_ > before && store.sources()[1]->problem().empty(); }));
  EXPECT_TRUE(store.sources()[1]->has_copy);
  EXPECT_EQ(count(answer(kDay), "\"title\":\"Planning\""), 2u);
}

TEST_F(CalendarStoreTest, SourcesAreKeptAcrossRunsAndRemovedWithTheirCopies) {
  Server server;
  CalendarStore& store = open();
  const std::string good = file("good.ics", kCalendar);
  ASSERT_EQ(add(file_source(good), "Work"), std::nullopt);
  ASSERT_EQ(add(subscription(server.address("/cal.ics"))), std::nullopt);
  EXPECT_EQ(add(file_source(good)), "\u201CWork\u201D is already among your calendars");
  EXPECT_NE(add(file_source(join_path(folder_, "missing.ics"))).value_or("").find("the file cannot be read"),
            std::string::npos);
  ASSERT_TRUE(spin_until([&] { return idle(store); }));
  const std::string copy = cached_copy(server.address("/cal.ics"));
  ASSERT_TRUE(g_file_test(copy.c_str(), G_FILE_TEST_EXISTS));

  CalendarStore& again = open();
  ASSERT_EQ(again.sources().size(), 2u);
  EXPECT_EQ(again.sources()[0]->label, "Work");
  EXPECT_EQ(again.sources()[0]->location, good);
  EXPECT_EQ(again.sources()[1]->location, server.address("/cal.ics"));
  EXPECT_EQ(again.sources()[1]->title().title, "127.0.0.1");
  again.remove(1);  // while its copy may still be read or fetched
  ASSERT_EQ(again.sources().size(), 1u);
  ASSERT_TRUE(spin_until([&] { return !g_file_test(copy.c_str(), G_FILE_TEST_EXISTS); }));
  CalendarStore& third = open();
  ASSERT_EQ(third.sources().size(), 1u);
  EXPECT_EQ(third.sources()[0]->label, "Work");
}

// The same file or address given again, however it is written or
// reached, is refused with the title the window shows for the one there;
// another file or address (a copy of the file, another scheme) is not.
TEST_F(CalendarStoreTest, TheSameFileOrAddressAgainIsRefusedHoweverWritten) {
  Server server;
  CalendarStore& store = open();
  const std::string good = file("good.ics", kCalendar);
  ASSERT_EQ(add(file_source(good), "Work"), std::nullopt);
  const std::string cal = server.address("/cal.ics");
  ASSERT_EQ(add(subscription(cal), "Team"), std::nullopt);
  ASSERT_EQ(symlink(good.c_str(), join_path(folder_, "link.ics").c_str()), 0);
  ASSERT_EQ(link(good.c_str(), join_path(folder_, "hard.ics").c_str()), 0);
  ASSERT_EQ(symlink(folder_.c_str(), join_path(folder_, "here").c_str()), 0);
  ASSERT_EQ(g_mkdir(join_path(folder_, "sub").c_str(), 0700), 0);
  const std::string work = "\u201CWork\u201D is already among your calendars";
  const std::string team = "\u201CTeam\u201D is already among your calendars";
  const std::string at = cal.substr(0, cal.find("/cal.ics"));  // http://127.0.0.1:PORT/TOKEN
  struct Case {
    std::string argument;
    std::optional<std::string> refusal;
  };
  const std::vector<Case> cases = {
      {folder_ + "/./good.ics", work},
      {folder_ + "/sub/../good.ics", work},
      {"file://" + good, work},
      {join_path(folder_, "link.ics"), work},
      {join_path(folder_, "hard.ics"), work},
      {join_path(folder_, "here/good.ics"), work},
      {"HTTP://127.0.0.1" + at.substr(16) + "/%63al.ics#today", team},
      {at + "/./x/../cal.ics", team},
      // Positive controls: these are other sources.
      {file("copy.ics", kCalendar), std::nullopt},
      {at + "/cal.ics?other", std::nullopt},
      {"webcal://" + at.substr(7) + "/cal.ics", std::nullopt},  // https://, which is not http://
  };
  for (const Case& c : cases) {
    calendars::SourceArgument argument = calendars::read_source_argument(c.argument);
    EXPECT_EQ(add(argument), c.refusal) << c.argument;
  }
  EXPECT_EQ(store.sources().size(), 5u);
  expect_secret_kept(store);

  // Two names of one file added at once: the first is added once read, the
  // second refused then; its copy is let go of.
  const std::string slow = file("slow.ics", calendar_with("X-TEST-GATE:1\r\n", "Slow"));
  ASSERT_EQ(symlink(slow.c_str(), join_path(folder_, "slow-link.ics").c_str()), 0);
  log_->close_gate();
  std::vector<std::optional<std::string>> outcomes;
  for (const std::string& name : {slow, join_path(folder_, "slow-link.ics")}) {
    store.add(file_source(name), "Slow", [&](std::optional<std::string> problem) { outcomes.push_back(problem); });
  }
  ASSERT_TRUE(spin_until([&] { return log_->read(&ReaderLog::at_gate) == 1; }));
  log_->open_gate();
  ASSERT_TRUE(spin_until([&] { return outcomes.size() == 2; }));
  EXPECT_EQ(outcomes, (std::vector<std::optional<std::string>>{std::nullopt, "\u201CSlow\u201D is already among your calendars"}));
  EXPECT_EQ(store.sources().size(), 6u);
  EXPECT_EQ(count(answer(kDay), "\"title\":\"Slow\""), 1u);
}

// The same meeting in two calendars (one UID, one start) is shown once, as
// the first calendar gives it; the window still counts it in each.
TEST_F(CalendarStoreTest, AnEventInTwoCalendarsIsShownOnceAndCountedInEach) {
  CalendarStore& store = open();
  const std::string mine = today_calendar("Stand-up");
  std::string shared = mine;
  shared.replace(shared.find("SUMMARY:Stand-up"), 16, "SUMMARY:Stand-up (team)");
  ASSERT_EQ(add(file_source(file("mine.ics", mine)), "Mine"), std::nullopt);
  ASSERT_EQ(add(file_source(file("team.ics", shared)), "Team"), std::nullopt);
  const std::string json = answer(local_today());
  EXPECT_EQ(count(json, "\"title\""), 1u) << json;
  EXPECT_NE(json.find("\"source\":\"Mine\",\"title\":\"Stand-up\""), std::string::npos) << json;
  EXPECT_EQ(store.sources()[0]->events_today, 1);
  EXPECT_EQ(store.sources()[1]->events_today, 1);
  // Removed from the first, it is the second's.
  store.remove(0);
  EXPECT_NE(answer(local_today()).find("\"source\":\"Team\",\"title\":\"Stand-up (team)\""), std::string::npos);
}

// The reason is the system's: GLib's own message would name the temporary
// file the settings were written to, which the user never sees.
TEST_F(CalendarStoreTest, SettingsThatCannotBeSavedSayWhyInTheSystemsWords) {
  CalendarStore& store = open();
  ASSERT_EQ(g_mkdir_with_parents(settings().c_str(), 0700), 0);  // a folder where the file would go
  const std::string good = file("good.ics", kCalendar);
  EXPECT_EQ(add(file_source(good)), "the calendars could not be saved: Is a directory");
  EXPECT_EQ(store.save_problem(), "Is a directory");
  EXPECT_TRUE(store.sources().empty());
}

// A name given to --add-calendar or chosen in the dialog may lead to a
// device, a FIFO no one writes or a file far too large: each is refused with
// its reason, and nothing waits on it.
TEST_F(CalendarStoreTest, WhatIsNotACalendarFileIsRefusedWithoutWaitingOrReadingItAll) {
  open();
  const std::string zero = join_path(folder_, "zero.ics");
  ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
  const std::string fifo = join_path(folder_, "fifo.ics");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string large = file("large.ics", "");
  ASSERT_EQ(truncate(large.c_str(), calendars::kSubscriptionLimit + 1), 0);
  struct Case {
    std::string path;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {zero, "it is not a regular file"},
      {fifo, "it is not a regular file"},
      {folder_, "it is not a regular file"},
      {large, "the calendar is larger than 10 MiB"},
      {join_path(folder_, "gone.ics"), "the file cannot be read: No such file or directory"},
  };
  for (const Case& c : cases) EXPECT_EQ(add(file_source(c.path)), c.refusal) << c.path;
  EXPECT_TRUE(store_->sources().empty());
}

// A read that takes long holds neither the loop nor the other sources: the
// page is answered with what is known, and hears of the rest when it comes.
TEST_F(CalendarStoreTest, ReadingIsTheWorkersWhileTheLoopAnswersWithWhatIsKnown) {
  CalendarStore& store = open();
  ASSERT_EQ(add(file_source(file("work.ics", today_calendar("Stand-up"))), "Work"), std::nullopt);
  log_->close_gate();
  bool added = false;
  store.add(file_source(file("slow.ics", calendar_with("X-TEST-GATE:1\r\n", "Slow"))), "Slow",
            [&](std::optional<std::string> problem) { added = !problem; });
  ASSERT_TRUE(spin_until([&] { return log_->read(&ReaderLog::at_gate) == 1; }));

  // Held at the gate, the slow file is not among the sources yet; today is
  // answered from the part the worker gave with the other's copy.
  const std::string first = answer(local_today());
  EXPECT_EQ(count(first, "\"title\""), 1u) << first;
  EXPECT_NE(first.find("\"source\":\"Work\",\"title\":\"Stand-up\""), std::string::npos) << first;
  EXPECT_FALSE(added);

  log_->open_gate();
  ASSERT_TRUE(spin_until([&] { return added; }));
  const std::string second = answer(kDay);
  EXPECT_NE(second.find("\"title\":\"Slow\""), std::string::npos) << second;

  // A copy that is being read again is shown as it was until the new one is
  // read; the page is answered after the wait with that, then told.
  log_->close_gate();
  file("slow.ics", calendar_with("X-TEST-GATE:2\r\n", "Slower"));
  ASSERT_TRUE(spin_until([&] { return log_->read(&ReaderLog::at_gate) == 1; }));
  EXPECT_NE(answer({2026, 11, 25}).find("\"events\":[]"), std::string::npos);  // waited, then answered in part
  const int before = changes_;
  log_->open_gate();
  ASSERT_TRUE(spin_until([&] { return changes_ > before && !store.sources()[1]->reading; }));
  EXPECT_NE(answer(kDay).find("\"title\":\"Slower\""), std::string::npos);
}

TEST_F(CalendarStoreTest, ASourceTooCostlyToReadShowsItOnceAndTheOthersGoOn) {
  CalendarStore& store = open();
  ASSERT_EQ(add(file_source(file("work.ics", kCalendar)), "Work"), std::nullopt);
  ASSERT_EQ(add(file_source(file("rules.ics", calendar_with("X-TEST-COSTLY:READ\r\n"))), "Rules"), std::nullopt);
  ASSERT_EQ(add(file_source(file("days.ics", calendar_with("X-TEST-COSTLY:DAY\r\n"))), "Days"), std::nullopt);
  const std::string problem = std::string("too costly to read: ") + kCostlyReason;
  std::set<std::tuple<int, int, int>> asked = {{local_today().year, local_today().month, local_today().day}};
  for (int day = 24; day <= 27; ++day) {
    const std::string json = answer({2026, 11, day});
    asked.insert({2026, 11, day});
    EXPECT_EQ(count(json, "\"error\":\"" + problem + "\""), 2u) << json;
    if (day == 24) {
      EXPECT_NE(json.find("\"source\":\"Work\",\"title\":\"Planning\""), std::string::npos) << json;
    }
  }
  for (std::size_t i : {1, 2}) {
    EXPECT_EQ(store.sources()[i]->problem(), problem);
    EXPECT_TRUE(store.sources()[i]->too_costly);
  }
  EXPECT_EQ(store.sources()[0]->problem(), "");
  // Each day was expanded for the working source; the costly one's first
  // day (today, counted for the window) was its last.
  EXPECT_EQ(log_->read(&ReaderLog::days), static_cast<int>(asked.size()) + 1);
}

// The real reader, given a small budget: rules every second since 1970
// cost far more than it, a plain calendar far less (even on a loaded machine).
TEST_F(CalendarStoreTest, TheReadersBudgetHoldsWhateverTheCalendarAsks) {
  budget_ = {std::chrono::milliseconds(500), 20'000};
  open();
  std::string rules;
  for (int i = 0; i < 10; ++i) {
    rules += "BEGIN:VEVENT\r\nUID:tick-" + std::to_string(i) +
             "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:19700101T000000Z\r\nDURATION:PT1S\r\n"
             "RRULE:FREQ=SECONDLY\r\nSUMMARY:Tick\r\nEND:VEVENT\r\n";
  }
  std::string ticks = kCalendar;
  ticks.insert(ticks.find("END:VCALENDAR"), rules);
  ASSERT_EQ(add(file_source(file("ticks.ics", ticks)), "Ticks"), std::nullopt);
  ASSERT_EQ(add(file_source(file("work.ics", kCalendar)), "Work"), std::nullopt);
  const std::string json = answer(kDay);
  EXPECT_NE(json.find("\"source\":\"Work\",\"title\":\"Planning\""), std::string::npos) << json;
  EXPECT_NE(json.find("{\"source\":\"Ticks\",\"error\":\"too costly to read: "), std::string::npos) << json;
  EXPECT_EQ(json.find("\"title\":\"Tick\""), std::string::npos) << json;
}

TEST_F(CalendarStoreTest, AtMostTwoHundredMeetingsOfADayReachThePageAndTheWindowCountsThemAll) {
  CalendarStore& store = open();
  const calendar::LocalDay today = local_today();
  char start[32];
  std::snprintf(start, sizeof start, "%04d%02d%02dT080000Z", today.year, today.month, today.day);
  std::string flood = kCalendar;
  flood.insert(flood.find("END:VCALENDAR"),
               std::string("BEGIN:VEVENT\r\nUID:flood\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:") + start +
                   "\r\nDURATION:PT1S\r\nRRULE:FREQ=SECONDLY;INTERVAL=30;COUNT=1440\r\nSUMMARY:Tick\r\nEND:VEVENT\r\n");
  ASSERT_EQ(add(file_source(file("flood.ics", flood)), "Flood"), std::nullopt);
  const std::string json = answer(today);
  EXPECT_EQ(count(json, "\"title\":\"Tick\""), calendars::kDayEventLimit) << json.substr(0, 300);
  EXPECT_NE(json.find("\"more\":1240,"), std::string::npos);
  EXPECT_EQ(store.sources()[0]->events_today, 1440);
}

// A source removed while it is being read, or read again meanwhile: the
// result of the old read is dropped, never applied to what is gone.
TEST_F(CalendarStoreTest, AResultForASourceRemovedMeanwhileIsDropped) {
  CalendarStore& store = open();
  ASSERT_EQ(add(file_source(file("work.ics", kCalendar)), "Work"), std::nullopt);
  const std::string held = file("held.ics", calendar_with("X-TEST-GATE:1\r\n", "Held"));
  ASSERT_EQ(add(file_source(held), "Held"), std::nullopt);
  log_->close_gate();
  file("held.ics", calendar_with("X-TEST-GATE:2\r\n", "Changed"));  // read again, and held
  ASSERT_TRUE(spin_until([&] { return log_->read(&ReaderLog::at_gate) == 1; }));
  store.remove(1);
  const std::string json = answer(kDay);  // asked while the read is held
  log_->open_gate();
  ASSERT_TRUE(spin_until([&] { return log_->read(&ReaderLog::at_gate) == 0; }));
  ASSERT_EQ(store.sources().size(), 1u);
  EXPECT_EQ(json.find("Held"), std::string::npos) << json;
  EXPECT_EQ(answer(kDay).find("Changed"), std::string::npos);
}

// While the worker reads a source, the marker names it (never by its path
// or address); a quit in the middle takes the marker away and does not wait
// for the read to end.
TEST_F(CalendarStoreTest, TheSourceBeingReadIsNamedByAMarkerThatAQuitTakesAway) {
  CalendarStore& store = open();
  const std::string path = file("slow.ics", calendar_with("X-TEST-GATE:1\r\n"));
  log_->close_gate();
  std::optional<std::string> outcome;
  store.add(file_source(path), "", [&](std::optional<std::string> problem) { outcome = problem.value_or("added"); });
  ASSERT_TRUE(spin_until([&] { return log_->read(&ReaderLog::at_gate) == 1; }));
  gchar* text = nullptr;
  ASSERT_TRUE(g_file_get_contents(marker().c_str(), &text, nullptr, nullptr));
  const std::string named(text);
  g_free(text);
  EXPECT_EQ(named, calendars::source_key(path) + "\n");

  store_.reset();  // the read is still held at the gate
  EXPECT_EQ(log_->read(&ReaderLog::at_gate), 1);
  EXPECT_FALSE(g_file_test(marker().c_str(), G_FILE_TEST_EXISTS));
  EXPECT_EQ(outcome, "the app quit before the file was read");
  log_->open_gate();
  // The worker's thread, left to end by itself, lets go of the reader.
  ASSERT_TRUE(spin_until([&] { return log_.use_count() == 1; }));
  EXPECT_FALSE(g_file_test(marker().c_str(), G_FILE_TEST_EXISTS));
}

// A marker found at start: the last run died reading the source it names.
// Nothing is read or fetched until the user resumes or removes that source,
// and a quit before that (even after reading a calendar added meanwhile)
// keeps the start after it paused too.
TEST_F(CalendarStoreTest, AStartAfterADeathInAReadReadsNothingUntilResumed) {
  Server server;
  open();
  const std::string team = file("team.ics", calendar_with("", "Team meeting"));
  ASSERT_EQ(add(file_source(team), "Team"), std::nullopt);
  ASSERT_EQ(add(file_source(file("work.ics", calendar_with("", "Work meeting"))), "Work"), std::nullopt);
  ASSERT_EQ(add(subscription(server.address("/cal.ics")), "Shared"), std::nullopt);
  ASSERT_TRUE(spin_until([&] { return idle(*store_); }));
  store_.reset();
  ASSERT_TRUE(g_file_set_contents(marker().c_str(), (calendars::source_key(team) + "\n").c_str(), -1, nullptr));

  for (int start = 0; start < 2; ++start) {
    const int reads = log_->read(&ReaderLog::reads);
    const std::size_t fetches = server.conditions.size();
    CalendarStore& store = open();
    ASSERT_NE(store.paused(), nullptr);
    EXPECT_EQ(store.paused()->label, "Team");
    const std::string json = answer(kDay);
    EXPECT_NE(json.find("\"events\":[]"), std::string::npos) << json;
    EXPECT_NE(json.find("{\"source\":\"Team\",\"error\":\"the app closed while reading it; calendars are paused\"}"),
              std::string::npos)
        << json;
    for (const auto& source : store.sources()) EXPECT_TRUE(source->held);
    // Asked of nothing: no read, no fetch, at both starts.
    EXPECT_EQ(log_->read(&ReaderLog::reads), reads);
    EXPECT_EQ(server.conditions.size(), fetches);
    if (start == 0) {
      // A calendar added meanwhile is read (its marker comes and goes) and
      // the pause stays.
      ASSERT_EQ(add(file_source(file("new.ics", calendar_with("", "New meeting"))), "New"), std::nullopt);
      EXPECT_EQ(log_->read(&ReaderLog::reads), reads + 1);
      EXPECT_NE(store.paused(), nullptr);
    }
  }

  store_->resume();
  ASSERT_TRUE(spin_until([&] { return idle(*store_) && server.conditions.size() > 1; }));
  EXPECT_EQ(store_->paused(), nullptr);
  const std::string json = answer(kDay);
  EXPECT_NE(json.find("\"title\":\"Team meeting\""), std::string::npos) << json;
  EXPECT_EQ(count(json, "\"title\""), 4u) << json;
  EXPECT_FALSE(g_file_test(marker().c_str(), G_FILE_TEST_EXISTS));
  EXPECT_FALSE(g_file_test(paused_marker().c_str(), G_FILE_TEST_EXISTS));
  store_.reset();
  EXPECT_EQ(open().paused(), nullptr);
}

TEST_F(CalendarStoreTest, RemovingTheSourceThatWasBeingReadReadsTheOthers) {
  open();
  const std::string team = file("team.ics", calendar_with("", "Team meeting"));
  ASSERT_EQ(add(file_source(team), "Team"), std::nullopt);
  ASSERT_EQ(add(file_source(file("work.ics", kCalendar)), "Work"), std::nullopt);
  store_.reset();
  ASSERT_TRUE(g_file_set_contents(marker().c_str(), (calendars::source_key(team) + "\n").c_str(), -1, nullptr));
  CalendarStore& store = open();
  ASSERT_NE(store.paused(), nullptr);
  store.remove(0);
  EXPECT_EQ(store.paused(), nullptr);
  const std::string json = answer(kDay);
  EXPECT_NE(json.find("\"source\":\"Work\",\"title\":\"Planning\""), std::string::npos) << json;
  EXPECT_EQ(json.find("Team"), std::string::npos) << json;
  EXPECT_EQ(open().sources().size(), 1u);
}


// The Calendars window counts the events of the day the planner displays:
// today's are known with the copy, another day's once it has been read; a
// source that is no calendar has no count.
TEST_F(CalendarStoreTest, ADaysEventsAreCountedOnceItsPartIsKnown) {
  CalendarStore& store = open();
  ASSERT_EQ(add(file_source(file("work.ics", kCalendar)), "Work"), std::nullopt);
  ASSERT_EQ(add(file_source(file("broken.ics", "not a calendar\n")), "Broken"), std::nullopt);
  ASSERT_TRUE(spin_until([&] { return idle(store); }));
  const CalendarSource& work = *store.sources()[0];
  const bool on_today = kDay == local_today();
  EXPECT_EQ(store.events_on(work, local_today()), on_today ? 1u : 0u);
  if (!on_today) {
    EXPECT_EQ(store.events_on(work, kDay), std::nullopt);
  }
  answer(kDay);
  EXPECT_EQ(store.events_on(work, kDay), 1u);
  EXPECT_EQ(store.events_on(*store.sources()[1], kDay), std::nullopt);
}

}  // namespace
}  // namespace dayloft::gtk_shell::testing
