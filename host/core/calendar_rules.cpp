#include "core/calendar_rules.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <numeric>

#include <strings.h>

namespace dayloft::calendar {
namespace {

struct IteratorFree {
  void operator()(icalrecur_iterator* i) const { icalrecur_iterator_free(i); }
};
using OwnedIterator = std::unique_ptr<icalrecur_iterator, IteratorFree>;

bool sub_daily(icalrecurrencetype_frequency f) {
  return f == ICAL_SECONDLY_RECURRENCE || f == ICAL_MINUTELY_RECURRENCE || f == ICAL_HOURLY_RECURRENCE;
}

// How far libical moves at each of its own steps through a rule: one period
// of the rule's frequency times its interval. Between two instances it
// looks at every such step, which is what an estimate of its work counts.
std::int64_t step_seconds(const icalrecurrencetype& rule) {
  std::int64_t unit = 86400;
  switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE: unit = 1; break;
    case ICAL_MINUTELY_RECURRENCE: unit = 60; break;
    case ICAL_HOURLY_RECURRENCE: unit = 3600; break;
    case ICAL_WEEKLY_RECURRENCE: unit = 7 * 86400; break;
    case ICAL_MONTHLY_RECURRENCE: unit = 28 * 86400; break;
    case ICAL_YEARLY_RECURRENCE: unit = 365 * 86400; break;
    default: break;
  }
  return unit * std::max<std::int64_t>(1, rule.interval);
}

std::uint64_t steps_between(const Wall& from, const Wall& to, std::int64_t step) {
  const std::int64_t span = wall_seconds(to) - wall_seconds(from);
  return span <= 0 ? 1 : static_cast<std::uint64_t>(span / step) + 1;
}

// What one of libical's steps costs, in steps of about 5 microseconds
// (measured: a yearly step by BYDAY and BYMONTH takes some 35, a monthly
// one 16, a weekly or daily one 5, one of a rule every minute 5).
std::uint64_t step_weight(const icalrecurrencetype& rule) {
  switch (rule.freq) {
    case ICAL_YEARLY_RECURRENCE: return 6;
    case ICAL_MONTHLY_RECURRENCE: return 3;
    default: return 1;
  }
}

int entries(const short* list, int size) {
  int n = 0;
  while (n < size && list[n] != ICAL_RECURRENCE_ARRAY_MAX) n++;
  return n;
}

// With BYSETPOS, libical works out every candidate of a period before it
// picks positions among them: a yearly rule with lists of every hour,
// minute and second makes 31 million candidates a year, inside one call.
// Their number is charged for each period the rule steps through.
std::uint64_t period_candidates(const icalrecurrencetype& rule) {
  if (entries(rule.by_set_pos, ICAL_BY_SETPOS_SIZE) == 0) return 0;
  const auto at_least_one = [](int n) { return static_cast<std::uint64_t>(std::max(1, n)); };
  const std::uint64_t seconds = at_least_one(entries(rule.by_second, ICAL_BY_SECOND_SIZE));
  const std::uint64_t minutes = at_least_one(entries(rule.by_minute, ICAL_BY_MINUTE_SIZE));
  const std::uint64_t hours = at_least_one(entries(rule.by_hour, ICAL_BY_HOUR_SIZE));
  switch (rule.freq) {
    case ICAL_YEARLY_RECURRENCE: return 366 * hours * minutes * seconds;
    case ICAL_MONTHLY_RECURRENCE: return 31 * hours * minutes * seconds;
    case ICAL_WEEKLY_RECURRENCE: return 7 * hours * minutes * seconds;
    case ICAL_DAILY_RECURRENCE: return hours * minutes * seconds;
    case ICAL_HOURLY_RECURRENCE: return minutes * seconds;
    case ICAL_MINUTELY_RECURRENCE: return seconds;
    default: return 1;
  }
}

// The cost of libical's steps between two wall times, each step weighed.
std::uint64_t walk_cost(const icalrecurrencetype& rule, const Wall& from, const Wall& to) {
  const std::uint64_t steps = steps_between(from, to, step_seconds(rule));
  const std::uint64_t each = step_weight(rule) + period_candidates(rule);
  return steps > std::numeric_limits<std::uint64_t>::max() / each ? std::numeric_limits<std::uint64_t>::max() : steps * each;
}

constexpr Wall kLastWall{9999, 12, 31, 23, 59, 59};

}  // namespace

bool Meter::charge(std::uint64_t steps, const char* reason) {
  if (!reason_.empty()) return false;
  if (steps > steps_left_) {
    steps_left_ = 0;
    reason_ = reason;
    return false;
  }
  steps_left_ -= steps;
  if (std::chrono::steady_clock::now() > deadline_) {
    reason_ = "The calendar takes too long to read";
    return false;
  }
  return true;
}

std::optional<icalrecurrencetype> parse_rule(const std::string& text) {
  icalrecurrencetype rule = icalrecurrencetype_from_string(text.c_str());
  bool gregorian = true;
  if (rule.rscale) {
    gregorian = strcasecmp(rule.rscale, "GREGORIAN") == 0;
    icalmemory_free_buffer(rule.rscale);
    rule.rscale = nullptr;
  }
  if (rule.freq == ICAL_NO_RECURRENCE || !gregorian) return std::nullopt;
  return rule;
}

std::string rule_text(icalrecurrencetype rule) {
  rule.rscale = nullptr;  // never kept: parse_rule only gives Gregorian rules
  char* text = icalrecurrencetype_as_string_r(&rule);
  std::string out = text ? text : "";
  icalmemory_free_buffer(text);
  return out;
}

icaltimetype ical_wall(const Wall& w, bool is_date) {
  icaltimetype t = icaltime_null_time();
  t.year = w.year;
  t.month = w.month;
  t.day = w.day;
  if (is_date) {
    t.is_date = 1;
  } else {
    t.hour = w.hour;
    t.minute = w.minute;
    t.second = w.second;
  }
  return t;
}

Wall wall_of(const icaltimetype& t) {
  if (t.is_date) return {t.year, t.month, t.day, 0, 0, 0};
  return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

bool rule_walls(icalrecurrencetype rule, const Wall& dtstart, bool is_date, const Wall& from, const Wall& to,
                Meter& meter, std::vector<Wall>& out, const char* reason) {
  if (to < from || to < dtstart) return true;
  // UNTIL at the end of the span bounds libical's own search: without it a
  // rule whose next instance is years away (every minute of the Mondays
  // that are 29 February) is searched minute by minute inside one call.
  Wall end = to;
  if (!icaltime_is_null_time(rule.until)) {
    const Wall until = wall_of(rule.until);
    if (until < from) return true;
    end = std::min(end, until);
  }
  rule.until = ical_wall(end, is_date);
  rule.count = 0;
  // Far from DTSTART, start near the span. libical's own jump keeps a daily
  // or coarser rule's periods (tested against the walk), but not a sub-daily
  // rule's grid of hours, minutes or seconds: such a rule is begun instead
  // from a start of its own on that grid, one step before the span, since
  // libical gives its start as the first instance whether it fits the rule
  // or not.
  // A rule that also keeps to hours, minutes, seconds or weekdays is begun
  // a whole number of weeks from its DTSTART as well (libical moves to the
  // next hour or day that fits from where it is); one that keeps to months
  // or days of the month or year is walked from DTSTART.
  Wall first = dtstart;
  const std::int64_t step = step_seconds(rule);
  if (sub_daily(rule.freq) && dtstart < from && !entries(rule.by_month, ICAL_BY_MONTH_SIZE) &&
      !entries(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE) && !entries(rule.by_year_day, ICAL_BY_YEARDAY_SIZE) &&
      !entries(rule.by_week_no, ICAL_BY_WEEKNO_SIZE) && !entries(rule.by_set_pos, ICAL_BY_SETPOS_SIZE)) {
    std::int64_t period = step;
    if (entries(rule.by_hour, ICAL_BY_HOUR_SIZE) || entries(rule.by_minute, ICAL_BY_MINUTE_SIZE) ||
        entries(rule.by_second, ICAL_BY_SECOND_SIZE) || entries(rule.by_day, ICAL_BY_DAY_SIZE)) {
      period = std::lcm(step, std::int64_t{7 * 86400});
    }
    const std::int64_t periods = (wall_seconds(from) - wall_seconds(dtstart)) / period - 1;
    if (periods > 0) first = add_seconds(dtstart, periods * period);
  }
  OwnedIterator it(icalrecur_iterator_new(rule, ical_wall(first, is_date)));
  if (!it) return true;
  Wall walked_from = first;
  if (!sub_daily(rule.freq) && dtstart < from && icalrecur_iterator_set_start(it.get(), ical_wall(from, is_date))) {
    walked_from = from;
  }
  if (!meter.charge(walk_cost(rule, walked_from, end), reason)) return false;
  for (;;) {
    if (!meter.charge(step_weight(rule), reason)) return false;
    const icaltimetype next = icalrecur_iterator_next(it.get());
    if (icaltime_is_null_time(next)) break;
    const Wall w = wall_of(next);
    if (end < w) break;
    if (!(w < from)) out.push_back(w);
  }
  return true;
}

std::optional<Wall> last_counted(icalrecurrencetype rule, const Wall& dtstart, bool is_date, Meter& meter,
                                 const char* reason) {
  const int count = rule.count;
  rule.count = 0;
  const std::int64_t step = step_seconds(rule);
  // The walk goes no further than the budget left would pay for: UNTIL is
  // put there, unless the rule's own comes first.
  const std::uint64_t affordable = std::min<std::uint64_t>(
      meter.steps_left() / (step_weight(rule) + period_candidates(rule)), std::numeric_limits<std::int32_t>::max());
  Wall horizon = kLastWall;
  if (wall_seconds(kLastWall) - wall_seconds(dtstart) > static_cast<std::int64_t>(affordable) * step) {
    horizon = add_seconds(dtstart, static_cast<std::int64_t>(affordable) * step);
  }
  bool horizon_binds = true;
  if (!icaltime_is_null_time(rule.until) && wall_of(rule.until) <= horizon) {
    horizon = wall_of(rule.until);
    horizon_binds = false;
  }
  rule.until = ical_wall(horizon, is_date);
  OwnedIterator it(icalrecur_iterator_new(rule, ical_wall(dtstart, is_date)));
  if (!it) return std::nullopt;
  std::optional<Wall> last;
  int found = 0;
  while (found < count) {
    if (!meter.charge(step_weight(rule), reason)) return std::nullopt;
    const icaltimetype next = icalrecur_iterator_next(it.get());
    if (icaltime_is_null_time(next)) break;
    last = wall_of(next);
    found++;
  }
  if (found < count && horizon_binds) {
    // Its end is beyond what the budget pays for.
    meter.charge(std::numeric_limits<std::uint64_t>::max(), reason);
    return std::nullopt;
  }
  if (!meter.charge(walk_cost(rule, dtstart, found < count ? horizon : *last), reason)) return std::nullopt;
  return last;
}

std::optional<Zone> zone_from_vtimezone(icalcomponent* vtimezone, int last_year, Meter& meter) {
  // A rule's changes before 1900 are not worked out (Windows writes its
  // zones' rules from 1601): until then the offset its DTSTART sets holds.
  constexpr Wall kFirstWall{1900, 1, 1, 0, 0, 0};
  std::vector<std::pair<std::int64_t, int>> changes;
  std::optional<std::pair<std::int64_t, int>> earliest;  // the first change's instant and the offset before it
  const Wall end{last_year, 12, 31, 23, 59, 59};
  for (icalcomponent* o = icalcomponent_get_first_component(vtimezone, ICAL_ANY_COMPONENT); o;
       o = icalcomponent_get_next_component(vtimezone, ICAL_ANY_COMPONENT)) {
    const icalcomponent_kind kind = icalcomponent_isa(o);
    if (kind != ICAL_XSTANDARD_COMPONENT && kind != ICAL_XDAYLIGHT_COMPONENT) continue;
    icalproperty* start_p = icalcomponent_get_first_property(o, ICAL_DTSTART_PROPERTY);
    icalproperty* from_p = icalcomponent_get_first_property(o, ICAL_TZOFFSETFROM_PROPERTY);
    icalproperty* to_p = icalcomponent_get_first_property(o, ICAL_TZOFFSETTO_PROPERTY);
    if (!start_p || !from_p || !to_p) continue;
    const icaltimetype start = icalproperty_get_dtstart(start_p);
    if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start)) continue;
    const int from = icalproperty_get_tzoffsetfrom(from_p);
    const int to = icalproperty_get_tzoffsetto(to_p);
    // Observance times are wall times in the offset before the change.
    const auto add = [&](std::int64_t utc) {
      if (!meter.charge(1, kZoneTooCostly)) return false;
      changes.emplace_back(utc, to);
      if (!earliest || utc < earliest->first) earliest = {utc, from};
      return true;
    };
    if (!add(wall_seconds(wall_of(start)) - from)) return std::nullopt;
    for (icalproperty* p = icalcomponent_get_first_property(o, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(o, ICAL_RDATE_PROPERTY)) {
      const icaldatetimeperiodtype r = icalproperty_get_rdate(p);
      const icaltimetype t = icaltime_is_null_time(r.time) ? r.period.start : r.time;
      if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) continue;
      if (!add(wall_seconds(wall_of(t)) - (icaltime_is_utc(t) ? 0 : from))) return std::nullopt;
    }
    for (icalproperty* p = icalcomponent_get_first_property(o, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(o, ICAL_RRULE_PROPERTY)) {
      icalrecurrencetype rule = icalproperty_get_rrule(p);
      if (rule.freq == ICAL_NO_RECURRENCE || rule.rscale) continue;
      if (!icaltime_is_null_time(rule.until) && icaltime_is_utc(rule.until)) {
        rule.until = ical_wall(wall_from_seconds(wall_seconds(wall_of(rule.until)) + from), false);
      }
      std::vector<Wall> walls;
      if (rule.count > 0) {
        const std::optional<Wall> last = last_counted(rule, wall_of(start), false, meter, kZoneTooCostly);
        if (!last) {
          if (meter.spent()) return std::nullopt;
          continue;
        }
        rule.until = ical_wall(*last, false);
        rule.count = 0;
      }
      if (!rule_walls(rule, wall_of(start), false, std::max(wall_of(start), kFirstWall), end, meter, walls,
                      kZoneTooCostly)) {
        return std::nullopt;
      }
      for (const Wall& w : walls) {
        if (!add(wall_seconds(w) - from)) return std::nullopt;
      }
    }
  }
  if (!earliest) return std::nullopt;
  return Zone(std::move(changes), earliest->second);
}

}  // namespace dayloft::calendar
