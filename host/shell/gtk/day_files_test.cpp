// The day files in a backups folder of the test's own: which file a plan goes
// to, what stays, and what the tidying after a write removes.
#include "shell/gtk/day_files.h"

#include <glib.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/plan_file.h"
#include "core/temp_folder_testing.h"

namespace dayloft::gtk_shell {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kNow = 1'797'242'400'000;  // Mon Dec 14 2026, 10:00 at UTC+0
constexpr LocalDay kToday{2026, 12, 14};
constexpr ListsHeld kAll = {true, true, true}, kNone = {false, false, false}, kNoGoals = {true, false, true};

// A plan file's text holding something in the lists `held` says, saved at `saved_at`.
std::string plan(ListsHeld held, std::int64_t saved_at, const std::string& word = "kept") {
  std::string text = R"({"format":"dayloft-plan","version":1,"savedAt":)" + std::to_string(saved_at) + R"(,"day":"x")";
  for (std::size_t i = 0; i < kPlanLists.size(); ++i) {
    const std::string item = i == kScheduledList
        ? R"({"startTimeMs":1,"endTimeMs":2,"instanceId":"b","task":{"id":"t","content":")" + word + R"("}})"
        : R"({"id":"t)" + std::to_string(i) + R"(","content":")" + word + R"("})";
    text += ",\"" + std::string(kPlanLists[i]) + "\":[" + (held[i] ? item : "") + "]";
  }
  return text + "}";
}

class DayFiles : public TempFolderTest {
 protected:
  std::map<std::string, std::string> folder() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(root_)) {
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      files[entry.path().filename().string()] = text.str();
    }
    return files;
  }
  void put(const std::map<std::string, std::string>& files) {
    for (const auto& [name, text] : files) std::ofstream(path(name)) << text;
  }
  DayFileOutcome write(ListsHeld held, std::int64_t saved_at = kNow, LocalDay day = kToday, std::int64_t now = kNow) {
    return write_day_file(root_, DayBackup{day, plan(held, saved_at, "new"), held, saved_at}, last_, now);
  }

  std::optional<WrittenDayFile> last_;
};

TEST_F(DayFiles, WhereThePlanGoesAndWhatStays) {
  using Kind = DayFileOutcome::Kind;
  const std::string file = "2026-12-14.json", second = "2026-12-14.2.json", third = "2026-12-14.3.json";
  struct Case {
    const char* what;
    std::map<std::string, std::string> before;
    ListsHeld held;
    Kind kind;
    std::string written;  // the file that holds the new plan afterwards, if any
  };
  const Case cases[] = {
      {"the day's first plan", {}, kAll, Kind::kWritten, file},
      {"a plan over the day's earlier one", {{file, plan(kNoGoals, kNow - 1000)}}, kAll, Kind::kWritten, file},
      {"an empty plan over one with something", {{file, plan(kNoGoals, kNow - 1000)}}, kNone, Kind::kKept, ""},
      // The loader set the goals aside: the file that has them stays.
      {"a plan without the goals the file has", {{file, plan(kAll, kNow - 1000)}}, kNoGoals, Kind::kWritten, second},
      // The clock was set back five days: the file was saved after now.
      {"a file saved later than now", {{file, plan(kNoGoals, kNow + 5 * 86'400'000LL)}}, kAll, Kind::kWritten, second},
      // The newest version is the one a plan replaces or goes beside.
      {"the day's newest version is replaced",
       {{file, plan(kAll, kNow + 5 * 86'400'000LL)}, {second, plan(kAll, kNow - 1000)}}, kAll, Kind::kWritten, second},
      {"a newest version saved later", {{file, plan(kAll, kNow - 1000)}, {second, plan(kAll, kNow + 1)}}, kAll,
       Kind::kWritten, third},
      // A mark some editors put first does not make the file unreadable.
      {"an empty plan over an empty file with a byte-order mark", {{file, "\xEF\xBB\xBF" + plan(kNone, kNow - 1000)}},
       kNone, Kind::kWritten, file},
      {"an empty plan over a file that is not a plan", {{file, "{\"format\":"}}, kNone, Kind::kKept, ""},
      {"a whole plan over a file that is not a plan", {{file, "{\"format\":"}}, kAll, Kind::kWritten, file},
      {"a plan without goals over a file that is not a plan", {{file, "{\"format\":"}}, kNoGoals, Kind::kWritten, second},
  };
  for (const Case& c : cases) {
    fs::remove_all(root_);
    fs::create_directory(root_);
    put(c.before);
    last_.reset();
    const DayFileOutcome outcome = write(c.held);
    EXPECT_EQ(outcome.kind, c.kind) << c.what << ": " << outcome.problem;
    std::map<std::string, std::string> expected = c.before;
    if (!c.written.empty()) {
      EXPECT_EQ(outcome.path, path(c.written)) << c.what;
      expected[c.written] = plan(c.held, kNow, "new");
    }
    // Every other file is as it was.
    EXPECT_EQ(folder(), expected) << c.what;
  }
}

TEST_F(DayFiles, TheDaysLaterWritesGoToTheVersionBesideTheFile) {
  put({{"2026-12-14.json", plan(kAll, kNow + 5 * 86'400'000LL)}});
  ASSERT_EQ(write(kAll, kNow).path, path("2026-12-14.2.json"));
  ASSERT_EQ(write(kAll, kNow + 60'000, kToday, kNow + 60'000).path, path("2026-12-14.2.json"));
  // Nothing is read from what the writer knows; a file changed behind its
  // back is read again: here saved later than the next write's now.
  ASSERT_TRUE(last_);
  std::ofstream(path("2026-12-14.2.json")) << plan(kAll, kNow + 86'400'000);
  EXPECT_EQ(write(kAll, kNow + 120'000, kToday, kNow + 120'000).path, path("2026-12-14.3.json"));
  // The next day starts with a day file again.
  EXPECT_EQ(write(kNoGoals, kNow + 86'400'000, {2026, 12, 15}, kNow + 86'400'000).path, path("2026-12-15.json"));
  EXPECT_EQ(folder().size(), 4u);
}

TEST_F(DayFiles, EachWriteDecidesOnWhatTheWriterWroteLast) {
  // A write that empties the goals, then one that restores them, then an
  // empty plan: each decided on what the writer wrote last.
  EXPECT_EQ(write(kAll).path, path("2026-12-14.json"));
  EXPECT_EQ(write(kNoGoals, kNow + 1, kToday, kNow + 1).path, path("2026-12-14.2.json"));
  EXPECT_EQ(write(kAll, kNow + 2, kToday, kNow + 2).path, path("2026-12-14.2.json"));
  EXPECT_EQ(write(kNone, kNow + 3, kToday, kNow + 3).kind, DayFileOutcome::Kind::kKept);
  // The clock goes back a minute while the app runs.
  EXPECT_EQ(write(kAll, kNow - 60'000, kToday, kNow - 60'000).path, path("2026-12-14.3.json"));
}

TEST_F(DayFiles, ADayOfTooManyVersionsIsNotWrittenAndSaysWhy) {
  put({{"2026-12-14.99.json", plan(kAll, kNow + 1)}});
  const DayFileOutcome outcome = write(kAll);
  EXPECT_EQ(outcome.kind, DayFileOutcome::Kind::kFailed);
  EXPECT_EQ(outcome.path, path("2026-12-14.99.json"));
  EXPECT_EQ(outcome.problem, "the day has 99 versions already");
  EXPECT_EQ(folder().size(), 1u);
}

TEST_F(DayFiles, TidyingRemovesOnlyWhatTheAppWrote) {
  // 35 days up to yesterday, each of which the tidying could take.
  std::map<std::string, std::string> days;
  for (int i = 0; i < 35; ++i) {
    const LocalDay day = i < 30 ? LocalDay{2026, 11, i + 1} : LocalDay{2026, 12, i - 29};
    days[backup_file_name(day)] = plan(kAll, kNow - (35 - i) * 86'400'000LL);
  }
  days["2026-11-01.2.json"] = plan(kAll, 1);
  const std::map<std::string, std::string> others = {
      {"2026-11-01.json.backup", "mine"}, {"2026-11-01.json.manual", "mine"}, {"2026-11-01.json.before", "mine"},
      {"2026-11-01.json.Ab12Cd", "an earlier version's leftover"}, {"notes.txt", "mine"},
      // Days after today: a clock that once ran ahead.
      {"2027-01-05.json", plan(kAll, kNow + 30 * 86'400'000LL)}, {"2027-01-06.json", plan(kAll, kNow + 31 * 86'400'000LL)},
  };
  put(days);
  put(others);
  put({{".dayloft-Ab12Cd.tmp", "{\"format\":"}});
  ASSERT_EQ(write(kAll).kind, DayFileOutcome::Kind::kWritten);

  std::map<std::string, std::string> expected = others;
  // Today and the 29 days before it stay; 2026-11-01 to 2026-11-06 go.
  for (const auto& [name, text] : days) {
    if (name >= "2026-11-07") expected[name] = text;
  }
  expected["2026-12-14.json"] = plan(kAll, kNow, "new");
  EXPECT_EQ(folder(), expected);
}

TEST_F(DayFiles, FilesDatedAfterTodayNeverPushOutTheDaysBeforeIt) {
  // Ten real days, and thirty from a clock that ran ahead.
  std::map<std::string, std::string> files;
  for (int i = 1; i <= 10; ++i) files[backup_file_name({2026, 12, i})] = plan(kAll, kNow - (15 - i) * 86'400'000LL);
  for (int i = 1; i <= 30; ++i) files[backup_file_name({2027, 1, i})] = plan(kAll, kNow + i * 86'400'000LL);
  put(files);
  ASSERT_EQ(write(kAll).kind, DayFileOutcome::Kind::kWritten);
  files["2026-12-14.json"] = plan(kAll, kNow, "new");
  EXPECT_EQ(folder(), files);
}

}  // namespace
}  // namespace dayloft::gtk_shell
