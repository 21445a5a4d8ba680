#include "core/script_engine.h"
#include "core/temp_folder_testing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace dayloft {
namespace {

const std::vector<EngineSetting> kInterpreterOnly = {{"JSC_useJIT", "0"}};

TEST(ScriptEngineSettings, ThePlanSizeDecidesWhetherTheCompilersRun) {
  struct Case {
    std::optional<std::uint64_t> plan_bytes;
    bool interpreted;
  };
  const Case cases[] = {
      {std::nullopt, true},                          // a first start: no backup yet
      {0, true},                                     // an empty backup file
      {140, true},                                   // an empty plan's text
      {kCompiledScriptPlanBytes - 1, true},          // just below the limit
      {kCompiledScriptPlanBytes, false},             // from the limit on
      {5 * 1024 * 1024, false},                      // the largest plan file read
  };
  for (const Case& c : cases) {
    EXPECT_EQ(script_engine_settings(c.plan_bytes), c.interpreted ? kInterpreterOnly : std::vector<EngineSetting>{})
        << (c.plan_bytes ? std::to_string(*c.plan_bytes) : "no backup");
  }
}

class NewestBackup : public TempFolderTest {
 protected:
  void write(const std::string& name, std::size_t bytes) const {
    std::ofstream(path(name), std::ios::binary) << std::string(bytes, 'x');
  }
};

TEST_F(NewestBackup, IsTheLatestDayFileWhateverElseTheFolderHolds) {
  write("2026-12-14.json", 300);
  write("2026-12-16.json", 120);
  write("2026-12-15.json", 900);
  write("2026-12-17.json.a1b2c3", 5000);  // an unfinished write
  write("notes.json", 7000);
  write("2026-13-01.json", 8000);  // no such day
  EXPECT_EQ(newest_backup_size(root_), 120u);
}

TEST_F(NewestBackup, IsNothingWithoutADayFile) {
  EXPECT_EQ(newest_backup_size(root_ + "/missing"), std::nullopt);
  EXPECT_EQ(newest_backup_size(root_), std::nullopt);
  write("2026-12-17.json.a1b2c3", 5000);
  ASSERT_EQ(mkdir((root_ + "/2026-12-18.json").c_str(), 0700), 0);  // a folder by a day file's name
  EXPECT_EQ(newest_backup_size(root_), std::nullopt);
}

}  // namespace
}  // namespace dayloft
