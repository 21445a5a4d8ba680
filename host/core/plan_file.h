#pragma once
// What the host reads of a plan file's text. The page writes the plan and is
// the one that understands it; the host only looks inside for two things: a
// day file with nothing in it (which an empty plan may replace) and the time
// blocks it exports as a calendar. The shell parses the text; these are the
// rules for what the parsed plan means.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "core/backups.h"
#include "core/calendar_sources.h"

namespace dayloft {

// The plan's lists, by the keys a plan file stores them under.
inline constexpr std::array<std::string_view, 3> kPlanLists = {"brainDumpTasks", "goalTasks", "scheduledTasks"};
inline constexpr std::size_t kScheduledList = 2;

struct PlanContents {
  // The length of each list of kPlanLists, in that order; nothing for a list
  // that is missing or is not an array.
  std::array<std::optional<std::size_t>, kPlanLists.size()> list_lengths;
  // The scheduled items that are time blocks (an instance id, a start and an
  // end), in the plan's order.
  std::vector<calendars::Block> blocks;
};

// What a day file holds, as far as an empty plan may replace it, given its
// text as read (nothing: not a JSON object). Only a plan whose every list is
// there and empty is empty; anything else counts as holding something.
ExistingBackup existing_backup(const std::optional<PlanContents>& plan);

// The time blocks of the schedule, or nothing when the plan cannot be read
// or has no list of scheduled items.
std::optional<std::vector<calendars::Block>> schedule_blocks(const std::optional<PlanContents>& plan);

}  // namespace dayloft
