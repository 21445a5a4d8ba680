/*
 * Places wall times in time zones and maps calendar TZID names to IANA zones. A Zone keeps its
 * offset changes sorted by UTC instant. offset_at finds the last change at or before an instant by
 * binary search. utc_of tests the offsets that could apply near a wall time and keeps the one that
 * agrees with itself. The two name lookups scan a fixed table, and the display-name lookup first
 * strips the leading "(UTC±hh:mm) ".
 */
#include "core/calendar_zone.h"

#include <algorithm>
#include <optional>

namespace dayloft::calendar {

Zone::Zone(std::vector<std::pair<std::int64_t, int>> changes, int initial)
    : changes_(std::move(changes)), initial_(initial) {
  // The sort is stable, so changes with the same instant keep the order they were given in.
  // offset_at's upper_bound then lands past all of them, and the last one given wins.
  std::stable_sort(changes_.begin(), changes_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

int Zone::offset_at(std::int64_t utc) const {
  const auto after = std::upper_bound(changes_.begin(), changes_.end(), utc,
                                      [](std::int64_t t, const auto& change) { return t < change.first; });
  // upper_bound stops at the first change strictly later than utc, so a change at exactly utc is
  // already in force. With one change (100, 3600): utc 100 gives 3600, and utc 99 gives initial_.
  return after == changes_.begin() ? initial_ : std::prev(after)->second;
}

std::int64_t Zone::utc_of(const Wall& wall) const {
  const std::int64_t t = wall_seconds(wall);
  // The offsets that can be in force at this wall time: the one two days
  // before it and those of the changes within two days of it (no zone has
  // changed by more than a day at once).
  constexpr std::int64_t kNear = 2 * 86400;
  // This window and the one below are inclusive at both ends: every change whose instant lies in
  // [t - kNear, t + kNear].
  const auto first = std::lower_bound(changes_.begin(), changes_.end(), t - kNear,
                                      [](const auto& change, std::int64_t v) { return change.first < v; });
  const auto last = std::upper_bound(changes_.begin(), changes_.end(), t + kNear,
                                     [](std::int64_t v, const auto& change) { return v < change.first; });
  std::optional<int> earliest;  // the offset of the first occurrence
  const auto consider = [&](int offset) {
    // An offset fits if reading t with it lands on an instant where the zone really has that
    // offset. The largest fitting offset gives the earliest instant. Example: the clocks go back
    // from +7200 to +3600 at UTC 3600, and the wall time is t = 9000 (02:30). Offset 7200 gives
    // 1800, which is before the change, so it fits. Offset 3600 gives 5400, which is after the
    // change, so it also fits. 7200 is larger, so the result is 1800.
    if (offset_at(t - offset) == offset && (!earliest || offset > *earliest)) earliest = offset;
  };
  // This covers the offset in force when no change falls inside the window.
  consider(offset_at(t - kNear));
  for (auto c = first; c != last; ++c) consider(c->second);
  if (earliest) return t - *earliest;
  // In a gap: the change whose skipped wall times hold this one.
  for (auto c = first; c != last; ++c) {
    // This is the offset in force just before change c.
    const int before = c == changes_.begin() ? initial_ : std::prev(c)->second;
    // A change that raises the offset skips the wall times from c->first + before up to c->first +
    // c->second. Example: a change at 3600 from 3600 to 7200 skips [7200, 10800). A t of 9000
    // returns 5400, which is t read with the earlier offset.
    if (before < c->second && t >= c->first + before && t < c->first + c->second) return t - before;
  }
  // Reached only when no offset fits and no gap holds t. It reads t with the offset in force at t,
  // taken as if t were UTC.
  return t - offset_at(t);
}

namespace {

// The views point into string literals, so the views the lookups return stay valid for the whole
// program.
struct NamedZone {
  std::string_view windows;  // the zone's Windows name
  std::string_view display;  // Outlook's display name, less its "(UTC+hh:mm) "
  std::string_view iana;
};

// The zones people meet most, from the Unicode consortium's mapping of
// Windows zone names (the territory-neutral entry of each), with the display
// names Windows gives them.
constexpr NamedZone kZones[] = {
    {"Dateline Standard Time", "International Date Line West", "Etc/GMT+12"},
    {"UTC-11", "Coordinated Universal Time-11", "Etc/GMT+11"},
    {"Hawaiian Standard Time", "Hawaii", "Pacific/Honolulu"},
    {"Alaskan Standard Time", "Alaska", "America/Anchorage"},
    {"Pacific Standard Time", "Pacific Time (US & Canada)", "America/Los_Angeles"},
    {"US Mountain Standard Time", "Arizona", "America/Phoenix"},
    {"Mountain Standard Time", "Mountain Time (US & Canada)", "America/Denver"},
    {"Central America Standard Time", "Central America", "America/Guatemala"},
    {"Central Standard Time", "Central Time (US & Canada)", "America/Chicago"},
    {"Central Standard Time (Mexico)", "Guadalajara, Mexico City, Monterrey", "America/Mexico_City"},
    {"Canada Central Standard Time", "Saskatchewan", "America/Regina"},
    {"SA Pacific Standard Time", "Bogota, Lima, Quito, Rio Branco", "America/Bogota"},
    {"Eastern Standard Time", "Eastern Time (US & Canada)", "America/New_York"},
    {"US Eastern Standard Time", "Indiana (East)", "America/Indiana/Indianapolis"},
    {"Atlantic Standard Time", "Atlantic Time (Canada)", "America/Halifax"},
    {"Pacific SA Standard Time", "Santiago", "America/Santiago"},
    {"Newfoundland Standard Time", "Newfoundland", "America/St_Johns"},
    {"E. South America Standard Time", "Brasilia", "America/Sao_Paulo"},
    {"Argentina Standard Time", "City of Buenos Aires", "America/Argentina/Buenos_Aires"},
    {"UTC", "Coordinated Universal Time", "Etc/UTC"},
    {"GMT Standard Time", "Dublin, Edinburgh, Lisbon, London", "Europe/London"},
    {"Greenwich Standard Time", "Monrovia, Reykjavik", "Atlantic/Reykjavik"},
    {"W. Europe Standard Time", "Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna", "Europe/Berlin"},
    {"Central Europe Standard Time", "Belgrade, Bratislava, Budapest, Ljubljana, Prague", "Europe/Budapest"},
    {"Romance Standard Time", "Brussels, Copenhagen, Madrid, Paris", "Europe/Paris"},
    {"Central European Standard Time", "Sarajevo, Skopje, Warsaw, Zagreb", "Europe/Warsaw"},
    {"W. Central Africa Standard Time", "West Central Africa", "Africa/Lagos"},
    {"GTB Standard Time", "Athens, Bucharest", "Europe/Bucharest"},
    {"E. Europe Standard Time", "Chisinau", "Europe/Chisinau"},
    {"FLE Standard Time", "Helsinki, Kyiv, Riga, Sofia, Tallinn, Vilnius", "Europe/Kiev"},
    {"Israel Standard Time", "Jerusalem", "Asia/Jerusalem"},
    {"Egypt Standard Time", "Cairo", "Africa/Cairo"},
    {"South Africa Standard Time", "Harare, Pretoria", "Africa/Johannesburg"},
    {"Turkey Standard Time", "Istanbul", "Europe/Istanbul"},
    {"Russian Standard Time", "Moscow, St. Petersburg", "Europe/Moscow"},
    {"Arabian Standard Time", "Abu Dhabi, Muscat", "Asia/Dubai"},
    {"Iran Standard Time", "Tehran", "Asia/Tehran"},
    {"Pakistan Standard Time", "Islamabad, Karachi", "Asia/Karachi"},
    {"India Standard Time", "Chennai, Kolkata, Mumbai, New Delhi", "Asia/Kolkata"},
    {"Nepal Standard Time", "Kathmandu", "Asia/Kathmandu"},
    {"Bangladesh Standard Time", "Dhaka", "Asia/Dhaka"},
    {"SE Asia Standard Time", "Bangkok, Hanoi, Jakarta", "Asia/Bangkok"},
    {"China Standard Time", "Beijing, Chongqing, Hong Kong, Urumqi", "Asia/Shanghai"},
    {"Singapore Standard Time", "Kuala Lumpur, Singapore", "Asia/Singapore"},
    {"Taipei Standard Time", "Taipei", "Asia/Taipei"},
    {"Tokyo Standard Time", "Osaka, Sapporo, Tokyo", "Asia/Tokyo"},
    {"Korea Standard Time", "Seoul", "Asia/Seoul"},
    {"W. Australia Standard Time", "Perth", "Australia/Perth"},
    {"AUS Central Standard Time", "Darwin", "Australia/Darwin"},
    {"Cen. Australia Standard Time", "Adelaide", "Australia/Adelaide"},
    {"E. Australia Standard Time", "Brisbane", "Australia/Brisbane"},
    {"AUS Eastern Standard Time", "Canberra, Melbourne, Sydney", "Australia/Sydney"},
    {"Tasmania Standard Time", "Hobart", "Australia/Hobart"},
    {"New Zealand Standard Time", "Auckland, Wellington", "Pacific/Auckland"},
};

bool digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The display name less its offset: "(UTC-05:00) ", "(UTC) " or, as older
// versions wrote it, "(GMT-05:00) ".
std::optional<std::string_view> without_offset(std::string_view name) {
  // The length check of 6 admits the shortest form, "(UTC) ", and it also keeps the substr calls
  // within the string.
  if (name.size() < 6 || name[0] != '(' || (name.substr(1, 3) != "UTC" && name.substr(1, 3) != "GMT")) {
    return std::nullopt;
  }
  std::string_view rest = name.substr(4);
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    // The sign and "hh:mm" take 6 characters. Only their digits are checked, not their ranges.
    // "-05:00) Eastern…" leaves ") Eastern…".
    if (rest.size() < 6 || !digits(rest.substr(1, 2)) || rest[3] != ':' || !digits(rest.substr(4, 2))) return std::nullopt;
    rest.remove_prefix(6);
  }
  // substr clamps to the string's length, so a rest shorter than two characters just fails to
  // match.
  if (rest.substr(0, 2) != ") ") return std::nullopt;
  return rest.substr(2);
}

}  // namespace

// The match is exact and case-sensitive, and it returns the first table entry with that name.
std::string_view iana_zone_for_windows_name(std::string_view windows_name) {
  for (const NamedZone& z : kZones) {
    if (z.windows == windows_name) return z.iana;
  }
  // An empty view means the name is not in the table.
  return {};
}

std::string_view iana_zone_for_display_name(std::string_view display_name) {
  const std::optional<std::string_view> place = without_offset(display_name);
  if (!place) return {};
  for (const NamedZone& z : kZones) {
    // Only the place text is compared, so the offset written in the name has no effect on which
    // zone is chosen.
    if (z.display == *place) return z.iana;
  }
  return {};
}

}  // namespace dayloft::calendar
