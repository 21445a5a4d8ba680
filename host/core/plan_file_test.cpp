/*
 * Tests read_day_file and schedule_blocks through tables of cases, each run against the same call
 * and labelled with its description so that a failing row names itself. The day-file cases pin
 * down which texts count as holding something in each of the three lists, and when a save time is
 * known. The schedule cases check that only a plan with a scheduled list yields blocks, and that
 * those blocks keep the plan's order and every field.
 */
#include "core/plan_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace dayloft {
namespace {

// What a day file holds, read from its text: every list there and empty
// makes an empty file; anything that is not a JSON object holds something.
TEST(DayFileText, OnlyAListThereAndEmptyIsEmpty) {
  // The two ends of ListsHeld, in the order brain dump, goals, scheduled. All is what any text
  // that fails as a JSON object must give. None is a file whose three lists are present and empty.
  constexpr ListsHeld all = {true, true, true}, none = {false, false, false};
  // Spliced into many cases below so that an otherwise valid object isolates one flaw: an error
  // anywhere in the text, even far from the lists, must turn the answer into all.
  const std::string lists = R"("brainDumpTasks":[],"goalTasks":[],"scheduledTasks":[])";
  struct Case {
    const char* what;
    std::string text;
    ListsHeld held;
  };
  // A list that is missing or not an array counts as holding something, just as a list with an
  // item does. Names are compared after unescaping, the last of a duplicated name wins, and only
  // top-level members are read.
  const Case cases[] = {
      {"every list empty", "{" + lists + "}", none},
      {"a task in the brain dump", R"({"brainDumpTasks":[{"id":"a","content":"[]"}],"goalTasks":[],"scheduledTasks":[]})",
       {true, false, false}},
      {"a goal", R"({"brainDumpTasks":[],"goalTasks":[{}],"scheduledTasks":[]})", {false, true, false}},
      {"a block", R"({"brainDumpTasks":[],"goalTasks":[],"scheduledTasks":[null]})", {false, false, true}},
      {"the goals missing", R"({"brainDumpTasks":[],"scheduledTasks":[]})", {false, true, false}},
      {"the goals not a list", R"({"brainDumpTasks":[],"goalTasks":{},"scheduledTasks":[]})", {false, true, false}},
      {"the goals a string", R"({"brainDumpTasks":[],"goalTasks":"[]","scheduledTasks":[]})", {false, true, false}},
      {"no list at all", "{}", all},
      {"white space everywhere", " \r\n\t{ \"brainDumpTasks\" : [ ] ,\n\"goalTasks\":[\n],\"scheduledTasks\":[ 1 ] }\n ",
       {false, false, true}},
      {"a name written with escapes", R"({"brainDumpTasks":[],"goal\u0054asks":[],"scheduledTasks":[]})", none},
      {"the last of a name given twice", R"({"brainDumpTasks":[],"goalTasks":[1],"scheduledTasks":[],"goalTasks":[]})", none},
      {"a list of the same name deeper down", R"({"x":{"goalTasks":[1]},)" + lists + "}", none},
      {"a byte-order mark first", "\xEF\xBB\xBF{" + lists + "}", none},
      // Not JSON objects, or not JSON at all.
      {"an empty file", "", all},
      {"an array", "[]", all},
      {"cut off", "{" + lists, all},
      {"cut off inside a string", R"({"brainDumpTasks":[],"goalTasks":[],"scheduledTasks":[],"x":"ab)", all},
      {"text after the object", "{" + lists + "}x", all},
      {"two objects", "{" + lists + "}{}", all},
      {"a trailing comma", "{" + lists + ",}", all},
      {"a comma in a list", R"({"brainDumpTasks":[],"goalTasks":[1,],"scheduledTasks":[]})", all},
      {"a name without quotes", "{brainDumpTasks:[]}", all},
      {"single quotes", "{'brainDumpTasks':[]}", all},
      {"a raw line break in a string", "{\"a\":\"x\ny\"," + lists + "}", all},
      {"a bad escape", R"({"a":"\x",)" + lists + "}", all},
      {"a short unicode escape", R"({"a":"\u12",)" + lists + "}", all},
      {"a number with a leading zero", R"({"a":01,)" + lists + "}", all},
      {"a bare minus", R"({"a":-,)" + lists + "}", all},
      {"a misspelt literal", R"({"a":nul,)" + lists + "}", all},
      {"a byte-order mark inside", " \xEF\xBB\xBF{" + lists + "}", all},
      {"nested past any plan's depth", "{\"a\":" + std::string(300, '[') + std::string(300, ']') + "," + lists + "}", all},
      {"every kind of value", R"({"n":[-0.5e-3,12E+2,0,true,false,null,"\"\\\/\b\f\n\r\t\u00e9"],)" + lists + "}", none},
  };
  // The description goes into the failure message because every case fails on this same line.
  for (const Case& c : cases) EXPECT_EQ(read_day_file(c.text).held, c.held) << c.what;
}

// A save time survives only as a whole number of milliseconds. 1.7972424e12 counts because its
// value is whole. A fraction, an overflowing exponent, 9007199254740993 (2^53 + 1, which a double
// cannot hold exactly), a string, null or an array leave it unknown.
TEST(DayFileText, TheSaveTimeIsAWholeNumberOfMillisecondsOrUnknown) {
  struct Case {
    const char* saved;  // the member's value as written
    std::optional<std::int64_t> ms;
  };
  const Case cases[] = {
      {"1797242400000", 1797242400000},
      {"0", 0},
      {"-86400000", -86400000},
      {"1.7972424e12", 1797242400000},
      {"1797242400000.5", std::nullopt},
      {"1e400", std::nullopt},
      {"9007199254740993", std::nullopt},
      {"\"1797242400000\"", std::nullopt},
      {"null", std::nullopt},
      {"[1797242400000]", std::nullopt},
  };
  for (const Case& c : cases) {
    // Each value is wrapped in an otherwise valid plan object so that only the savedAt member
    // decides the result.
    const std::string text = std::string(R"({"format":"dayloft-plan","savedAt":)") + c.saved + "}";
    EXPECT_EQ(read_day_file(text).saved_at_ms, c.ms) << c.saved;
  }
  // The last of two, as JSON.parse reads it.
  EXPECT_EQ(read_day_file(R"({"savedAt":5,"savedAt":"x"})").saved_at_ms, std::nullopt);
  // As with the lists, a duplicated savedAt takes its last value: a number followed by a string is
  // unknown, the reverse gives 5.
  EXPECT_EQ(read_day_file(R"({"savedAt":"x","savedAt":5})").saved_at_ms, 5);
  EXPECT_EQ(read_day_file(R"({"savedAt":5)").saved_at_ms, std::nullopt);  // not JSON
  // Only a top-level savedAt counts; one inside a nested object is ignored.
  EXPECT_EQ(read_day_file(R"({"x":{"savedAt":5}})").saved_at_ms, std::nullopt);
}

// Whether a schedule exists follows the scheduled list's length at kScheduledList, not the count
// of blocks. A list of length 1 holding no blocks gives an empty schedule; a missing list gives
// nothing.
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
    // ASSERT ends the test when presence differs, before *c.count or *found could be dereferenced
    // on an empty optional.
    ASSERT_EQ(found.has_value(), c.count.has_value()) << c.what;
    if (!found) continue;
    ASSERT_EQ(found->size(), *c.count) << c.what;
    // Comparing against blocks by position works only because the single case that has elements
    // passes blocks itself.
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
