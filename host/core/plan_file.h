#pragma once
// What the host reads of a plan file's text. The page writes the plan and is
// the one that understands it; the host only looks inside for two things:
// what a day file already holds (which decides whether a new plan may
// replace it) and the time blocks it exports as a calendar. The shell parses
// the text; these are the rules for what the parsed plan means.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/backups.h"
#include "core/calendar_sources.h"

namespace dayloft {

inline constexpr std::size_t kScheduledList = 2;

struct PlanContents {
  // The length of each list of kPlanLists, in that order; nothing for a list
  // that is missing or is not an array.
  std::array<std::optional<std::size_t>, kPlanLists.size()> list_lengths;
  // The scheduled items that are time blocks (an instance id, a start and an
  // end), in the plan's order.
  std::vector<calendars::Block> blocks;
  // The plan's "savedAt", when it is a number.
  std::optional<double> saved_at_ms;
};

// What a day file holds, as far as a new plan may replace it, given its text
// as read (nothing: not a JSON object). Only a list that is there and empty
// counts as empty; a save time that is not a whole number of milliseconds
// within the clock's range counts as unknown.
DayFileContents day_file_contents(const std::optional<PlanContents>& plan);

// The time blocks of the schedule, or nothing when the plan cannot be read
// or has no list of scheduled items.
std::optional<std::vector<calendars::Block>> schedule_blocks(const std::optional<PlanContents>& plan);

// A UTF-8 byte-order mark that some editors put at the start of a file: a
// plan file is read without it.
std::string_view without_byte_order_mark(std::string_view text);

}  // namespace dayloft
