#pragma once
// Wall times and time zones for the iCalendar reader: the civil calendar's
// arithmetic, and a zone as the list of its offset changes, read from a
// VTIMEZONE (the calendar's own, or the one libical builds from the
// system's zone data). Placing a wall time follows the calendar format's
// rules rather than libical's: a time that occurs twice on the night the
// clocks go back is its first occurrence, and a time that does not occur on
// the night they go forward is read with the offset from before the gap.
// Once built, a zone is plain data: it calls nothing and may be dropped on
// any thread.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "core/civil_time.h"

namespace dayloft::calendar {

inline Wall add_seconds(const Wall& w, std::int64_t seconds) { return wall_from_seconds(wall_seconds(w) + seconds); }
inline Wall date_only(Wall w) {
  w.hour = w.minute = w.second = 0;
  return w;
}

class Zone {
 public:
  // A zone that is always `offset` seconds east of UTC.
  explicit Zone(int offset = 0) : initial_(offset) {}
  // A zone from its changes: at each UTC second, the offset from then on;
  // before the first, `initial`.
  Zone(std::vector<std::pair<std::int64_t, int>> changes, int initial);

  // The offset east of UTC, in seconds, at a UTC instant (epoch seconds).
  int offset_at(std::int64_t utc) const;
  // The instant of a wall time: its first occurrence where the clocks went
  // back, and read with the earlier offset where they went forward.
  std::int64_t utc_of(const Wall& wall) const;
  Wall wall_at(std::int64_t utc) const { return wall_from_seconds(utc + offset_at(utc)); }

 private:
  std::vector<std::pair<std::int64_t, int>> changes_;  // ordered by instant
  int initial_;
};

// The IANA zone for a TZID written as a Windows zone name ("W. Europe
// Standard Time") or as the display name Outlook writes for one ("(UTC+01:00)
// Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna"); "" when unknown.
std::string_view iana_zone_for_windows_name(std::string_view windows_name);
std::string_view iana_zone_for_display_name(std::string_view display_name);

}  // namespace dayloft::calendar
