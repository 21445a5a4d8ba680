/*
 * Checks with GoogleTest the host's backup rules from core/backups.h, each test feeding a table of
 * cases to one pure function and comparing the result with what is expected. The naming tests pin
 * the formats of day files, their versions and the temporary files, and check that every name read
 * back is rewritten exactly, so reading and writing names always agree. The removal,
 * replace-or-beside and schedule tests work through the retention count, the clock-set-back cases
 * and the quiet and latest deadlines with concrete days and seconds. The plan-post, command-line,
 * JSON-string and restore-script tests pin the exact statuses and strings the host gives the page
 * and the user. No test touches the disk or a real clock: times are built from a default
 * time_point and days from literals.
 */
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

// Zero padding of month and day is what makes string order follow day order: unpadded, "2026-9-30"
// would sort after "2026-10-01" because '9' is greater than '1'.
TEST(BackupFileName, NamesSortAsTheDaysDo) {
  EXPECT_EQ(backup_file_name({2026, 12, 14}), "2026-12-14.json");
  EXPECT_EQ(backup_file_name({2027, 1, 5}), "2027-01-05.json");
  EXPECT_LT(backup_file_name({2026, 9, 30}), backup_file_name({2026, 10, 1}));
}

// The calendar is checked, not just the shape: 2028 and 2000 are leap years, while 2026 is not and
// 2100 is a century year not divisible by 400, so only the first two accept February 29.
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
      {".2026-12-14.json.ABC123", std::nullopt},
      {".dayloft-ABC123.tmp", std::nullopt},  // an unfinished write's temporary file
      {"2026-12-14.txt", std::nullopt},
      {"2026_12_14.json", std::nullopt},
      {"20a6-12-14.json", std::nullopt},
      {"notes.json", std::nullopt},
      {"", std::nullopt},
  };
  // Presence is compared first, so a wrong accept or reject is reported without dereferencing an
  // empty optional; the day itself is compared only when both sides hold one.
  for (const Case& c : cases) {
    const std::optional<LocalDay> day = backup_file_day(c.name);
    EXPECT_EQ(day.has_value(), c.day.has_value()) << c.name;
    if (day && c.day) {
      EXPECT_TRUE(*day == *c.day) << c.name;
    }
  }
}

// Version 1 is written without a number, so "2026-12-14.1.json" is rejected. Versions 2 to
// kMaxDayVersions (99) take no leading zero, and 100 is out of range.
TEST(BackupFileName, ADaysLaterVersionsAreNamedBesideItsFile) {
  struct Case {
    const char* name;
    std::optional<DayFile> file;
  };
  const Case cases[] = {
      {"2026-12-14.json", DayFile{{2026, 12, 14}, 1}},
      {"2026-12-14.2.json", DayFile{{2026, 12, 14}, 2}},
      {"2026-12-14.99.json", DayFile{{2026, 12, 14}, 99}},
      {"2028-02-29.10.json", DayFile{{2028, 2, 29}, 10}},
      // Only the names the app writes, exactly: anything else is someone else's.
      {"2026-12-14.1.json", std::nullopt},
      {"2026-12-14.0.json", std::nullopt},
      {"2026-12-14.02.json", std::nullopt},
      {"2026-12-14.100.json", std::nullopt},
      {"2026-12-14..json", std::nullopt},
      {"2026-12-14.x.json", std::nullopt},
      {"2026-12-14.-2.json", std::nullopt},
      {"2026-02-29.2.json", std::nullopt},
      {"2026-12-14.2.json.bak", std::nullopt},
      {"2026-12-14.json.2", std::nullopt},
      {"2026-12-14.2json", std::nullopt},
      {"2026-12-14.backup.json", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<DayFile> file = read_day_file_name(c.name);
    EXPECT_EQ(file, c.file) << c.name;
    // Every name read back is the name the app writes.
    if (file) {
      EXPECT_EQ(day_file_name(*file), c.name);
    }
  }
  // The entries mix days out of order. The 14th has versions 1, 2 and 3, and the .bak copy of a
  // fourth is not a day file, so it is ignored. The 15th has only version 7, which counts as its
  // newest even though no version 1 is present.
  const std::vector<std::string> names = {"2026-12-14.json", "2026-12-14.3.json", "2026-12-14.2.json",
                                          "2026-12-15.7.json", "2026-12-14.4.json.bak", "2026-12-13.json"};
  EXPECT_EQ(newest_day_version(names, {2026, 12, 14}), 3);
  EXPECT_EQ(newest_day_version(names, {2026, 12, 13}), 1);
  EXPECT_EQ(newest_day_version(names, {2026, 12, 15}), 7);
  // A day with no file yields nullopt rather than any version number.
  EXPECT_EQ(newest_day_version(names, {2026, 12, 16}), std::nullopt);
}

// Only the template's exact shape counts: a leading dot, the prefix, six letters or digits, and a
// lowercase .tmp suffix. Five or seven characters, a hyphen among them, a trailing tilde, a
// missing dot, a missing suffix or other letter case all fail.
TEST(BackupFileName, OnlyTheAppsOwnTemporaryNameIsALeftover) {
  struct Case {
    const char* name;
    bool leftover;
  };
  const Case cases[] = {
      {".dayloft-Q3zK1b.tmp", true},
      {".dayloft-000000.tmp", true},
      // The user's own copies beside a day file, named like GLib's temporary
      // files once were: never the app's to remove.
      {"2026-12-01.json.backup", false},
      {"2026-12-01.json.manual", false},
      {"2026-12-01.json.before", false},
      {"2026-12-01.json.Ab12Cd", false},
      {".dayloft-Q3zK1.tmp", false},
      {".dayloft-Q3zK1bb.tmp", false},
      {".dayloft-Q3-K1b.tmp", false},
      {".dayloft-Q3zK1b.tmp~", false},
      {"dayloft-Q3zK1b.tmp", false},
      {".dayloft-Q3zK1b.TMP", false},
      {".dayloft-Q3zK1b", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(temporary_file_name(c.name), c.leftover) << c.name;
  // Filling the constant's own placeholder with mixed case and digits ties the recognizer to
  // kTemporaryFileTemplate, so an edit to either one that breaks the match fails here.
  std::string drawn(kTemporaryFileTemplate);
  drawn.replace(drawn.find("XXXXXX"), 6, "aZ09bY");
  EXPECT_TRUE(temporary_file_name(drawn)) << drawn;
}

// Day files for `count` consecutive days of January and February 2026, oldest first.
std::vector<std::string> days(int count, int first = 1) {
  std::vector<std::string> names;
  // Indices 32 onward map to February (32 is February 1), so the helper covers at most 59 days;
  // the longest call here is days(40), which ends on February 9.
  for (int i = first; i < first + count; ++i) {
    names.push_back(backup_file_name(i <= 31 ? LocalDay{2026, 1, i} : LocalDay{2026, 2, i - 31}));
  }
  return names;
}

// Takes `names` by value, so each case can extend a fresh list from days() with extra entries.
std::vector<std::string> plus(std::vector<std::string> names, const std::vector<std::string>& more) {
  names.insert(names.end(), more.begin(), more.end());
  return names;
}

TEST(BackupsToRemove, KeepsTheNewestThirtyDaysUpToTodayAndNothingElse) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    LocalDay today;
    std::vector<std::string> removed;
  };
  // The reversed list repeats the 33-day case to show that the result does not depend on the
  // folder's order.
  std::vector<std::string> shuffled = days(33);
  std::reverse(shuffled.begin(), shuffled.end());
  // Days 1 to 10 of January, and then 30 days from March on that a clock
  // running ahead once wrote.
  std::vector<std::string> ahead = days(10);
  // These March files lie after the `ahead` case's today, January 11, so they neither fill the
  // thirty nor get removed, and all ten January days stay.
  for (int i = 1; i <= 30; ++i) ahead.push_back(backup_file_name({2026, 3, i}));
  // Worked example: with days(33) and today February 2 (day 33), the newest thirty days run from
  // January 4 to February 2, so January 1 to 3 go. With days(40) and today February 3 (day 34),
  // the thirty days are January 5 to February 3: January 1 to 4 go, and February 4 to 9 stay as
  // future days. In the versions case, January 2's second version stays because January 2 is
  // within the thirty.
  const Case cases[] = {
      {"none yet", {}, {2026, 1, 1}, {}},
      {"thirty are all kept", days(30), {2026, 1, 30}, {}},
      {"the thirty-first day drops the first", days(31), {2026, 1, 31}, {"2026-01-01.json"}},
      {"a gap of weeks drops the oldest", days(33), {2026, 2, 2}, {"2026-01-01.json", "2026-01-02.json", "2026-01-03.json"}},
      {"order in the folder does not matter", shuffled, {2026, 2, 2}, {"2026-01-03.json", "2026-01-02.json", "2026-01-01.json"}},
      // Names of the user's and leftovers of earlier versions stay, even
      // beside a day that goes; the app's own leftover goes.
      {"other files are left alone",
       plus(days(32), {"notes.txt", "2026-01-01.json.backup", "2026-01-01.json.manual", "2026-01-01.json.before",
                       "2026-01-01.json.Ab12Cd", ".2026-01-01.json.XYZ", "2026-02-30.json", "2026-01-01.1.json",
                       ".dayloft-Ab12Cd.tmp"}),
       {2026, 2, 1},
       {"2026-01-01.json", "2026-01-02.json", ".dayloft-Ab12Cd.tmp"}},
      // A day is kept or removed with all its versions, and counts once.
      {"a day's versions go with it",
       plus(days(31), {"2026-01-01.2.json", "2026-01-01.3.json", "2026-01-02.2.json", "2026-01-31.2.json"}),
       {2026, 1, 31},
       {"2026-01-01.json", "2026-01-01.2.json", "2026-01-01.3.json"}},
      // Files dated after today are neither counted nor removed: the ten real
      // days all stay.
      {"days after today are not counted", ahead, {2026, 1, 11}, {}},
      {"days after today are never removed", plus(days(32), {"2027-06-01.json", "2027-06-01.2.json"}), {2026, 2, 1},
       {"2026-01-01.json", "2026-01-02.json"}},
      // The clock went back to the 5th: what it calls the future stays, and
      // the five days up to it are within the thirty.
      {"a clock set back removes nothing after it", days(40), {2026, 1, 5}, {}},
      {"a clock set back far keeps thirty days up to it", days(40), {2026, 2, 3}, {"2026-01-01.json", "2026-01-02.json", "2026-01-03.json", "2026-01-04.json"}},
      // The leftover is removed on any day.
      {"only a leftover", {".dayloft-Ab12Cd.tmp", "2026-01-01.json"}, {2026, 1, 1}, {".dayloft-Ab12Cd.tmp"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> removed = backups_to_remove(c.names, c.today);
    std::vector<std::string> expected = c.removed;
    // Both sides are sorted because the tests do not fix the order in which names are returned.
    std::sort(removed.begin(), removed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected) << c.what;
  }
}

// A fixed instant in epoch milliseconds; the cases depend only on offsets from it.
constexpr std::int64_t kNow = 1'797'242'400'000;

// An unreadable file is DayFileContents{} with its defaults, so every list counts as holding
// something and no saved time is known. As a result, an empty plan keeps it, a plan with any empty
// list goes beside it, and a full plan replaces it.
TEST(DayFileWrite, APlanNeverDestroysWhatTheDaysFileHolds) {
  constexpr std::int64_t now = kNow;
  constexpr ListsHeld all = {true, true, true}, none = {false, false, false};
  constexpr ListsHeld no_goals = {true, false, true}, goals_only = {false, true, false};
  // The default saved time, one minute before now, keeps the clock rule out of the cases that test
  // only the lists.
  const auto file = [](ListsHeld held, std::optional<std::int64_t> saved = kNow - 60'000) {
    return std::optional<DayFileContents>(DayFileContents{held, saved});
  };
  const std::optional<DayFileContents> unreadable = DayFileContents{};
  struct Case {
    const char* what;
    ListsHeld plan;
    std::optional<DayFileContents> existing;
    DayFileWrite write;
  };
  // The empty-plan rule wins over the clock rule: an empty plan over a file saved after now is
  // kept rather than written beside it. A file saved exactly at now, or one with no saved time,
  // does not trigger the clock rule.
  const Case cases[] = {
      {"the day's first plan", all, std::nullopt, DayFileWrite::kReplace},
      {"the day's first plan, empty", none, std::nullopt, DayFileWrite::kReplace},
      {"a fuller plan", all, file(no_goals), DayFileWrite::kReplace},
      {"the same lists", no_goals, file(no_goals), DayFileWrite::kReplace},
      {"an empty plan over an empty file", none, file(none), DayFileWrite::kReplace},
      // Clearing everything and quitting keeps the morning's plan.
      {"an empty plan over one with something", none, file(goals_only), DayFileWrite::kKeep},
      {"an empty plan over a file that cannot be read", none, unreadable, DayFileWrite::kKeep},
      {"an empty plan over a later file", none, file(all, now + 1), DayFileWrite::kKeep},
      // A list the loader set aside comes empty: the file that has it stays.
      {"a plan without the goals the file has", no_goals, file(all), DayFileWrite::kBeside},
      {"a plan of goals alone over a file with tasks", goals_only, file(no_goals), DayFileWrite::kBeside},
      {"a whole plan over a file that cannot be read", all, unreadable, DayFileWrite::kReplace},
      {"a plan with an empty list over a file that cannot be read", no_goals, unreadable, DayFileWrite::kBeside},
      // The clock was set back: the file is from a later instant than now.
      {"a file saved later than now", all, file(no_goals, now + 5 * 86'400'000LL), DayFileWrite::kBeside},
      {"a file saved a millisecond later", all, file(all, now + 1), DayFileWrite::kBeside},
      {"a file saved right now", all, file(all, now), DayFileWrite::kReplace},
      {"a file that does not say when it was saved", all, file(all, std::nullopt), DayFileWrite::kReplace},
  };
  for (const Case& c : cases) EXPECT_EQ(day_file_write(c.plan, c.existing, now), c.write) << c.what;
}

// The due time is the last change plus kQuiet, capped at the first change plus kLatest. For
// changes at 0s and 2s that gives 2s + 3s = 5s. For a change every two seconds up to 24s, 24s + 3s
// = 27s is later than 0s + 25s, so 25s is due.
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
    // In every case the deadline stays within thirty seconds of the first change, the bound the
    // test is named for.
    EXPECT_LE(*schedule.due() - t0, 30s) << c.what;
  }
  // A compile-time check: a quiet period at least as long as the cap, or a cap beyond 30s, fails
  // the build rather than the run.
  static_assert(BackupSchedule::kQuiet < BackupSchedule::kLatest && BackupSchedule::kLatest <= 30s);
}

// written() clears both the first and the last change, so the cap is measured again from the next
// change: the change at 100s is due at 103s, not at 1s + 25s.
TEST(BackupSchedule, AWriteStartsAfresh) {
  using Clock = BackupSchedule::Clock;
  BackupSchedule schedule;
  // A fresh schedule has nothing due.
  EXPECT_FALSE(schedule.due());
  schedule.changed(Clock::time_point{} + 1s);
  schedule.written();
  EXPECT_FALSE(schedule.due());
  schedule.changed(Clock::time_point{} + 100s);
  EXPECT_EQ(*schedule.due(), Clock::time_point{} + 100s + BackupSchedule::kQuiet);
}

// Only the address, method, Origin and Content-Type are inspected; the request carries no body, so
// the plan's text never reaches read_plan_post.
TEST(PlanPost, OnlyThePagesOwnPostIsHeard) {
  constexpr std::string_view origin = "dayloft://localhost";
  constexpr std::string_view json = "application/json";
  constexpr ListsHeld all = {true, true, true};
  struct Case {
    PlanPostRequest request;
    PlanPost expected;
  };
  // Each query field is read on its own and left at its default when unreadable: held with two or
  // four digits or a non-digit, saved that is negative, in exponent form or too large for 64 bits,
  // and now other than 1. A fragment after the query is ignored. A GET gets 405, a "null" or
  // foreign Origin gets 403, and a missing or non-JSON type gets 415, while matches stays true.
  const Case cases[] = {
      // The page's own fetch names no origin.
      {{"dayloft://localhost/host/plan", "POST", std::nullopt, json}, {true, 0, all, std::nullopt, false}},
      {{"dayloft://localhost/host/plan?held=000&saved=1797242400000&now=1", "POST", origin, json},
       {true, 0, {false, false, false}, 1797242400000, true}},
      {{"dayloft://localhost/host/plan?held=101&now=1#x", "POST", std::nullopt, json},
       {true, 0, {true, false, true}, std::nullopt, true}},
      // What cannot be read counts as nothing said: every list holds something.
      {{"dayloft://localhost/host/plan?held=10&saved=-5&now=true", "POST", std::nullopt, json},
       {true, 0, all, std::nullopt, false}},
      {{"dayloft://localhost/host/plan?held=1x1&saved=1e12", "POST", std::nullopt, json}, {true, 0, all, std::nullopt, false}},
      {{"dayloft://localhost/host/plan?held=0000&saved=99999999999999999999", "POST", std::nullopt, json},
       {true, 0, all, std::nullopt, false}},
      // A load of the address is refused.
      {{"dayloft://localhost/host/plan", "GET", std::nullopt, std::nullopt}, {true, 405, all, std::nullopt, false}},
      // So is a post of another origin, or one a page could send without the host's consent.
      {{"dayloft://localhost/host/plan", "POST", "null", json}, {true, 403, all, std::nullopt, false}},
      {{"dayloft://localhost/host/plan", "POST", "http://127.0.0.1:5173", json}, {true, 403, all, std::nullopt, false}},
      {{"dayloft://localhost/host/plan", "POST", "dayloft://localhost.evil", json}, {true, 403, all, std::nullopt, false}},
      {{"dayloft://localhost/host/plan?now=1", "POST", std::nullopt, "text/plain"}, {true, 415, all, std::nullopt, false}},
      {{"dayloft://localhost/host/plan", "POST", std::nullopt, std::nullopt}, {true, 415, all, std::nullopt, false}},
      // Other addresses are not the plan's.
      {{"dayloft://localhost/host/plan/", "POST", std::nullopt, json}, {}},
      {{"dayloft://localhost/host", "POST", std::nullopt, json}, {}},
      {{"dayloft://localhost.evil/host/plan", "POST", std::nullopt, json}, {}},
      {{"http://127.0.0.1:5173/host/plan", "POST", std::nullopt, json}, {}},
  };
  for (const Case& c : cases) {
    // The page's origin is passed in and matched exactly: a host that merely starts with
    // "localhost", another scheme and port, a trailing slash or a shorter path each yields an
    // all-default result with matches false.
    const PlanPost post = read_plan_post(c.request, origin);
    // PlanPost declares no comparison, so the five fields are tied into tuples and compared at
    // once, with the request streamed out to show which case failed.
    EXPECT_EQ(std::tie(post.matches, post.refusal, post.held, post.saved_at_ms, post.now),
              std::tie(c.expected.matches, c.expected.refusal, c.expected.held, c.expected.saved_at_ms, c.expected.now))
        << c.request.url << " " << c.request.method << " " << c.request.origin_header.value_or("(no origin)") << " "
        << c.request.content_type.value_or("(no type)");
  }
}

// The limit is inclusive: exactly 5 MiB (5,242,880 bytes) may be read, and one byte more is
// refused with the wording the restore refusal test also passes as a reason.
TEST(PlanFileSize, FilesOverFiveMebibytesAreRefused) {
  EXPECT_FALSE(plan_file_size_refusal(0));
  EXPECT_FALSE(plan_file_size_refusal(5 * 1024 * 1024));
  EXPECT_EQ(plan_file_size_refusal(5 * 1024 * 1024 + 1), "it is larger than 5 MiB");
}

// add_calendar comes last and has a default, so rows that do not use it can leave it out.
TEST(CommandLine, ReadsTheOptionsRefusesUnknownOnesAndIgnoresTheRest) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool help;
    std::optional<std::string> export_file;
    std::optional<std::string> restore_file;
    std::optional<std::string> problem;
    std::optional<std::string> add_calendar{};
  };
  // The toolkit's options, including "--display" with a separate ":1", are skipped without a
  // problem. A value is taken as given even when it looks like an option, as in "--export
  // --restore". Only the first unknown option is reported. The equals form is accepted, but an
  // empty value is a problem. After "--", and for a lone "-", nothing is read as an option.
  const Case cases[] = {
      {"nothing", {}, false, {}, {}, {}},
      {"the toolkit's options and other arguments", {"--display=:0", "--display", ":1", "--gapplication-service", "--name=x", "extra"},
       false, {}, {}, {}},
      {"an unknown short option", {"extra", "-x"}, false, {}, {}, "unknown option '-x' (see --help)"},
      {"a misspelt option", {"--exprot", "f.json"}, false, {}, {}, "unknown option '--exprot' (see --help)"},
      {"a misspelt option with its value", {"--add-calender=x"}, false, {}, {}, "unknown option '--add-calender=x' (see --help)"},
      {"the first of two mistakes", {"--exprot", "--add-calender"}, false, {}, {}, "unknown option '--exprot' (see --help)"},
      {"help", {"--help"}, true, {}, {}, {}},
      {"short help", {"-h"}, true, {}, {}, {}},
      {"export with a separate file", {"--export", "plan.json"}, false, "plan.json", {}, {}},
      {"export with an equals sign", {"--export=/tmp/a b.json"}, false, "/tmp/a b.json", {}, {}},
      {"restore", {"--restore", "2026-12-14.json"}, false, {}, "2026-12-14.json", {}},
      {"a file named like an option", {"--export", "--restore"}, false, "--restore", {}, {}},
      {"among other arguments", {"--class=x", "--restore=x.json", "more"}, false, {}, "x.json", {}},
      {"export without its file", {"--export"}, false, {}, {}, "--export needs a file name (see --help)"},
      {"restore with an empty file", {"--restore="}, false, {}, {}, "--restore needs a file name (see --help)"},
      {"an empty next argument", {"--restore", ""}, false, {}, {}, "--restore needs a file name (see --help)"},
      {"after -- nothing is an option", {"--", "--export", "x", "-v"}, false, {}, {}, {}},
      {"a longer option is not ours", {"--exported", "x"}, false, {}, {}, "unknown option '--exported' (see --help)"},
      {"a lone dash is no option", {"-"}, false, {}, {}, {}},
      {"a calendar file", {"--add-calendar", "work.ics"}, false, {}, {}, {}, "work.ics"},
      {"a subscription with an equals sign", {"--add-calendar=webcal://example.org/a?b=c"}, false, {}, {}, {},
       "webcal://example.org/a?b=c"},
      {"a calendar beside an export", {"--add-calendar", "a.ics", "--export", "p.json"}, false, "p.json", {}, {}, "a.ics"},
      {"a calendar without its value", {"--add-calendar"}, false, {}, {}, "--add-calendar needs a file or an address (see --help)"},
      {"a calendar with an empty value", {"--add-calendar="}, false, {}, {}, "--add-calendar needs a file or an address (see --help)"},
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
    // Several of these appear as input in some cases; none may be forwarded, whether it is a
    // toolkit option, a stray argument, an unknown option or the end-of-options marker.
    for (const char* arg : {"--display=:0", "extra", "-x", "-v", "more", "--exported", "--"}) {
      EXPECT_EQ(std::count(forwarded.begin(), forwarded.end(), arg), 0) << c.what << ": " << arg;
    }
  }
}

TEST(CommandLine, VersionIsAnOptionOfItsOwn) {
  EXPECT_TRUE(parse_command_line({"--version"}).version);
  EXPECT_FALSE(parse_command_line({"--help"}).version);
  EXPECT_EQ(parse_command_line({"--version"}).problem, std::nullopt);
}

TEST(CommandLine, OnlyTheAppsOwnOptionsAreForwarded) {
  EXPECT_EQ(forwarded_arguments(parse_command_line({"--gapplication-service", "--display=:0", "dayloft://localhost/x"})),
            std::vector<std::string>{});
  // The forwarded order is fixed, export before restore, whatever order they came in. The equals
  // form is split into option and value, and a value with a space stays a single argument.
  EXPECT_EQ(forwarded_arguments(parse_command_line({"--name=Other", "--restore=a b.json", "x", "--export", "p.json"})),
            (std::vector<std::string>{"--export", "p.json", "--restore", "a b.json"}));
}

// Only substrings are checked, so the wording around them is free, but the usage line must use the
// program name passed in.
TEST(CommandLine, HelpNamesEveryOption) {
  const std::string help = command_line_help("dayloft");
  EXPECT_NE(help.find("Usage:\n  dayloft [OPTION...]"), std::string::npos);
  EXPECT_NE(help.find("--export FILE"), std::string::npos);
  EXPECT_NE(help.find("--restore FILE"), std::string::npos);
  EXPECT_NE(help.find("--add-calendar FILE-OR-ADDRESS"), std::string::npos);
  EXPECT_NE(help.find("--version"), std::string::npos);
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

// Both scripts dispatch kRestoreEvent with the name and either the text or the refusal in detail.
// Every string goes through json_string, which is why the quotes in the file name and in the JSON
// text arrive escaped.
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
