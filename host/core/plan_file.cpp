#include "core/plan_file.h"

#include <algorithm>

namespace dayloft {

ExistingBackup existing_backup(const std::optional<PlanContents>& plan) {
  if (!plan) return ExistingBackup::kNotEmpty;
  const bool empty = std::all_of(plan->list_lengths.begin(), plan->list_lengths.end(),
                                 [](const std::optional<std::size_t>& length) { return length == 0u; });
  return empty ? ExistingBackup::kEmpty : ExistingBackup::kNotEmpty;
}

std::optional<std::vector<calendars::Block>> schedule_blocks(const std::optional<PlanContents>& plan) {
  if (!plan || !plan->list_lengths[kScheduledList]) return std::nullopt;
  return plan->blocks;
}

}  // namespace dayloft
