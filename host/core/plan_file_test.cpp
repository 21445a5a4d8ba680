#include "core/plan_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace dayloft {
namespace {

using Lengths = std::array<std::optional<std::size_t>, kPlanLists.size()>;

TEST(PlanFile, OnlyAListThereAndEmptyIsEmpty) {
  struct Case {
    const char* what;
    std::optional<Lengths> lengths;  // nothing: the text is not a JSON object
    ListsHeld held;
  };
  const Case cases[] = {
      {"every list empty", Lengths{0, 0, 0}, {false, false, false}},
      {"not a plan", std::nullopt, {true, true, true}},
      {"a task in the brain dump", Lengths{1, 0, 0}, {true, false, false}},
      {"a goal", Lengths{0, 1, 0}, {false, true, false}},
      {"blocks", Lengths{0, 0, 7}, {false, false, true}},
      {"the goals missing", Lengths{0, std::nullopt, 0}, {false, true, false}},
      {"no list at all", Lengths{}, {true, true, true}},
  };
  for (const Case& c : cases) {
    std::optional<PlanContents> plan;
    if (c.lengths) plan = PlanContents{*c.lengths, {}, 1.0};
    EXPECT_EQ(day_file_contents(plan).held, c.held) << c.what;
  }
}

TEST(PlanFile, TheSaveTimeIsAWholeNumberOfMillisecondsOrUnknown) {
  struct Case {
    std::optional<double> saved;
    std::optional<std::int64_t> ms;
  };
  const Case cases[] = {
      {1797242400000.0, 1797242400000},
      {0.0, 0},
      {-86400000.0, -86400000},
      {std::nullopt, std::nullopt},
      {1797242400000.5, std::nullopt},
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt},
      {1e300, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(day_file_contents(PlanContents{Lengths{0, 0, 0}, {}, c.saved}).saved_at_ms, c.ms)
        << c.saved.value_or(-1);
  }
  EXPECT_EQ(day_file_contents(std::nullopt).saved_at_ms, std::nullopt);
}

TEST(PlanFile, AByteOrderMarkIsSkipped) {
  EXPECT_EQ(without_byte_order_mark("\xEF\xBB\xBF{\"a\":1}"), "{\"a\":1}");
  EXPECT_EQ(without_byte_order_mark("{\"a\":1}"), "{\"a\":1}");
  // Only at the start, and only the whole mark.
  EXPECT_EQ(without_byte_order_mark(" \xEF\xBB\xBF{}"), " \xEF\xBB\xBF{}");
  EXPECT_EQ(without_byte_order_mark("\xEF\xBB{}"), "\xEF\xBB{}");
  EXPECT_EQ(without_byte_order_mark(""), "");
}

TEST(PlanFile, TheScheduleIsTheBlocksOfAPlanWithAScheduledList) {
  const std::vector<calendars::Block> blocks = {{"b1", "Write", 1000, 2000}, {"b2", "", 3000, 4000}};
  struct Case {
    const char* what;
    std::optional<PlanContents> plan;
    std::optional<std::size_t> count;  // nothing: no schedule to export
  };
  const Case cases[] = {
      {"blocks", PlanContents{{0, 0, 2}, blocks, std::nullopt}, 2},
      // Items that are not blocks are counted in the list but not exported.
      {"an empty schedule", PlanContents{{3, 1, 1}, {}, std::nullopt}, 0},
      {"no scheduled list", PlanContents{{0, 0, std::nullopt}, {}, std::nullopt}, std::nullopt},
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
