#include "core/backups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace dayloft {
namespace {

using namespace std::chrono_literals;

TEST(BackupFileName, NamesSortAsTheDaysDo) {
  EXPECT_EQ(backup_file_name({2026, 12, 14}), "2026-12-14.json");
  EXPECT_EQ(backup_file_name({2027, 1, 5}), "2027-01-05.json");
  EXPECT_LT(backup_file_name({2026, 9, 30}), backup_file_name({2026, 10, 1}));
}

TEST(BackupFileName, OnlyDayFilesAreReadBack) {
  struct Case {
    const char* name;
    std::optional<LocalDay> day;
  };
  const Case cases[] = {
      {"2026-12-14.json", LocalDay{2026, 12, 14}},
      {"2028-02-29.json", LocalDay{2028, 2, 29}},
      {"2000-02-29.json", LocalDay{2000, 2, 29}},
      {"2026-02-29.json", std::nullopt},  // not a leap year
      {"2100-02-29.json", std::nullopt},
      {"2026-13-01.json", std::nullopt},
      {"2026-04-31.json", std::nullopt},
      {"2026-00-10.json", std::nullopt},
      {"2026-12-14.json.tmp", std::nullopt},
      {".2026-12-14.json.ABC123", std::nullopt},  // an unfinished write's temporary file
      {"2026-12-14.txt", std::nullopt},
      {"2026_12_14.json", std::nullopt},
      {"20a6-12-14.json", std::nullopt},
      {"notes.json", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<LocalDay> day = backup_file_day(c.name);
    EXPECT_EQ(day.has_value(), c.day.has_value()) << c.name;
    if (day && c.day) {
      EXPECT_TRUE(*day == *c.day) << c.name;
    }
  }
}

TEST(BackupFileName, TheTemporaryFilesOfUnfinishedWritesAreKnown) {
  struct Case {
    const char* name;
    bool unfinished;
  };
  const Case cases[] = {
      {"2026-12-14.json.Q3ZK1B", true},   {"2026-12-14.json", false},        {"2026-12-14.json.tmp", false},
      {"2026-12-14.json.Q3ZK1", false},   {"2026-12-14.json.Q3-K1B", false}, {"2026-02-30.json.Q3ZK1B", false},
      {"notes.json.Q3ZK1B", false},       {"2026-12-14.jsonxQ3ZK1B", false},
  };
  for (const Case& c : cases) EXPECT_EQ(unfinished_backup_write(c.name), c.unfinished) << c.name;
}

// Day files for `count` consecutive days of January and February 2026, oldest first.
std::vector<std::string> days(int count, int first = 1) {
  std::vector<std::string> names;
  for (int i = first; i < first + count; ++i) {
    names.push_back(backup_file_name(i <= 31 ? LocalDay{2026, 1, i} : LocalDay{2026, 2, i - 31}));
  }
  return names;
}

TEST(BackupsToRemove, KeepsTheNewestThirtyAndNothingElse) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::string written;
    std::vector<std::string> removed;
  };
  std::vector<std::string> with_others = days(32);
  with_others.insert(with_others.begin(), {"notes.txt", ".2026-01-01.json.XYZ", "2026-02-30.json"});
  std::vector<std::string> shuffled = days(33);
  std::reverse(shuffled.begin(), shuffled.end());
  const Case cases[] = {
      {"none yet", {}, "2026-01-01.json", {}},
      {"thirty are all kept", days(30), "2026-01-30.json", {}},
      {"the thirty-first day drops the first", days(31), "2026-01-31.json", {"2026-01-01.json"}},
      {"a gap of weeks drops the oldest", days(33), "2026-02-02.json",
       {"2026-01-03.json", "2026-01-02.json", "2026-01-01.json"}},
      {"order in the folder does not matter", shuffled, "2026-02-02.json",
       {"2026-01-03.json", "2026-01-02.json", "2026-01-01.json"}},
      {"other files are left alone", with_others, "2026-02-01.json", {"2026-01-02.json", "2026-01-01.json"}},
      // The clock went back: the file written is itself among the oldest, so
      // nothing older than it can go, and newer files are never removed.
      {"a write older than the newest thirty removes nothing newer", days(31), "2026-01-01.json", {}},
      {"a name that is not a day file removes nothing", days(31), "notes.json", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(backups_to_remove(c.names, c.written), c.removed) << c.what;
  }
}

TEST(BackupMayReplace, AnEmptyPlanNeverReplacesOneWithSomethingInIt) {
  struct Case {
    bool plan_empty;
    ExistingBackup existing;
    bool replaces;
  };
  const Case cases[] = {
      {false, ExistingBackup::kNone, true},     {false, ExistingBackup::kEmpty, true},
      {false, ExistingBackup::kNotEmpty, true}, {true, ExistingBackup::kNone, true},
      {true, ExistingBackup::kEmpty, true},     {true, ExistingBackup::kNotEmpty, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(backup_may_replace(c.plan_empty, c.existing), c.replaces)
        << c.plan_empty << " " << static_cast<int>(c.existing);
  }
}

TEST(BackupSchedule, AChangeReachesTheDiskWithinThirtySeconds) {
  using Clock = BackupSchedule::Clock;
  const Clock::time_point t0{};
  struct Case {
    const char* what;
    std::vector<Clock::duration> changes;
    Clock::duration due;
  };
  const Case cases[] = {
      {"one change waits for a quiet moment", {0s}, BackupSchedule::kQuiet},
      {"a later change moves the moment", {0s, 2s}, 2s + BackupSchedule::kQuiet},
      // A change every two seconds never leaves a quiet moment.
      {"steady editing is written by the latest time", {0s, 2s, 4s, 6s, 8s, 10s, 12s, 14s, 16s, 18s, 20s, 22s, 24s},
       BackupSchedule::kLatest},
  };
  for (const Case& c : cases) {
    BackupSchedule schedule;
    for (Clock::duration at : c.changes) schedule.changed(t0 + at);
    ASSERT_TRUE(schedule.due()) << c.what;
    EXPECT_EQ(*schedule.due() - t0, c.due) << c.what;
    EXPECT_LE(*schedule.due() - t0, 30s) << c.what;
  }
  static_assert(BackupSchedule::kQuiet < BackupSchedule::kLatest && BackupSchedule::kLatest <= 30s);
}

TEST(BackupSchedule, AWriteStartsAfresh) {
  using Clock = BackupSchedule::Clock;
  BackupSchedule schedule;
  EXPECT_FALSE(schedule.due());
  schedule.changed(Clock::time_point{} + 1s);
  schedule.written();
  EXPECT_FALSE(schedule.due());
  schedule.changed(Clock::time_point{} + 100s);
  EXPECT_EQ(*schedule.due(), Clock::time_point{} + 100s + BackupSchedule::kQuiet);
}

TEST(PlanPost, OnlyThePagesOwnPostIsHeard) {
  constexpr std::string_view origin = "dayloft://localhost";
  constexpr std::string_view json = "application/json";
  struct Case {
    PlanPostRequest request;
    PlanPost expected;
  };
  const Case cases[] = {
      // The page's own fetch names no origin.
      {{"dayloft://localhost/host/plan", "POST", std::nullopt, json}, {true, 0, false, false}},
      {{"dayloft://localhost/host/plan?empty=1&now=1", "POST", origin, json}, {true, 0, true, true}},
      {{"dayloft://localhost/host/plan?now=1#x", "POST", std::nullopt, json}, {true, 0, false, true}},
      {{"dayloft://localhost/host/plan?empty=0&now=true", "POST", std::nullopt, json}, {true, 0, false, false}},
      // A load of the address is refused.
      {{"dayloft://localhost/host/plan", "GET", std::nullopt, std::nullopt}, {true, 405, false, false}},
      // So is a post of another origin, or one a page could send without the host's consent.
      {{"dayloft://localhost/host/plan", "POST", "null", json}, {true, 403, false, false}},
      {{"dayloft://localhost/host/plan", "POST", "http://127.0.0.1:5173", json}, {true, 403, false, false}},
      {{"dayloft://localhost/host/plan", "POST", "dayloft://localhost.evil", json}, {true, 403, false, false}},
      {{"dayloft://localhost/host/plan?now=1", "POST", std::nullopt, "text/plain"}, {true, 415, false, false}},
      {{"dayloft://localhost/host/plan", "POST", std::nullopt, std::nullopt}, {true, 415, false, false}},
      // Other addresses are not the plan's.
      {{"dayloft://localhost/host/plan/", "POST", std::nullopt, json}, {}},
      {{"dayloft://localhost/host", "POST", std::nullopt, json}, {}},
      {{"dayloft://localhost.evil/host/plan", "POST", std::nullopt, json}, {}},
      {{"http://127.0.0.1:5173/host/plan", "POST", std::nullopt, json}, {}},
  };
  for (const Case& c : cases) {
    const PlanPost post = read_plan_post(c.request, origin);
    EXPECT_EQ(std::tie(post.matches, post.refusal, post.empty, post.now),
              std::tie(c.expected.matches, c.expected.refusal, c.expected.empty, c.expected.now))
        << c.request.url << " " << c.request.method << " " << c.request.origin_header.value_or("(no origin)") << " "
        << c.request.content_type.value_or("(no type)");
  }
}

TEST(PlanFileSize, FilesOverFiveMebibytesAreRefused) {
  EXPECT_FALSE(plan_file_size_refusal(0));
  EXPECT_FALSE(plan_file_size_refusal(5 * 1024 * 1024));
  EXPECT_EQ(plan_file_size_refusal(5 * 1024 * 1024 + 1), "it is larger than 5 MiB");
}

TEST(CommandLine, ReadsTheOptionsAndIgnoresTheRest) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool help;
    std::optional<std::string> export_file;
    std::optional<std::string> restore_file;
    std::optional<std::string> problem;
    std::optional<std::string> add_calendar{};
  };
  const Case cases[] = {
      {"nothing", {}, false, {}, {}, {}},
      {"unknown arguments", {"--display=:0", "extra", "-x"}, false, {}, {}, {}},
      {"help", {"--help"}, true, {}, {}, {}},
      {"short help", {"-h"}, true, {}, {}, {}},
      {"export with a separate file", {"--export", "plan.json"}, false, "plan.json", {}, {}},
      {"export with an equals sign", {"--export=/tmp/a b.json"}, false, "/tmp/a b.json", {}, {}},
      {"restore", {"--restore", "2026-12-14.json"}, false, {}, "2026-12-14.json", {}},
      {"a file named like an option", {"--export", "--restore"}, false, "--restore", {}, {}},
      {"among unknown ones", {"-v", "--restore=x.json", "more"}, false, {}, "x.json", {}},
      {"export without its file", {"--export"}, false, {}, {}, "--export needs a file name"},
      {"restore with an empty file", {"--restore="}, false, {}, {}, "--restore needs a file name"},
      {"an empty next argument", {"--restore", ""}, false, {}, {}, "--restore needs a file name"},
      {"after -- nothing is an option", {"--", "--export", "x"}, false, {}, {}, {}},
      {"a longer option is not ours", {"--exported", "x"}, false, {}, {}, {}},
      {"a calendar file", {"--add-calendar", "work.ics"}, false, {}, {}, {}, "work.ics"},
      {"a subscription with an equals sign", {"--add-calendar=webcal://example.org/a?b=c"}, false, {}, {}, {},
       "webcal://example.org/a?b=c"},
      {"a calendar beside an export", {"--add-calendar", "a.ics", "--export", "p.json"}, false, "p.json", {}, {}, "a.ics"},
      {"a calendar without its value", {"--add-calendar"}, false, {}, {}, "--add-calendar needs a file or an address"},
      {"a calendar with an empty value", {"--add-calendar="}, false, {}, {}, "--add-calendar needs a file or an address"},
  };
  for (const Case& c : cases) {
    const CommandLine line = parse_command_line(c.args);
    EXPECT_EQ(line.help, c.help) << c.what;
    EXPECT_EQ(line.export_file, c.export_file) << c.what;
    EXPECT_EQ(line.restore_file, c.restore_file) << c.what;
    EXPECT_EQ(line.problem, c.problem) << c.what;
    EXPECT_EQ(line.add_calendar, c.add_calendar) << c.what;
    // What reaches the running copy reads back as the same request, and holds
    // none of the other arguments.
    const std::vector<std::string> forwarded = forwarded_arguments(line);
    const CommandLine again = parse_command_line(forwarded);
    EXPECT_EQ(again.export_file, line.export_file) << c.what;
    EXPECT_EQ(again.restore_file, line.restore_file) << c.what;
    EXPECT_EQ(again.add_calendar, line.add_calendar) << c.what;
    for (const char* arg : {"--display=:0", "extra", "-x", "-v", "more", "--exported", "--"}) {
      EXPECT_EQ(std::count(forwarded.begin(), forwarded.end(), arg), 0) << c.what << ": " << arg;
    }
  }
}

TEST(CommandLine, OnlyTheAppsOwnOptionsAreForwarded) {
  EXPECT_EQ(forwarded_arguments(parse_command_line({"--gapplication-service", "--display=:0", "dayloft://localhost/x"})),
            std::vector<std::string>{});
  EXPECT_EQ(forwarded_arguments(parse_command_line({"--name=Other", "--restore=a b.json", "-v", "--export", "p.json"})),
            (std::vector<std::string>{"--export", "p.json", "--restore", "a b.json"}));
}

TEST(CommandLine, HelpNamesEveryOption) {
  const std::string help = command_line_help("dayloft");
  EXPECT_NE(help.find("Usage:\n  dayloft [OPTION...]"), std::string::npos);
  EXPECT_NE(help.find("--export FILE"), std::string::npos);
  EXPECT_NE(help.find("--restore FILE"), std::string::npos);
  EXPECT_NE(help.find("--add-calendar FILE-OR-ADDRESS"), std::string::npos);
}

TEST(JsonString, ReadsBackAsTheSameText) {
  struct Case {
    std::string text;
    std::string literal;
  };
  const Case cases[] = {
      {"", "\"\""},
      {"plain", "\"plain\""},
      {"say \"hi\" \\ now", "\"say \\\"hi\\\" \\\\ now\""},
      {"a\nb\r\tc", "\"a\\nb\\r\\tc\""},
      {std::string("nul\0bell\x07", 9), "\"nul\\u0000bell\\u0007\""},
      // The line separators end a statement in older engines; other text passes as it is.
      {"line\u2028para\u2029", "\"line\\u2028para\\u2029\""},
      {"café — 🎉 \u2027", "\"café — 🎉 \u2027\""},
      {"</script>", "\"</script>\""},
  };
  for (const Case& c : cases) EXPECT_EQ(json_string(c.text), c.literal) << c.text;
}

TEST(RestoreScripts, RaiseTheEventWithTheFileOrTheReason) {
  EXPECT_EQ(restore_event_script("a \"b\".json", "{\"format\":1}"),
            "window.dispatchEvent(new CustomEvent(\"dayloft-host-restore\", { detail: { name: \"a \\\"b\\\".json\", "
            "text: \"{\\\"format\\\":1}\" } }));");
  EXPECT_EQ(restore_refusal_script("x.json", "it is larger than 5 MiB"),
            "window.dispatchEvent(new CustomEvent(\"dayloft-host-restore\", { detail: { name: \"x.json\", "
            "refusal: \"it is larger than 5 MiB\" } }));");
}

}  // namespace
}  // namespace dayloft
