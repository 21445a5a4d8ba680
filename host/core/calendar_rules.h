#pragma once
// Recurrence rules and zone definitions through libical, each piece of work
// counted against a budget: the instances of a rule between two wall times
// (reached by a jump from DTSTART, not by every step in between), a counted
// rule's last instance, and a zone built from its VTIMEZONE.
#include <libical/ical.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/calendar_zone.h"

namespace dayloft::calendar {

// What a reading or a day may still spend: steps (rule steps, the steps
// libical takes inside one call, estimated before it is made, and instances)
// and time. Once spent, it stays spent, with the reason of the first charge
// that went over.
class Meter {
 public:
  explicit Meter(const Budget& budget)
      : deadline_(std::chrono::steady_clock::now() + budget.time), steps_left_(budget.steps) {}
  // Takes `steps` for `reason` (a sentence for the user); false when the
  // budget is spent.
  bool charge(std::uint64_t steps, const char* reason);
  bool spent() const { return !reason_.empty(); }
  const std::string& reason() const { return reason_; }
  std::uint64_t steps_left() const { return steps_left_; }

 private:
  std::chrono::steady_clock::time_point deadline_;
  std::uint64_t steps_left_;
  std::string reason_;
};

inline constexpr const char* kRuleTooCostly = "A rule repeats too often to expand";
inline constexpr const char* kZoneTooCostly = "A time zone has too many changes to read";
inline constexpr const char* kTooManyEvents = "The calendar has too many events to read";

// A recurrence rule as libical reads it; nothing when it cannot be used
// (unreadable, or of a calendar scale other than the Gregorian).
std::optional<icalrecurrencetype> parse_rule(const std::string& text);
std::string rule_text(icalrecurrencetype rule);

icaltimetype ical_wall(const Wall& w, bool is_date);
Wall wall_of(const icaltimetype& t);

// The wall times of `rule`'s instances (from `dtstart`, whose value type
// it takes) between `from` and `to` inclusive, added to `out`; false when
// the meter ran out. The rule's UNTIL is a wall time and it has no COUNT.
bool rule_walls(icalrecurrencetype rule, const Wall& dtstart, bool is_date, const Wall& from, const Wall& to,
                Meter& meter, std::vector<Wall>& out, const char* reason = kRuleTooCostly);

// The last instance of a rule with a COUNT, walked from `dtstart`; nothing
// when it has none or the meter ran out (`meter` then says so).
std::optional<Wall> last_counted(icalrecurrencetype rule, const Wall& dtstart, bool is_date, Meter& meter,
                                 const char* reason = kRuleTooCostly);

// The zone a VTIMEZONE describes, with its changes up to the end of
// `last_year`; nothing when the meter ran out.
std::optional<Zone> zone_from_vtimezone(icalcomponent* vtimezone, int last_year, Meter& meter);

}  // namespace dayloft::calendar
