#include "core/plan_file.h"

#include <cmath>

namespace dayloft {

DayFileContents day_file_contents(const std::optional<PlanContents>& plan) {
  DayFileContents contents;
  if (!plan) return contents;
  for (std::size_t i = 0; i < kPlanLists.size(); ++i) contents.held[i] = plan->list_lengths[i] != 0u;
  // Beyond ±2^53 a double no longer holds every millisecond; no clock reads that.
  constexpr double kLimit = 9007199254740992.0;
  if (const std::optional<double> saved = plan->saved_at_ms;
      saved && std::isfinite(*saved) && std::trunc(*saved) == *saved && std::abs(*saved) < kLimit) {
    contents.saved_at_ms = static_cast<std::int64_t>(*saved);
  }
  return contents;
}

std::optional<std::vector<calendars::Block>> schedule_blocks(const std::optional<PlanContents>& plan) {
  if (!plan || !plan->list_lengths[kScheduledList]) return std::nullopt;
  return plan->blocks;
}

std::string_view without_byte_order_mark(std::string_view text) {
  return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
}

}  // namespace dayloft
