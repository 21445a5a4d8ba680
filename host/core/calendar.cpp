#include "core/calendar.h"

#include <libical/ical.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace dayloft::calendar {
namespace {

// A recurrence that would need more steps than this to reach the day is given
// up on: a rule every second since 1970 must not hold the host for minutes.
constexpr int kMaxRecurrenceSteps = 100000;

struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using OwnedComponent = std::unique_ptr<icalcomponent, ComponentFree>;
struct IteratorFree {
  void operator()(icalrecur_iterator* i) const { icalrecur_iterator_free(i); }
};
using OwnedIterator = std::unique_ptr<icalrecur_iterator, IteratorFree>;

void quiet_library_errors() {
  // libical's default is to abort on some errors; a damaged file must only
  // fail its own source.
  static std::once_flag once;
  std::call_once(once, [] { icalerror_set_errors_are_fatal(0); });
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// "mailto:Someone@Example.org" and "someone@example.org" are the same person.
std::string address_key(std::string_view address) {
  std::string a = lower(address);
  if (a.rfind("mailto:", 0) == 0) a.erase(0, 7);
  return a;
}

icaltimezone* builtin_zone(std::string_view name) {
  if (name.empty()) return nullptr;
  if (name == "UTC" || name == "Etc/UTC" || name == "GMT" || name == "Z") return icaltimezone_get_utc_timezone();
  return icaltimezone_get_builtin_timezone(std::string(name).c_str());
}

// A TZID as found in the wild: the calendar's own VTIMEZONE, an IANA name,
// an IANA name behind a vendor prefix ("/mozilla.org/20050126_1/Europe/Berlin"),
// or a Windows zone name.
icaltimezone* resolve_zone(icalcomponent* calendar, const char* tzid) {
  if (!tzid || !*tzid) return nullptr;
  if (icaltimezone* own = icalcomponent_get_timezone(calendar, tzid)) return own;
  const std::string_view id(tzid);
  if (icaltimezone* z = builtin_zone(id)) return z;
  for (std::size_t slash = id.find('/'); slash != std::string_view::npos; slash = id.find('/', slash + 1)) {
    if (icaltimezone* z = builtin_zone(id.substr(slash + 1))) return z;
  }
  if (std::string_view iana = iana_zone_for_windows_name(id); !iana.empty()) return builtin_zone(iana);
  return nullptr;
}

std::int64_t epoch_ms(icaltimetype wall, icaltimezone* zone) {
  wall.zone = nullptr;
  if (wall.is_date) {
    wall.is_date = 0;
    wall.hour = wall.minute = wall.second = 0;
  }
  return static_cast<std::int64_t>(icaltime_as_timet_with_zone(wall, zone)) * 1000;
}

icaltimetype wall_date(int year, int month, int day) {
  icaltimetype t = icaltime_null_date();
  t.year = year;
  t.month = month;
  t.day = day;
  return t;
}

icaltimetype wall_time(LocalDay d, int hour) {
  icaltimetype t = icaltime_null_time();
  t.year = d.year;
  t.month = d.month;
  t.day = d.day;
  t.hour = hour;
  t.is_date = 0;
  return t;
}

// A wall time in `zone` at an instant.
icaltimetype wall_at(std::int64_t ms, icaltimezone* zone) {
  icaltimetype t = icaltime_from_timet_with_zone(static_cast<time_t>(ms / 1000), 0,
                                                zone ? zone : icaltimezone_get_utc_timezone());
  t.zone = nullptr;
  return t;
}

// Wall times in order (a date counts as its midnight).
using WallKey = std::tuple<int, int, int, int, int, int>;
WallKey wall_key(const icaltimetype& t) {
  if (t.is_date) return {t.year, t.month, t.day, 0, 0, 0};
  return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

// A time value with the zone it is read in: its TZID, UTC for a "Z" time, or
// `floating` (the local zone, or the event's own zone for EXDATE and
// RECURRENCE-ID values written without one).
struct Placed {
  icaltimetype wall;
  icaltimezone* zone;
  std::int64_t ms() const { return epoch_ms(wall, zone); }
};

Placed place(icalproperty* p, icaltimetype value, icalcomponent* calendar, icaltimezone* floating) {
  icaltimezone* zone = floating;
  if (icaltime_is_utc(value)) {
    zone = icaltimezone_get_utc_timezone();
  } else if (icalparameter* tz = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER)) {
    if (icaltimezone* z = resolve_zone(calendar, icalparameter_get_tzid(tz))) zone = z;
  }
  value.zone = nullptr;
  return {value, zone};
}

std::optional<Placed> time_property(icalcomponent* event, icalproperty_kind kind, icalcomponent* calendar,
                                    icaltimezone* floating) {
  icalproperty* p = icalcomponent_get_first_property(event, kind);
  if (!p) return std::nullopt;
  icalvalue* v = icalproperty_get_value(p);
  if (!v) return std::nullopt;
  const icalvalue_kind vk = icalvalue_isa(v);
  if (vk != ICAL_DATETIME_VALUE && vk != ICAL_DATE_VALUE) return std::nullopt;
  const icaltimetype t = icalvalue_get_datetime(v);
  if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t) || t.year < 1 || t.month < 1 || t.day < 1) {
    return std::nullopt;
  }
  return place(p, t, calendar, floating);
}

// How long each instance of an event lasts.
struct Length {
  bool all_day = false;
  int days = 1;                         // all day: dates covered
  std::int64_t exact_ms = 0;            // from DTEND: the same span of real time
  std::optional<icaldurationtype> nominal;  // from DURATION: days and weeks are calendar days
};

struct Span {
  std::int64_t start_ms;
  std::int64_t end_ms;
};

Span span_of(const Placed& start, const Length& length) {
  if (length.all_day) {
    icaltimetype end = start.wall;
    end.day += std::max(1, length.days);
    end = icaltime_normalize(end);
    return {start.ms(), epoch_ms(end, start.zone)};
  }
  const std::int64_t s = start.ms();
  if (length.nominal) {
    const std::int64_t e = epoch_ms(icaltime_add(start.wall, *length.nominal), start.zone);
    return {s, std::max(s, e)};
  }
  return {s, s + std::max<std::int64_t>(0, length.exact_ms)};
}

std::string first_line(const char* text) {
  if (!text) return {};
  std::string s(text);
  s = s.substr(0, s.find_first_of("\r\n"));
  return s;
}

bool cancelled(icalcomponent* event) { return icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED; }

bool declined_by(icalcomponent* event, const std::set<std::string>& own) {
  if (own.empty()) return false;
  for (icalproperty* a = icalcomponent_get_first_property(event, ICAL_ATTENDEE_PROPERTY); a;
       a = icalcomponent_get_next_property(event, ICAL_ATTENDEE_PROPERTY)) {
    const char* who = icalproperty_get_attendee(a);
    icalparameter* status = icalproperty_get_first_parameter(a, ICAL_PARTSTAT_PARAMETER);
    if (who && status && icalparameter_get_partstat(status) == ICAL_PARTSTAT_DECLINED &&
        own.count(address_key(who))) {
      return true;
    }
  }
  return false;
}

std::string uid_of(icalcomponent* event) {
  const char* uid = icalcomponent_get_uid(event);
  return uid ? uid : "";
}

struct Window {
  LocalDay day;
  icaltimezone* local;
  std::int64_t from_ms;  // 08:00
  std::int64_t to_ms;    // 20:00
  std::int64_t midnight_ms;
  std::int64_t next_midnight_ms;
};

bool overlaps(const Span& s, const Length& length, const Window& w) {
  if (length.all_day) return s.start_ms < w.next_midnight_ms && s.end_ms > w.midnight_ms;
  if (s.start_ms == s.end_ms) return s.start_ms >= w.from_ms && s.start_ms < w.to_ms;
  return s.start_ms < w.to_ms && s.end_ms > w.from_ms;
}

// The instance starts of a recurring event, as epoch milliseconds and wall
// times, that can overlap the window: DTSTART, the RRULE's and RDATE's, less
// EXDATE's. `reach_ms` is how far before the window an instance may start and
// still overlap it.
std::map<std::int64_t, Placed> instance_starts(icalcomponent* event, icalcomponent* calendar, const Placed& dtstart,
                                               const Window& w, std::int64_t reach_ms) {
  std::map<std::int64_t, Placed> starts;
  const auto keep = [&](const Placed& p) {
    const std::int64_t ms = p.ms();
    if (ms < w.next_midnight_ms && ms + reach_ms > w.midnight_ms) starts.emplace(ms, p);
  };
  keep(dtstart);
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); p;
       p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
    icalrecurrencetype rule = icalproperty_get_rrule(p);
    if (rule.freq == ICAL_NO_RECURRENCE) continue;
    // UNTIL is often written in UTC while DTSTART is a local time: compare like with like.
    if (!icaltime_is_null_time(rule.until) && icaltime_is_utc(rule.until) && !dtstart.wall.is_date && dtstart.zone) {
      icaltimezone_convert_time(&rule.until, icaltimezone_get_utc_timezone(), dtstart.zone);
      rule.until.zone = nullptr;
    }
    if (!icaltime_is_null_time(rule.until) && dtstart.wall.is_date) {
      rule.until.is_date = 1;
      rule.until.hour = rule.until.minute = rule.until.second = 0;
      rule.until.zone = nullptr;
    }
    OwnedIterator it(icalrecur_iterator_new(rule, dtstart.wall));
    if (!it) continue;
    // Steps are compared as wall times in the event's zone; only those near
    // the day are converted (a zone with centuries of rules is slow to convert).
    const WallKey lowest = wall_key(wall_at(w.midnight_ms - reach_ms - 86'400'000, dtstart.zone));
    const WallKey beyond = wall_key(wall_at(w.next_midnight_ms + 86'400'000, dtstart.zone));
    for (int step = 0; step < kMaxRecurrenceSteps; step++) {
      const icaltimetype next = icalrecur_iterator_next(it.get());
      if (icaltime_is_null_time(next)) break;
      const WallKey key = wall_key(next);
      if (key >= beyond) break;
      if (key >= lowest) keep({next, dtstart.zone});
    }
  }
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); p;
       p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
    const icaldatetimeperiodtype r = icalproperty_get_rdate(p);
    const icaltimetype t = icaltime_is_null_time(r.time) ? r.period.start : r.time;
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) continue;
    keep(place(p, t, calendar, dtstart.zone));
  }
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p;
       p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
    const icaltimetype t = icalproperty_get_exdate(p);
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) continue;
    if (t.is_date && !dtstart.wall.is_date) {
      // A date excludes every instance on that day in the event's zone.
      std::erase_if(starts, [&](const auto& entry) {
        const icaltimetype& s = entry.second.wall;
        return s.year == t.year && s.month == t.month && s.day == t.day;
      });
    } else {
      starts.erase(place(p, t, calendar, dtstart.zone).ms());
    }
  }
  return starts;
}

bool recurs(icalcomponent* event) {
  return icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY) ||
         icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY);
}

class DayReader {
 public:
  DayReader(const Window& window, std::set<std::string> own) : w_(window), own_(std::move(own)) {}

  void read_calendar(icalcomponent* calendar) {
    std::set<std::string> own = own_;
    for (icalproperty* p = icalcomponent_get_first_property(calendar, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(calendar, ICAL_X_PROPERTY)) {
      const char* name = icalproperty_get_x_name(p);
      const char* value = icalproperty_get_x(p);
      if (name && value && lower(name) == "x-wr-calname" && std::string_view(value).find('@') != std::string_view::npos) {
        own.insert(address_key(value));
      }
    }
    // The zone of each recurring event, and the instances that other
    // components replace or cancel, before any event is expanded.
    std::map<std::string, icaltimezone*> master_zone;
    for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
      if (icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY)) continue;
      if (auto start = time_property(e, ICAL_DTSTART_PROPERTY, calendar, w_.local)) master_zone[uid_of(e)] = start->zone;
    }
    std::set<std::pair<std::string, std::int64_t>> replaced;
    for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
      const std::string uid = uid_of(e);
      const auto zone = master_zone.find(uid);
      if (auto id = time_property(e, ICAL_RECURRENCEID_PROPERTY, calendar,
                                  zone == master_zone.end() ? w_.local : zone->second)) {
        replaced.emplace(uid, id->ms());
      }
    }
    for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
      read_event(e, calendar, own, replaced);
    }
  }

  std::vector<Event> take() {
    std::sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
      return std::tie(a.start_ms, a.end_ms, a.title) < std::tie(b.start_ms, b.end_ms, b.title);
    });
    return std::move(events_);
  }

 private:
  void read_event(icalcomponent* e, icalcomponent* calendar, const std::set<std::string>& own,
                  const std::set<std::pair<std::string, std::int64_t>>& replaced) {
    if (cancelled(e)) return;
    const auto start = time_property(e, ICAL_DTSTART_PROPERTY, calendar, w_.local);
    if (!start) return;
    const Length length = length_of(e, calendar, *start);
    Event event;
    event.title = first_line(icalcomponent_get_summary(e));
    event.all_day = length.all_day;
    event.declined = declined_by(e, own);
    const bool is_override = icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY) != nullptr;
    if (is_override || !recurs(e)) {
      add(event, span_of(*start, length), length);
      return;
    }
    // How long before the day an instance may start and still reach into it,
    // with a day to spare for daylight-saving shifts and calendar-day lengths.
    const Span first = span_of(*start, length);
    const std::int64_t reach = first.end_ms - first.start_ms + 86'400'000;
    const std::string uid = uid_of(e);
    for (const auto& [ms, instance] : instance_starts(e, calendar, *start, w_, reach)) {
      if (replaced.count({uid, ms})) continue;
      add(event, span_of(instance, length), length);
    }
  }

  Length length_of(icalcomponent* e, icalcomponent* calendar, const Placed& start) {
    Length length;
    length.all_day = start.wall.is_date;
    if (auto end = time_property(e, ICAL_DTEND_PROPERTY, calendar, start.zone)) {
      if (length.all_day) {
        const std::int64_t days = (epoch_ms(end->wall, nullptr) - epoch_ms(start.wall, nullptr)) / 86'400'000;
        length.days = static_cast<int>(std::clamp<std::int64_t>(days, 1, 366 * 100));
      } else {
        length.exact_ms = end->ms() - start.ms();
      }
      return length;
    }
    if (icalproperty* d = icalcomponent_get_first_property(e, ICAL_DURATION_PROPERTY)) {
      const icaldurationtype duration = icalproperty_get_duration(d);
      if (icaldurationtype_is_bad_duration(duration) || duration.is_neg) return length;
      if (length.all_day) {
        length.days = std::clamp(static_cast<int>(duration.weeks * 7 + duration.days), 1, 366 * 100);
      } else {
        length.nominal = duration;
      }
    }
    // No end: a date lasts its day, a date-time is a moment.
    return length;
  }

  void add(Event event, const Span& span, const Length& length) {
    if (!overlaps(span, length, w_)) return;
    event.start_ms = span.start_ms;
    event.end_ms = std::max(span.start_ms, span.end_ms);
    events_.push_back(std::move(event));
  }

  Window w_;
  std::set<std::string> own_;
  std::vector<Event> events_;
};

}  // namespace

DayEvents events_on_day(std::string_view ics, LocalDay day, const Options& options) {
  quiet_library_errors();
  DayEvents result;
  icaltimezone* local = builtin_zone(options.local_zone);
  if (!local) local = icaltimezone_get_utc_timezone();
  const icaltimetype date = wall_date(day.year, day.month, day.day);
  if (!icaltime_is_valid_time(date) || day.month < 1 || day.month > 12 || day.day < 1 ||
      day.day > icaltime_days_in_month(day.month, day.year)) {
    result.error = "No such day";
    return result;
  }
  icaltimetype next = date;
  next.day += 1;
  next = icaltime_normalize(next);
  const Window window{day, local, epoch_ms(wall_time(day, 8), local), epoch_ms(wall_time(day, 20), local),
                      epoch_ms(date, local), epoch_ms(next, local)};

  OwnedComponent root(icalparser_parse_string(std::string(ics).c_str()));
  if (!root) {
    result.error = "This is not an iCalendar file";
    return result;
  }
  std::vector<icalcomponent*> calendars;
  if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
    calendars.push_back(root.get());
  } else {
    for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT); c;
         c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT)) {
      calendars.push_back(c);
    }
  }
  if (calendars.empty()) {
    result.error = "The file holds no calendar";
    return result;
  }
  std::set<std::string> own;
  for (const std::string& a : options.own_addresses) own.insert(address_key(a));
  DayReader reader(window, std::move(own));
  for (icalcomponent* c : calendars) reader.read_calendar(c);
  result.events = reader.take();
  return result;
}

struct Calendar::Parts {
  std::string ics;
  Options options;
};

Calendar::Calendar(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
Calendar::~Calendar() = default;

Calendar::Reading Calendar::read(std::string_view ics, const Options& options) {
  Reading reading;
  // Whether it can be read at all shows on any day.
  DayEvents first = calendar::events_on_day(ics, {2000, 1, 1}, options);
  if (!first.ok()) {
    reading.error = std::move(first.error);
    reading.too_costly = first.too_costly;
    return reading;
  }
  reading.calendar.reset(new Calendar(std::make_unique<Parts>(Parts{std::string(ics), options})));
  return reading;
}

DayEvents Calendar::events_on_day(LocalDay day) const {
  return calendar::events_on_day(parts_->ics, day, parts_->options);
}

std::string_view iana_zone_for_windows_name(std::string_view windows_name) {
  // The zones people meet most, from the Unicode consortium's mapping of
  // Windows zone names (the territory-neutral entry of each).
  static constexpr std::pair<std::string_view, std::string_view> kZones[] = {
      {"Dateline Standard Time", "Etc/GMT+12"},
      {"UTC-11", "Etc/GMT+11"},
      {"Hawaiian Standard Time", "Pacific/Honolulu"},
      {"Alaskan Standard Time", "America/Anchorage"},
      {"Pacific Standard Time", "America/Los_Angeles"},
      {"US Mountain Standard Time", "America/Phoenix"},
      {"Mountain Standard Time", "America/Denver"},
      {"Central America Standard Time", "America/Guatemala"},
      {"Central Standard Time", "America/Chicago"},
      {"Central Standard Time (Mexico)", "America/Mexico_City"},
      {"Canada Central Standard Time", "America/Regina"},
      {"SA Pacific Standard Time", "America/Bogota"},
      {"Eastern Standard Time", "America/New_York"},
      {"US Eastern Standard Time", "America/Indiana/Indianapolis"},
      {"Atlantic Standard Time", "America/Halifax"},
      {"Pacific SA Standard Time", "America/Santiago"},
      {"Newfoundland Standard Time", "America/St_Johns"},
      {"E. South America Standard Time", "America/Sao_Paulo"},
      {"Argentina Standard Time", "America/Argentina/Buenos_Aires"},
      {"UTC", "Etc/UTC"},
      {"GMT Standard Time", "Europe/London"},
      {"Greenwich Standard Time", "Atlantic/Reykjavik"},
      {"W. Europe Standard Time", "Europe/Berlin"},
      {"Central Europe Standard Time", "Europe/Budapest"},
      {"Romance Standard Time", "Europe/Paris"},
      {"Central European Standard Time", "Europe/Warsaw"},
      {"W. Central Africa Standard Time", "Africa/Lagos"},
      {"GTB Standard Time", "Europe/Bucharest"},
      {"E. Europe Standard Time", "Europe/Chisinau"},
      {"FLE Standard Time", "Europe/Kiev"},
      {"Israel Standard Time", "Asia/Jerusalem"},
      {"Egypt Standard Time", "Africa/Cairo"},
      {"South Africa Standard Time", "Africa/Johannesburg"},
      {"Turkey Standard Time", "Europe/Istanbul"},
      {"Russian Standard Time", "Europe/Moscow"},
      {"Arabian Standard Time", "Asia/Dubai"},
      {"Iran Standard Time", "Asia/Tehran"},
      {"Pakistan Standard Time", "Asia/Karachi"},
      {"India Standard Time", "Asia/Kolkata"},
      {"Nepal Standard Time", "Asia/Kathmandu"},
      {"Bangladesh Standard Time", "Asia/Dhaka"},
      {"SE Asia Standard Time", "Asia/Bangkok"},
      {"China Standard Time", "Asia/Shanghai"},
      {"Singapore Standard Time", "Asia/Singapore"},
      {"Taipei Standard Time", "Asia/Taipei"},
      {"Tokyo Standard Time", "Asia/Tokyo"},
      {"Korea Standard Time", "Asia/Seoul"},
      {"W. Australia Standard Time", "Australia/Perth"},
      {"AUS Central Standard Time", "Australia/Darwin"},
      {"Cen. Australia Standard Time", "Australia/Adelaide"},
      {"E. Australia Standard Time", "Australia/Brisbane"},
      {"AUS Eastern Standard Time", "Australia/Sydney"},
      {"Tasmania Standard Time", "Australia/Hobart"},
      {"New Zealand Standard Time", "Pacific/Auckland"},
  };
  for (const auto& [windows, iana] : kZones) {
    if (windows == windows_name) return iana;
  }
  return {};
}

}  // namespace dayloft::calendar
