#include "core/plan_file.h"

#include <gtest/gtest.h>

#include <string>

namespace dayloft {
namespace {

using Lengths = std::array<std::optional<std::size_t>, kPlanLists.size()>;

TEST(PlanFile, OnlyAPlanWithEveryListThereAndEmptyIsEmpty) {
  struct Case {
    const char* what;
    std::optional<Lengths> lengths;  // nothing: the text is not a JSON object
    ExistingBackup existing;
  };
  const Case cases[] = {
      {"every list empty", Lengths{0, 0, 0}, ExistingBackup::kEmpty},
      {"not a plan", std::nullopt, ExistingBackup::kNotEmpty},
      {"a task in the brain dump", Lengths{1, 0, 0}, ExistingBackup::kNotEmpty},
      {"a goal", Lengths{0, 1, 0}, ExistingBackup::kNotEmpty},
      {"a block", Lengths{0, 0, 1}, ExistingBackup::kNotEmpty},
      {"the goals missing", Lengths{0, std::nullopt, 0}, ExistingBackup::kNotEmpty},
      {"no list at all", Lengths{}, ExistingBackup::kNotEmpty},
  };
  for (const Case& c : cases) {
    std::optional<PlanContents> plan;
    if (c.lengths) plan = PlanContents{*c.lengths, {}};
    EXPECT_EQ(existing_backup(plan), c.existing) << c.what;
  }
}

TEST(PlanFile, TheScheduleIsTheBlocksOfAPlanWithAScheduledList) {
  const std::vector<calendars::Block> blocks = {{"b1", "Write", 1000, 2000}, {"b2", "", 3000, 4000}};
  struct Case {
    const char* what;
    std::optional<PlanContents> plan;
    std::optional<std::size_t> count;  // nothing: no schedule to export
  };
  const Case cases[] = {
      {"blocks", PlanContents{{0, 0, 2}, blocks}, 2},
      // Items that are not blocks are counted in the list but not exported.
      {"an empty schedule", PlanContents{{3, 1, 1}, {}}, 0},
      {"no scheduled list", PlanContents{{0, 0, std::nullopt}, {}}, std::nullopt},
      {"not a plan", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<std::vector<calendars::Block>> found = schedule_blocks(c.plan);
    ASSERT_EQ(found.has_value(), c.count.has_value()) << c.what;
    if (!found) continue;
    ASSERT_EQ(found->size(), *c.count) << c.what;
    for (std::size_t i = 0; i < found->size(); ++i) {
      EXPECT_EQ((*found)[i].instance_id, blocks[i].instance_id) << c.what;
      EXPECT_EQ((*found)[i].title, blocks[i].title) << c.what;
      EXPECT_EQ((*found)[i].start_ms, blocks[i].start_ms) << c.what;
      EXPECT_EQ((*found)[i].end_ms, blocks[i].end_ms) << c.what;
    }
  }
}

}  // namespace
}  // namespace dayloft
