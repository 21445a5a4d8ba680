#include "core/calendar.h"

#include <libical/ical.h>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "core/calendar_rules.h"
#include "core/calendar_scan.h"
#include "core/calendar_zone.h"

namespace dayloft::calendar {
namespace {

// A real calendar nests three or four deep (calendar, event, alarm); libical
// frees a component tree by recursion, so a file nesting thousands deep
// would overflow the stack.
constexpr std::size_t kMaxDepth = 10;
constexpr const char* kTooDeep = "Components nest deeper than 10 levels";
// Only a title's first line is shown, and never this much of it.
constexpr std::size_t kMaxTitleBytes = 1000;
// A UID is only compared, copied into every instance given: real ones are a
// few dozen bytes (Exchange's, a few hundred), and no more of one is kept.
constexpr std::size_t kMaxUidBytes = 1000;
// Zones' changes are worked out up to the end of this year; later days keep
// the offsets of its last change.
constexpr int kLastZoneYear = 2200;
// An event longer than this is looked at on every day rather than found
// among the events starting near the day.
constexpr std::int64_t kLongEvent = 2 * 86400;
constexpr std::int64_t kForever = std::numeric_limits<std::int64_t>::max() / 4;

struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using OwnedComponent = std::unique_ptr<icalcomponent, ComponentFree>;
struct ParserFree {
  void operator()(icalparser* p) const { icalparser_free(p); }
};
using OwnedParser = std::unique_ptr<icalparser, ParserFree>;

void quiet_library_errors() {
  // libical's default is to abort on some errors; a damaged file must only
  // fail its own source.
  static std::once_flag once;
  std::call_once(once, [] { icalerror_set_errors_are_fatal(0); });
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// "mailto:Someone@Example.org" and "someone@example.org" are the same person.
std::string address_key(std::string_view address) {
  std::string a(address);
  for (char& c : a) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (a.rfind("mailto:", 0) == 0) a.erase(0, 7);
  return a;
}

// The first line of a SUMMARY as written (escapes and all), cut to a length
// no view shows in full, never inside an escape or a UTF-8 sequence.
std::string_view title_text(std::string_view value) {
  std::size_t end = 0;
  while (end < value.size() && end < kMaxTitleBytes) {
    if (value[end] == '\\') {
      if (end + 1 < value.size() && (value[end + 1] == 'n' || value[end + 1] == 'N')) break;
      if (end + 2 > kMaxTitleBytes) break;
      end += 2;
      continue;
    }
    if (value[end] == '\r' || value[end] == '\n') break;
    end++;
  }
  end = std::min(end, value.size());
  if (end < value.size()) {
    while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) end--;
  }
  return value.substr(0, end);
}

// --- what the first pass keeps of each component ------------------------------

// A time value as written; its zone is found once the whole file is read,
// since a VTIMEZONE may come after the events that name it.
struct RawTime {
  Wall wall;
  bool is_date = false;
  bool utc = false;
  std::uint32_t tzid = 0;  // an index into Reader::tzids_, 0 for none
};

struct RawDate {
  RawTime start;
  std::optional<RawTime> end;  // a period's end
  std::optional<icaldurationtype> duration;  // or its length
};

struct RawEvent {
  std::string uid;
  std::string title;
  bool cancelled = false;
  std::vector<std::string> declined_by;  // address keys
  std::optional<RawTime> start;
  std::optional<RawTime> end;
  std::optional<icaldurationtype> duration;
  std::optional<RawTime> recurrence_id;
  bool this_and_future = false;
  std::vector<std::string> rules;  // RRULE values as written
  std::vector<RawDate> rdates;
  std::vector<RawTime> exdates;
};

// --- the calendar as kept ----------------------------------------------------

struct Details {
  std::string title;
  bool declined = false;
  std::string uid;
};

struct Time {
  Wall wall;
  bool is_date = false;
  const Zone* zone = nullptr;  // the local zone for a date
  std::int64_t utc = 0;        // epoch seconds
};

// How long each instance lasts.
struct Length {
  bool all_day = false;
  int days = 1;                   // all day: dates covered
  std::int64_t exact = 0;         // seconds of real time (DTEND, a period)
  bool nominal = false;           // from DURATION: days on the calendar, then real time
  int nominal_days = 0;
  std::int64_t nominal_seconds = 0;
  std::int64_t most() const {
    if (all_day) return days * 86400LL + 7200;
    if (nominal) return nominal_days * 86400LL + nominal_seconds + 7200;
    return exact;
  }
};

struct Span {
  std::int64_t start;
  std::int64_t end;
};

Span span_of(const Time& start, const Length& length, const Zone& local) {
  if (length.all_day) {
    // The local days from the start date's midnight to the one after its
    // last date, wherever midnight falls.
    const Wall date = date_only(start.wall);
    return {local.utc_of(date), local.utc_of(add_seconds(date, std::max(1, length.days) * 86400LL))};
  }
  if (length.nominal) {
    const std::int64_t end = start.zone->utc_of(add_seconds(start.wall, length.nominal_days * 86400LL)) + length.nominal_seconds;
    return {start.utc, std::max(start.utc, end)};
  }
  return {start.utc, start.utc + std::max<std::int64_t>(0, length.exact)};
}

// An instance kept apart from the rules: placed once, when read.
struct Placed {
  Span span;
  bool all_day;
  std::uint32_t details;
};

// RANGE=THISANDFUTURE: from an instance on, every instance is moved and
// changed as that one was.
struct Future {
  std::int64_t from;   // the instance's key
  std::int64_t shift;  // seconds of wall time
  bool cancelled;
  Length length;
  std::uint32_t details;
};

struct Rdate {
  Time start;
  std::optional<std::int64_t> exact;  // a period's own length
};

struct Series {
  std::uint32_t details = 0;
  Time start;
  Length length;
  // RRULE values, each with UNTIL a wall time of the start's zone and no
  // COUNT; parsed again for each day (a parsed rule takes 2.8 KB).
  std::vector<std::string> rules;
  std::vector<Rdate> rdates;
  // Instances are known by their key: the date (days since 1970) of a
  // series of dates, the instant of a series of times.
  std::vector<std::int64_t> excluded;  // EXDATE, sorted
  std::vector<std::int64_t> excluded_dates;  // a series of times: dates of its zone wholly excluded
  std::vector<std::int64_t> replaced;  // instances that an override of their own replaces, sorted
  std::vector<std::int64_t> replaced_dates;
  std::vector<Future> futures;  // ordered by `from`
  std::int64_t first = 0;       // the earliest instance start
  std::int64_t last = kForever;  // the latest instance start
  std::int64_t reach_before = 0;  // how long before a day an instance may start and still be in it
  std::int64_t reach_after = 0;   // how long after (an instance moved earlier)

  std::int64_t key(const Wall& wall, std::int64_t utc) const {
    return start.is_date ? days_from_civil(wall.year, wall.month, wall.day) : utc;
  }
};

bool contains(const std::vector<std::int64_t>& sorted, std::int64_t v) {
  return std::binary_search(sorted.begin(), sorted.end(), v);
}

std::int64_t day_number(const Wall& w) { return days_from_civil(w.year, w.month, w.day); }

// --- reading -----------------------------------------------------------------

enum class Feeding { kNone, kEvent, kZone };

// The names of the properties and parameters the reader uses; libical is
// given no other.
constexpr std::array<std::string_view, 11> kEventProperties = {
    "UID", "DTSTART", "DTEND", "DURATION", "RRULE", "RDATE", "EXDATE", "RECURRENCE-ID", "STATUS", "SUMMARY", "ATTENDEE"};
constexpr std::array<std::string_view, 1> kZoneProperties = {"TZID"};
constexpr std::array<std::string_view, 5> kObservanceProperties = {"DTSTART", "TZOFFSETFROM", "TZOFFSETTO", "RRULE",
                                                                   "RDATE"};
constexpr std::array<std::string_view, 4> kParameters = {"TZID", "VALUE", "RANGE", "PARTSTAT"};

template <std::size_t N>
bool one_of(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return same_name(name, n); });
}

// The hours of a day that the schedule shows, and the whole local day for
// all-day events.
struct DayWindow {
  std::int64_t from;  // 08:00
  std::int64_t to;    // 20:00
  std::int64_t midnight;
  std::int64_t next_midnight;
  bool overlaps(const Span& s, bool all_day) const {
    if (all_day) return s.start < next_midnight && s.end > midnight;
    if (s.start == s.end) return s.start >= from && s.start < to;
    return s.start < to && s.end > from;
  }
};

// The calendar as kept.
struct Model {
  Options options;
  std::vector<std::unique_ptr<Zone>> zones;
  const Zone* local = nullptr;
  std::vector<Details> details;
  std::vector<Placed> placed;       // ordered by start, no longer than kLongEvent
  std::vector<Placed> long_placed;  // the longer ones
  std::vector<Series> series;

  const Zone* utc = nullptr;

  DayEvents day(LocalDay day, Meter& meter) const;
  bool expand(const Series& s, std::int64_t lo, std::int64_t hi, const DayWindow& w, Meter& meter,
              std::vector<Event>& out) const;
};

struct ZoneSource {
  OwnedComponent vtimezone;
};

class Reader {
 public:
  Reader(const Options& options, Meter& meter) : options_(options), meter_(meter) {
    tzids_.emplace_back();
    for (const std::string& a : options.own_addresses) own_.insert(address_key(a));
  }

  // The first pass: every event and zone definition, given to libical one
  // component at a time. False when the text cannot be read (`error` says why).
  bool read(std::string_view ics);
  // The calendar made from what was read.
  std::unique_ptr<Model> finish();

  std::string error;
  bool too_costly = false;

 private:
  void feed(std::string& line) {
    if (icalcomponent* c = icalparser_add_line(parser_.get(), line.data())) {
      take(OwnedComponent(c));
      parser_.reset();
      feeding_ = Feeding::kNone;
    }
  }
  void take(OwnedComponent c);
  std::optional<RawTime> raw_time(icalproperty* p, icaltimetype value);
  std::optional<RawTime> time_property(icalcomponent* e, icalproperty_kind kind);
  std::uint32_t tzid_index(const char* tzid);
  bool fail(const std::string& why, bool costly) {
    error = why;
    too_costly = costly;
    return false;
  }

  // Finishing.
  const Zone* zone_named(std::uint32_t tzid);
  const Zone* builtin_zone(std::string_view name);
  const Zone* keep(Zone zone) {
    model_->zones.push_back(std::make_unique<Zone>(std::move(zone)));
    return model_->zones.back().get();
  }
  Time place(const RawTime& t, const Zone* floating);
  Length length_of(const RawEvent& e, const Time& start);
  std::uint32_t details_of(RawEvent& e);
  std::int64_t key_in(const Series& s, const RawTime& t);
  bool date_in(const Series& s, const RawTime& t, std::int64_t& date) const;
  bool make_series(RawEvent& e, const Time& start, Series& s);

  const Options& options_;
  Meter& meter_;
  std::set<std::string> own_;
  std::vector<std::string> tzids_;
  std::unordered_map<std::string, std::uint32_t> tzid_numbers_;
  std::map<std::string, OwnedComponent> vtimezones_;  // by TZID
  std::vector<RawEvent> events_;
  std::vector<std::string> rules_;  // the RRULE values of the event being read, kept from libical
  OwnedParser parser_;
  Feeding feeding_ = Feeding::kNone;

  std::unique_ptr<Model> model_;
  std::map<std::uint32_t, const Zone*> zone_of_tzid_;
};

bool Reader::read(std::string_view ics) {
  ContentLines lines(ics);
  std::string line;
  std::vector<std::string> open;  // the names of the components we are in
  std::vector<bool> fed;          // whether libical is given each of them
  bool any_component = false, any_calendar = false;
  std::size_t count = 0;
  const auto close_to = [&](std::size_t depth) {
    while (open.size() > depth) {
      if (fed.back()) {
        std::string end = "END:" + open.back();
        feed(end);
      }
      open.pop_back();
      fed.pop_back();
    }
  };
  while (lines.next(line)) {
    if (++count % 512 == 0 && !meter_.charge(0, kTooManyEvents)) return fail(meter_.reason(), true);
    const std::optional<ContentLine> cl = split_content_line(line);
    if (!cl) continue;
    if (same_name(cl->name, "BEGIN")) {
      any_component = true;
      open.push_back(upper(cl->value));
      const std::string& name = open.back();
      if (open.size() > kMaxDepth) return fail(kTooDeep, true);
      bool feed_it = false;
      if (open.size() == 1) {
        any_calendar = any_calendar || name == "VCALENDAR";
      } else if (open.size() == 2 && open[0] == "VCALENDAR" && (name == "VEVENT" || name == "VTIMEZONE")) {
        parser_.reset(icalparser_new());
        feeding_ = name == "VEVENT" ? Feeding::kEvent : Feeding::kZone;
        rules_.clear();
        feed_it = true;
      } else if (open.size() == 3 && feeding_ == Feeding::kZone && fed[1] && (name == "STANDARD" || name == "DAYLIGHT")) {
        feed_it = true;
      }
      fed.push_back(feed_it);
      if (feed_it) {
        std::string begin = "BEGIN:" + name;
        feed(begin);
      }
      continue;
    }
    if (same_name(cl->name, "END")) {
      // An END closes the innermost component of its name, and any left
      // open inside it; one that closes nothing is ignored.
      const std::string name = upper(cl->value);
      for (std::size_t i = open.size(); i > 0; i--) {
        if (open[i - 1] == name) {
          close_to(i - 1);
          break;
        }
      }
      continue;
    }
    if (open.empty()) continue;
    if (open.size() == 1 && open[0] == "VCALENDAR" && same_name(cl->name, "X-WR-CALNAME") &&
        cl->value.find('@') != std::string_view::npos) {
      // A calendar named by an address is that person's own.
      own_.insert(address_key(cl->value));
      continue;
    }
    if (!fed.back() || feeding_ == Feeding::kNone) continue;
    const bool wanted = feeding_ == Feeding::kEvent ? one_of(cl->name, kEventProperties)
                        : open.size() == 2          ? one_of(cl->name, kZoneProperties)
                                                    : one_of(cl->name, kObservanceProperties);
    if (!wanted) continue;
    if (feeding_ == Feeding::kEvent && same_name(cl->name, "RRULE")) {
      // The reader parses rules itself, when it needs them.
      rules_.emplace_back(cl->value);
      continue;
    }
    ContentLine kept = *cl;
    if (same_name(cl->name, "SUMMARY")) kept.value = title_text(cl->value);
    std::string given = with_parameters(kept, kParameters);
    feed(given);
  }
  // A component the text ends inside of is incomplete: left out.
  parser_.reset();
  if (!any_component) return fail("This is not an iCalendar file", false);
  if (!any_calendar) return fail("The file holds no calendar", false);
  return true;
}

std::uint32_t Reader::tzid_index(const char* tzid) {
  if (!tzid || !*tzid) return 0;
  const auto [it, added] = tzid_numbers_.try_emplace(tzid, static_cast<std::uint32_t>(tzids_.size()));
  if (added) tzids_.emplace_back(tzid);
  return it->second;
}

std::optional<RawTime> Reader::raw_time(icalproperty* p, icaltimetype value) {
  // libical keeps fields as written: 20251095 is not read as a day of 2026.
  if (icaltime_is_null_time(value) || !icaltime_is_valid_time(value) || value.year < 1 || value.year > 9999 ||
      value.month < 1 || value.month > 12 || value.day < 1 || value.day > icaltime_days_in_month(value.month, value.year) ||
      value.hour < 0 || value.hour > 23 || value.minute < 0 || value.minute > 59 || value.second < 0 || value.second > 60) {
    return std::nullopt;
  }
  RawTime t{wall_of(value), value.is_date != 0, icaltime_is_utc(value) != 0, 0};
  if (!t.is_date && !t.utc) {
    if (icalparameter* tz = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER)) {
      t.tzid = tzid_index(icalparameter_get_tzid(tz));
    }
  }
  return t;
}

std::optional<RawTime> Reader::time_property(icalcomponent* e, icalproperty_kind kind) {
  icalproperty* p = icalcomponent_get_first_property(e, kind);
  if (!p) return std::nullopt;
  icalvalue* v = icalproperty_get_value(p);
  if (!v) return std::nullopt;
  const icalvalue_kind vk = icalvalue_isa(v);
  if (vk != ICAL_DATETIME_VALUE && vk != ICAL_DATE_VALUE) return std::nullopt;
  return raw_time(p, icalvalue_get_datetime(v));
}

void Reader::take(OwnedComponent c) {
  if (icalcomponent_isa(c.get()) == ICAL_VTIMEZONE_COMPONENT) {
    icalproperty* id = icalcomponent_get_first_property(c.get(), ICAL_TZID_PROPERTY);
    const char* tzid = id ? icalproperty_get_tzid(id) : nullptr;
    // The first definition of a name is the one used.
    if (tzid && *tzid) vtimezones_.try_emplace(tzid, std::move(c));
    return;
  }
  if (icalcomponent_isa(c.get()) != ICAL_VEVENT_COMPONENT) return;
  icalcomponent* e = c.get();
  RawEvent raw;
  if (const char* uid = icalcomponent_get_uid(e)) raw.uid = uid;
  if (const char* summary = icalcomponent_get_summary(e)) {
    raw.title = summary;
    raw.title.erase(std::min(raw.title.find_first_of("\r\n"), raw.title.size()));
  }
  raw.cancelled = icalcomponent_get_status(e) == ICAL_STATUS_CANCELLED;
  for (icalproperty* a = icalcomponent_get_first_property(e, ICAL_ATTENDEE_PROPERTY); a;
       a = icalcomponent_get_next_property(e, ICAL_ATTENDEE_PROPERTY)) {
    const char* who = icalproperty_get_attendee(a);
    icalparameter* status = icalproperty_get_first_parameter(a, ICAL_PARTSTAT_PARAMETER);
    if (who && status && icalparameter_get_partstat(status) == ICAL_PARTSTAT_DECLINED) {
      raw.declined_by.push_back(address_key(who));
    }
  }
  raw.start = time_property(e, ICAL_DTSTART_PROPERTY);
  if (!raw.start) return;  // an event that cannot be placed
  raw.end = time_property(e, ICAL_DTEND_PROPERTY);
  if (icalproperty* d = icalcomponent_get_first_property(e, ICAL_DURATION_PROPERTY)) {
    const icaldurationtype duration = icalproperty_get_duration(d);
    if (!icaldurationtype_is_bad_duration(duration) && !duration.is_neg) raw.duration = duration;
  }
  if (icalproperty* id = icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY)) {
    raw.recurrence_id = time_property(e, ICAL_RECURRENCEID_PROPERTY);
    icalparameter* range = icalproperty_get_first_parameter(id, ICAL_RANGE_PARAMETER);
    raw.this_and_future = range && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE;
  }
  raw.rules = std::move(rules_);
  rules_.clear();
  for (icalproperty* p = icalcomponent_get_first_property(e, ICAL_RDATE_PROPERTY); p;
       p = icalcomponent_get_next_property(e, ICAL_RDATE_PROPERTY)) {
    const icaldatetimeperiodtype r = icalproperty_get_rdate(p);
    if (!icaltime_is_null_time(r.time)) {
      if (auto t = raw_time(p, r.time)) raw.rdates.push_back({*t, std::nullopt, std::nullopt});
      continue;
    }
    auto start = raw_time(p, r.period.start);
    if (!start) continue;
    RawDate date{*start, std::nullopt, std::nullopt};
    if (!icaltime_is_null_time(r.period.end)) {
      date.end = raw_time(p, r.period.end);
    } else if (!icaldurationtype_is_bad_duration(r.period.duration) && !r.period.duration.is_neg) {
      date.duration = r.period.duration;
    }
    raw.rdates.push_back(date);
  }
  for (icalproperty* p = icalcomponent_get_first_property(e, ICAL_EXDATE_PROPERTY); p;
       p = icalcomponent_get_next_property(e, ICAL_EXDATE_PROPERTY)) {
    if (auto t = raw_time(p, icalproperty_get_exdate(p))) raw.exdates.push_back(*t);
  }
  events_.push_back(std::move(raw));
}

// The system's zones, built once for the process and kept for its life (as
// libical keeps its own): they are the same for every source, and what
// building them costs is not a source's doing, so it is not charged. Never
// destroyed: a reading thread may still be at work while the process exits.
const Zone* system_zone(std::string_view name) {
  static auto* const lock = new std::mutex;
  static auto* const zones = new std::map<std::string, std::unique_ptr<Zone>, std::less<>>;
  const std::lock_guard<std::mutex> held(*lock);
  const auto known = zones->find(name);
  if (known != zones->end()) return known->second.get();
  std::unique_ptr<Zone> zone;
  if (icaltimezone* z = icaltimezone_get_builtin_timezone(std::string(name).c_str())) {
    if (icalcomponent* vtimezone = icaltimezone_get_component(z)) {
      Meter unlimited(Budget{std::chrono::hours(24), std::numeric_limits<std::uint64_t>::max()});
      if (std::optional<Zone> built = zone_from_vtimezone(vtimezone, kLastZoneYear, unlimited)) {
        zone = std::make_unique<Zone>(std::move(*built));
      }
    } else {
      zone = std::make_unique<Zone>(0);  // libical's UTC has no definition
    }
  }
  return zones->emplace(std::string(name), std::move(zone)).first->second.get();
}

const Zone* Reader::builtin_zone(std::string_view name) {
  if (name.empty()) return nullptr;
  if (name == "UTC" || name == "Etc/UTC" || name == "GMT" || name == "Z") return model_->utc;
  return system_zone(name);
}

// A TZID as found in the wild: the calendar's own VTIMEZONE, an IANA name,
// an IANA name behind a vendor prefix ("/mozilla.org/20050126_1/Europe/Berlin"),
// a Windows zone name, or Outlook's display name of one. Nothing when none
// of these: the time is then read as floating.
const Zone* Reader::zone_named(std::uint32_t tzid) {
  if (tzid == 0) return nullptr;
  const auto known = zone_of_tzid_.find(tzid);
  if (known != zone_of_tzid_.end()) return known->second;
  const std::string& id = tzids_[tzid];
  const Zone* zone = nullptr;
  if (const auto own = vtimezones_.find(id); own != vtimezones_.end()) {
    if (std::optional<Zone> built = zone_from_vtimezone(own->second.get(), kLastZoneYear, meter_)) {
      zone = keep(std::move(*built));
    }
  }
  if (!zone) zone = builtin_zone(id);
  for (std::size_t slash = id.find('/'); !zone && slash != std::string::npos; slash = id.find('/', slash + 1)) {
    zone = builtin_zone(std::string_view(id).substr(slash + 1));
  }
  if (!zone) zone = builtin_zone(iana_zone_for_windows_name(id));
  if (!zone) zone = builtin_zone(iana_zone_for_display_name(id));
  zone_of_tzid_.emplace(tzid, zone);
  return zone;
}

// A value in its zone: a DATE is a date of the local calendar whatever TZID
// it carries; a time with no zone (or one that cannot be found) is read in
// `floating`.
Time Reader::place(const RawTime& t, const Zone* floating) {
  Time out;
  out.wall = t.wall;
  out.is_date = t.is_date;
  if (t.is_date) {
    out.wall = date_only(t.wall);
    out.zone = model_->local;
  } else if (t.utc) {
    out.zone = model_->utc;
  } else {
    out.zone = floating;
    if (t.tzid != 0) {
      if (const Zone* z = zone_named(t.tzid)) out.zone = z;
    }
  }
  out.utc = out.zone->utc_of(out.wall);
  return out;
}

Length Reader::length_of(const RawEvent& e, const Time& start) {
  Length length;
  length.all_day = start.is_date;
  if (e.end) {
    const Time end = place(*e.end, start.zone);
    if (length.all_day) {
      const std::int64_t days = day_number(end.wall) - day_number(start.wall);
      length.days = static_cast<int>(std::clamp<std::int64_t>(days, 1, 366 * 100));
    } else {
      length.exact = end.utc - start.utc;
    }
    return length;
  }
  if (e.duration) {
    const icaldurationtype& d = *e.duration;
    if (length.all_day) {
      length.days = std::clamp(static_cast<int>(d.weeks * 7 + d.days), 1, 366 * 100);
    } else {
      // Days and weeks are days of the calendar, the rest real time.
      length.nominal = true;
      length.nominal_days = static_cast<int>(d.weeks * 7 + d.days);
      length.nominal_seconds = d.hours * 3600LL + d.minutes * 60LL + d.seconds;
    }
  }
  // No end: a date lasts its day, a date-time is a moment.
  return length;
}

std::uint32_t Reader::details_of(RawEvent& e) {
  Details d{std::move(e.title), false, e.uid.substr(0, kMaxUidBytes)};
  for (const std::string& who : e.declined_by) d.declined = d.declined || own_.count(who) > 0;
  model_->details.push_back(std::move(d));
  return static_cast<std::uint32_t>(model_->details.size() - 1);
}

// An instance's key from an EXDATE or RECURRENCE-ID value: for a series of
// dates the date as written (Exchange writes a date-time at the organiser's
// midnight for an all-day instance), for a series of times its instant
// (a value without a zone is in the series' own).
std::int64_t Reader::key_in(const Series& s, const RawTime& t) {
  if (s.start.is_date) return day_number(t.wall);
  return place(t, s.start.zone).utc;
}

// Whether a value names a whole date of a series of times, and which
// (days since 1970).
bool Reader::date_in(const Series& s, const RawTime& t, std::int64_t& date) const {
  if (s.start.is_date || !t.is_date) return false;
  date = day_number(t.wall);
  return true;
}

// The rules, dates and exclusions of a recurring event, as the days ask for
// them; false when it has no instance but its start.
bool Reader::make_series(RawEvent& e, const Time& start, Series& s) {
  s.start = start;
  s.first = start.utc;
  const Zone& zone = *start.zone;
  bool unbounded = false;
  std::int64_t last = start.utc;
  for (const std::string& text : e.rules) {
    std::optional<icalrecurrencetype> parsed = parse_rule(text);
    if (!parsed) continue;  // a rule it cannot read leaves the event's other instances
    icalrecurrencetype& rule = *parsed;
    const bool as_written = icaltime_is_null_time(rule.until) && rule.count == 0;
    // UNTIL is often written in UTC while DTSTART is a local time: it is
    // kept as a wall time of the start's zone, the iterator's terms.
    if (!icaltime_is_null_time(rule.until)) {
      Wall until = wall_of(rule.until);
      if (icaltime_is_utc(rule.until)) until = zone.wall_at(wall_seconds(until));
      if (rule.until.is_date && !start.is_date) until = {until.year, until.month, until.day, 23, 59, 59};
      rule.until = ical_wall(start.is_date ? date_only(until) : until, start.is_date);
    }
    if (rule.count > 0) {
      // A counted rule is walked once, here, to the last of its instances.
      const std::optional<Wall> end = last_counted(rule, start.wall, start.is_date, meter_);
      if (!end) {
        if (meter_.spent()) return false;
        continue;
      }
      rule.count = 0;
      rule.until = ical_wall(*end, start.is_date);
    }
    if (icaltime_is_null_time(rule.until)) {
      unbounded = true;
    } else {
      last = std::max(last, zone.utc_of(wall_of(rule.until)) + 86400);
    }
    s.rules.push_back(as_written ? text : rule_text(rule));
  }
  for (const RawDate& r : e.rdates) {
    Rdate rdate{place(r.start, start.zone), std::nullopt};
    if (start.is_date) rdate.start = place({date_only(r.start.wall), true, false, 0}, start.zone);
    if (r.end) {
      rdate.exact = place(*r.end, rdate.start.zone).utc - rdate.start.utc;
    } else if (r.duration) {
      rdate.exact = icaldurationtype_as_int(*r.duration);
    }
    if (rdate.exact) *rdate.exact = std::max<std::int64_t>(0, *rdate.exact);
    s.first = std::min(s.first, rdate.start.utc);
    last = std::max(last, rdate.start.utc);
    s.reach_before = std::max(s.reach_before, rdate.exact.value_or(0));
    s.rdates.push_back(rdate);
  }
  if (s.rules.empty() && s.rdates.empty()) return false;
  std::sort(s.rdates.begin(), s.rdates.end(), [](const Rdate& a, const Rdate& b) { return a.start.utc < b.start.utc; });
  for (const RawTime& x : e.exdates) {
    std::int64_t date;
    if (date_in(s, x, date)) {
      s.excluded_dates.push_back(date);
    } else {
      s.excluded.push_back(key_in(s, x));
    }
  }
  std::sort(s.excluded.begin(), s.excluded.end());
  std::sort(s.excluded_dates.begin(), s.excluded_dates.end());
  s.first = std::min(s.first, start.utc);
  s.last = unbounded ? kForever : last;
  return true;
}

std::unique_ptr<Model> Reader::finish() {
  model_ = std::make_unique<Model>();
  model_->options = options_;
  model_->utc = keep(Zone(0));
  model_->local = builtin_zone(options_.local_zone);
  if (!model_->local) model_->local = keep(Zone(0));
  if (meter_.spent()) return nullptr;
  // Masters first, so that each override finds its series.
  std::unordered_map<std::string, std::size_t> series_of_uid;
  std::vector<std::size_t> overrides;
  std::unordered_map<std::string, std::vector<std::size_t>> single_of_uid;
  for (std::size_t i = 0; i < events_.size(); i++) {
    RawEvent& e = events_[i];
    if (e.recurrence_id) {
      overrides.push_back(i);
      continue;
    }
    if (e.cancelled) continue;
    const Time start = place(*e.start, model_->local);
    Series s;
    s.length = length_of(e, start);
    if (make_series(e, start, s)) {
      s.details = details_of(e);
      s.reach_before = std::max(s.reach_before, s.length.most());
      series_of_uid.try_emplace(e.uid, model_->series.size());
      model_->series.push_back(std::move(s));
    } else if (meter_.spent()) {
      return nullptr;
    } else {
      const Span span = span_of(start, s.length, *model_->local);
      single_of_uid[e.uid].push_back(model_->placed.size());
      model_->placed.push_back({span, s.length.all_day, details_of(e)});
    }
    if (meter_.spent()) return nullptr;
  }
  std::vector<bool> dropped(model_->placed.size(), false);
  for (std::size_t i : overrides) {
    RawEvent& e = events_[i];
    const auto master = series_of_uid.find(e.uid);
    Series* s = master == series_of_uid.end() ? nullptr : &model_->series[master->second];
    const Zone* floating = s ? s->start.zone : model_->local;
    const Time start = place(*e.start, model_->local);
    const Length length = length_of(e, start);
    std::optional<std::uint32_t> details;
    if (!e.cancelled) {
      details = details_of(e);
      model_->placed.push_back({span_of(start, length, *model_->local), length.all_day, *details});
      dropped.push_back(false);
    }
    if (!s) {
      // An override of a single event replaces it when it names its start.
      const auto single = single_of_uid.find(e.uid);
      if (single != single_of_uid.end() && e.recurrence_id) {
        const Time id = place(*e.recurrence_id, floating);
        for (std::size_t p : single->second) {
          if (model_->placed[p].span.start == id.utc) dropped[p] = true;
        }
      }
      continue;
    }
    std::int64_t date;
    if (date_in(*s, *e.recurrence_id, date)) {
      s->replaced_dates.push_back(date);
    } else {
      s->replaced.push_back(key_in(*s, *e.recurrence_id));
    }
    if (!e.this_and_future) continue;
    // Later instances move as this one moved, in wall time of the series' zone.
    Future f{key_in(*s, *e.recurrence_id), 0, e.cancelled, length, details.value_or(s->details)};
    if (start.is_date == s->start.is_date) {
      const Time id = place(*e.recurrence_id, s->start.zone);
      const Wall id_wall = s->start.is_date ? date_only(id.wall) : s->start.zone->wall_at(id.utc);
      const Wall moved = s->start.is_date ? start.wall : s->start.zone->wall_at(start.utc);
      f.shift = wall_seconds(moved) - wall_seconds(id_wall);
    }
    s->reach_before = std::max(s->reach_before, length.most() + std::max<std::int64_t>(0, f.shift));
    s->reach_after = std::max(s->reach_after, -f.shift);
    s->futures.push_back(f);
    if (meter_.spent()) return nullptr;
  }
  for (Series& s : model_->series) {
    std::sort(s.replaced.begin(), s.replaced.end());
    std::sort(s.replaced_dates.begin(), s.replaced_dates.end());
    std::stable_sort(s.futures.begin(), s.futures.end(), [](const Future& a, const Future& b) { return a.from < b.from; });
  }
  std::vector<Placed> placed;
  for (std::size_t i = 0; i < model_->placed.size(); i++) {
    if (dropped[i]) continue;
    const Placed& p = model_->placed[i];
    (p.span.end - p.span.start > kLongEvent ? model_->long_placed : placed).push_back(p);
  }
  std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.span.start < b.span.start; });
  model_->placed = std::move(placed);
  events_.clear();
  vtimezones_.clear();
  if (meter_.spent()) return nullptr;
  return std::move(model_);
}

}  // namespace

namespace {

Event event_of(const Span& span, bool all_day, const Details& d) {
  return {d.title, span.start * 1000, std::max(span.start, span.end) * 1000, all_day, d.declined, d.uid};
}

}  // namespace

bool Model::expand(const Series& s, std::int64_t lo, std::int64_t hi, const DayWindow& w, Meter& meter,
                             std::vector<Event>& out) const {
  struct Instance {
    Wall wall;
    std::int64_t utc;
    std::optional<std::int64_t> exact;
  };
  std::vector<Instance> found;
  const Zone& zone = *s.start.zone;
  if (s.start.utc >= lo && s.start.utc < hi) found.push_back({s.start.wall, s.start.utc, std::nullopt});
  if (!s.rules.empty()) {
    // Wall times of the zone around the span of instants: a margin for
    // the clocks' changes (a day for rules of days, where it costs little).
    const std::int64_t margin = s.start.is_date ? 86400 : 3 * 3600;
    const Wall from = wall_from_seconds(wall_seconds(zone.wall_at(lo)) - margin);
    const Wall to = wall_from_seconds(wall_seconds(zone.wall_at(hi)) + margin);
    std::vector<Wall> walls;
    for (const std::string& text : s.rules) {
      walls.clear();
      const std::optional<icalrecurrencetype> rule = parse_rule(text);
      if (rule && !rule_walls(*rule, s.start.wall, s.start.is_date, from, to, meter, walls)) return false;
      for (const Wall& wall : walls) {
        const std::int64_t utc = zone.utc_of(wall);
        if (utc >= lo && utc < hi) found.push_back({wall, utc, std::nullopt});
      }
    }
  }
  const auto first_rdate = std::lower_bound(s.rdates.begin(), s.rdates.end(), lo,
                                            [](const Rdate& r, std::int64_t v) { return r.start.utc < v; });
  for (auto r = first_rdate; r != s.rdates.end() && r->start.utc < hi; ++r) {
    found.push_back({r->start.wall, r->start.utc, r->exact});
  }
  std::stable_sort(found.begin(), found.end(), [](const Instance& a, const Instance& b) { return a.utc < b.utc; });
  std::int64_t previous = std::numeric_limits<std::int64_t>::min();
  for (const Instance& i : found) {
    if (!meter.charge(1, kRuleTooCostly)) return false;
    if (i.utc == previous) continue;  // an instance given twice (DTSTART and its rule, two rules)
    previous = i.utc;
    const std::int64_t key = s.key(i.wall, i.utc);
    if (contains(s.excluded, key) || contains(s.replaced, key)) continue;
    if (!s.start.is_date && (contains(s.excluded_dates, day_number(i.wall)) || contains(s.replaced_dates, day_number(i.wall)))) {
      continue;
    }
    Time start{i.wall, s.start.is_date, s.start.zone, i.utc};
    Length length = s.length;
    if (i.exact) {
      length = Length{};
      length.all_day = s.start.is_date;
      length.exact = *i.exact;
      if (s.start.is_date) length.days = static_cast<int>(std::max<std::int64_t>(1, (*i.exact + 43200) / 86400));
    }
    std::uint32_t details = s.details;
    // The last THISANDFUTURE override at or before this instance.
    const auto future = std::upper_bound(s.futures.begin(), s.futures.end(), key,
                                         [](std::int64_t k, const Future& f) { return k < f.from; });
    if (future != s.futures.begin()) {
      const Future& f = *std::prev(future);
      if (f.cancelled) continue;
      if (f.shift != 0) {
        start.wall = add_seconds(start.wall, f.shift);
        start.utc = zone.utc_of(start.wall);
      }
      length = f.length;
      details = f.details;
    }
    const Span span = span_of(start, length, *local);
    if (!w.overlaps(span, length.all_day)) continue;
    out.push_back(event_of(span, length.all_day, this->details[details]));
  }
  return true;
}

DayEvents Model::day(LocalDay d, Meter& meter) const {
  DayEvents result;
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.year < 1 || d.year > 9999 ||
      d.day > icaltime_days_in_month(d.month, d.year)) {
    result.error = "No such day";
    return result;
  }
  const Wall midnight{d.year, d.month, d.day, 0, 0, 0};
  const DayWindow w{local->utc_of({d.year, d.month, d.day, 8, 0, 0}), local->utc_of({d.year, d.month, d.day, 20, 0, 0}),
                    local->utc_of(midnight), local->utc_of(add_seconds(midnight, 86400))};
  const std::int64_t lo = std::min(w.midnight, w.from), hi = std::max(w.next_midnight, w.to);
  std::vector<Event>& out = result.events;
  // Events placed once: those starting within a long event's length of the day.
  const auto first = std::lower_bound(placed.begin(), placed.end(), lo - kLongEvent,
                                      [](const Placed& p, std::int64_t v) { return p.span.start < v; });
  for (auto p = first; p != placed.end() && p->span.start < hi; ++p) {
    if (w.overlaps(p->span, p->all_day)) out.push_back(event_of(p->span, p->all_day, details[p->details]));
  }
  for (const Placed& p : long_placed) {
    if (w.overlaps(p.span, p.all_day)) out.push_back(event_of(p.span, p.all_day, details[p.details]));
  }
  for (const Series& s : series) {
    const std::int64_t from = lo - s.reach_before, to = hi + s.reach_after;
    if (s.last < from || s.first >= to) continue;
    if (!expand(s, from, to, w, meter, out)) {
      result = DayEvents{};
      result.error = meter.reason();
      result.too_costly = true;
      return result;
    }
  }
  std::sort(out.begin(), out.end(), [](const Event& a, const Event& b) {
    return std::tie(a.start_ms, a.end_ms, a.title) < std::tie(b.start_ms, b.end_ms, b.title);
  });
  return result;
}

struct Calendar::Parts {
  std::unique_ptr<Model> model;
};

Calendar::Calendar(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
Calendar::~Calendar() = default;

Calendar::Reading Calendar::read(std::string_view ics, const Options& options) {
  quiet_library_errors();
  Reading reading;
  Meter meter(options.budget);
  Reader reader(options, meter);
  std::unique_ptr<Model> model;
  if (reader.read(ics)) model = reader.finish();
  if (!model) {
    reading.error = reader.error.empty() ? meter.reason() : reader.error;
    reading.too_costly = reader.error.empty() || reader.too_costly;
    return reading;
  }
  reading.calendar.reset(new Calendar(std::make_unique<Parts>(Parts{std::move(model)})));
  return reading;
}

DayEvents Calendar::events_on_day(LocalDay day) const {
  quiet_library_errors();
  Meter meter(parts_->model->options.budget);
  return parts_->model->day(day, meter);
}

DayEvents events_on_day(std::string_view ics, LocalDay day, const Options& options) {
  Calendar::Reading reading = Calendar::read(ics, options);
  if (!reading.calendar) {
    DayEvents failed;
    failed.error = std::move(reading.error);
    failed.too_costly = reading.too_costly;
    return failed;
  }
  return reading.calendar->events_on_day(day);
}

}  // namespace dayloft::calendar
