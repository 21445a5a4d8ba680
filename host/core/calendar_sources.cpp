/*
 * Turns what the user gives into a calendar source and supports fetching, reading and showing it.
 * read_source_argument sorts an argument into a file or a subscription address; source_identity
 * brings a location to one form, so that differently written forms of one calendar compare equal;
 * cache and key names hash the address. Refresh timing, conditional headers, response verdicts and
 * refusal texts drive fetching. keep_given and day_json choose a day's events under a shared
 * limit, and schedule_ics writes blocks out as an iCalendar text.
 */
#include "core/calendar_sources.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "core/app_address.h"
#include "core/ascii.h"
#include "core/civil_time.h"
#include "core/backups.h"
#include "core/glib_fence.h"

namespace dayloft::calendars {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) { return ascii::to_lower(c); });
  return out;
}

// The scheme of "scheme://...", lower-cased, or "" when `text` does not start
// with one. A path never has "://" right after its first segment, so a file
// named "notes:work.ics" stays a file.
std::string scheme_of(std::string_view text) {
  const std::size_t colon = text.find("://");
  if (colon == std::string_view::npos || colon == 0) return {};
  const std::string_view scheme = text.substr(0, colon);
  if (!ascii::is_alpha(scheme[0])) return {};
  for (char c : scheme) {
    if (!ascii::is_alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return {};
  }
  return lower(scheme);
}

// The authority of "scheme://authority/path?query": up to the first '/', '?' or '#'.
std::string_view authority_of(std::string_view address) {
  const std::size_t start = address.find("://");
  if (start == std::string_view::npos) return {};
  const std::string_view rest = address.substr(start + 3);
  return rest.substr(0, rest.find_first_of("/?#"));
}

// A refusal is told by its problem; its kind and location are left at file and empty.
SourceArgument refused(std::string problem) { return {SourceKind::kFile, {}, std::move(problem)}; }

void replace_all(std::string& text, std::string_view what, std::string_view with) {
  if (what.empty()) return;
  // The search resumes after the inserted text, so a replacement that contains `what` is not
  // replaced again.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

std::string day_text(calendar::LocalDay day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
  return text;
}

}  // namespace

SourceArgument read_source_argument(std::string_view argument) {
  if (argument.empty()) return refused("no file or address was given");
  for (char c : argument) {
    // Only bytes below 0x20 and DEL are refused; bytes of 0x80 and above, as in UTF-8 names, pass.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return refused("it holds control characters");
  }
  const std::string scheme = scheme_of(argument);
  if (scheme.empty()) return {SourceKind::kFile, std::string(argument), std::nullopt};
  if (scheme == "file") {
    const std::string_view host = authority_of(argument);
    if (!host.empty() && lower(host) != "localhost") return refused("a file:// address must name a file on this computer");
    std::string_view path = argument.substr(argument.find("://") + 3 + host.size());
    path = path.substr(0, path.find_first_of("?#"));
    if (path.empty() || path == "/") return refused("the file:// address names no file");
    return {SourceKind::kFile, ascii::percent_decode_bytes(path), std::nullopt};
  }
  std::string address(argument);
  if (scheme == "webcal" || scheme == "webcals") {
    address = "https" + address.substr(scheme.size());
  } else if (scheme == "https" || scheme == "http") {
    address = scheme + address.substr(scheme.size());
  } else {
    return refused("only files and https://, http:// and webcal:// addresses can be added (not " + scheme + "://)");
  }
  if (address.find(' ') != std::string::npos) return refused("the address holds spaces");
  if (address_host(address).empty()) return refused("the address names no host");
  const fence::ParsedUri parsed = fence::parse_uri(address);
  if (!parsed.parts) return refused("the address is not a valid address");
  return {SourceKind::kSubscription, std::move(address), std::nullopt};
}

namespace {

// RFC 3986's unreserved characters: an escape of one of them means the same
// as the character itself.
bool unreserved(char c) { return ascii::is_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

// `text` with its escapes in one form: those of unreserved characters
// decoded, the others in upper case.
std::string same_escapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two hex digits after '%'; a '%' too near the end or followed by non-hex
    // characters is copied unchanged.
    const int high = text[i] == '%' && i + 2 < text.size() ? ascii::hex_value(text[i + 1]) : -1;
    const int low = high >= 0 ? ascii::hex_value(text[i + 2]) : -1;
    if (low < 0) {
      out += text[i];
      continue;
    }
    // Example: "%7e" decodes to '~' and is written plain; "%2f" is '/', not unreserved, and
    // becomes "%2F".
    const char decoded = static_cast<char>(high * 16 + low);
    if (unreserved(decoded)) {
      out += decoded;
    } else {
      constexpr char kHex[] = "0123456789ABCDEF";
      out += {'%', kHex[high], kHex[low]};
    }
    i += 2;
  }
  return out;
}

// `path` with its "." and ".." segments taken out and, for a file's path,
// its repeated slashes and a final slash; a ".." at the top stays there.
std::string without_dot_segments(std::string_view path, bool file) {
  // For an address "a/b/.." gives "a/"; for a file "/x//y/../z/" gives "/x/z".
  const bool absolute = path.starts_with('/');
  std::vector<std::string_view> kept;
  bool ends_in_folder = false;
  std::size_t at = absolute ? 1 : 0;
  // Using <= lets the empty segment after a trailing slash be seen, which is what sets
  // ends_in_folder.
  while (at <= path.size()) {
    const std::size_t end = std::min(path.find('/', at), path.size());
    const std::string_view segment = path.substr(at, end - at);
    ends_in_folder = segment.empty() || segment == "." || segment == "..";
    if (segment == "..") {
      // A ".." at the top of an absolute path is dropped ("/../a" gives "/a"); at the top of a
      // relative one it is kept ("../a" stays).
      if (!kept.empty() && kept.back() != "..") kept.pop_back();
      else if (!absolute) kept.push_back(segment);
    } else if (segment != "." && !(file && segment.empty())) {
      kept.push_back(segment);
    }
    at = end + 1;
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i) out += '/';
    out += kept[i];
  }
  // An address's "a/b/" and "a/b/.." name a folder, a file's never.
  if (!file && ends_in_folder && !kept.empty() && !kept.back().empty()) out += '/';
  return out;
}

}  // namespace

std::string source_identity(SourceKind kind, std::string_view location) {
  // A file's path keeps its case and escapes; only dot segments and extra slashes go.
  if (kind == SourceKind::kFile) return without_dot_segments(location, true);
  const std::string scheme = scheme_of(location);
  const std::string_view authority = authority_of(location);
  std::string_view rest = location.substr(location.find("://") + 3 + authority.size());
  // The fragment is cut before the query is split, so "#x?y" yields no query.
  rest = rest.substr(0, rest.find('#'));
  const std::size_t query_at = rest.find('?');
  const std::string_view path = rest.substr(0, query_at);
  const std::string_view query = query_at == std::string_view::npos ? std::string_view() : rest.substr(query_at);

  std::string_view host = authority;
  std::string user;
  if (const std::size_t at = host.rfind('@'); at != std::string_view::npos) {
    // The user part, with its '@', keeps its case; only its escapes are brought to one form.
    user = same_escapes(host.substr(0, at + 1));
    host.remove_prefix(at + 1);
  }
  std::string_view port;
  // For a bracketed IPv6 host the port colon is searched after ']', so "[::1]:8080" splits at the
  // colon after the bracket.
  const std::size_t colon = host.find(':', host.starts_with('[') ? host.find(']') : 0);
  if (colon != std::string_view::npos) {
    port = host.substr(colon + 1);
    host = host.substr(0, colon);
  }
  std::string name = lower(same_escapes(host));
  // A trailing dot is dropped, so "example.com." and "example.com" match.
  if (name.size() > 1 && name.back() == '.') name.pop_back();
  while (port.size() > 1 && port.front() == '0') port.remove_prefix(1);
  const bool default_port = port.empty() || (scheme == "https" && port == "443") || (scheme == "http" && port == "80");
  std::string out = scheme + "://" + user + name;
  if (!default_port) out += ":" + std::string(port);
  out += path.empty() ? std::string("/") : without_dot_segments(same_escapes(path), false);
  return out + same_escapes(query);
}

std::string already_added(std::string_view title) {
  return "\u201C" + std::string(title) + "\u201D is already among your calendars";
}

std::string address_host(std::string_view address) {
  std::string_view host = authority_of(address);
  if (const std::size_t at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
  if (host.starts_with('[')) {
    const std::size_t close = host.find(']');
    // A bracketed host keeps its brackets and case; without a closing ']' there is no host.
    return close == std::string_view::npos ? std::string() : std::string(host.substr(0, close + 1));
  }
  return lower(host.substr(0, host.find(':')));
}

SourceTitle source_title(SourceKind kind, std::string_view location, std::string_view label) {
  if (kind == SourceKind::kSubscription) {
    std::string host = address_host(location);
    return {label.empty() ? host : std::string(label), host};
  }
  const std::size_t slash = location.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? location : location.substr(slash + 1);
  // A file is titled by its last path segment; name and path go through repair_utf8, as a path's
  // bytes need not be UTF-8.
  return {label.empty() ? fence::repair_utf8(name) : std::string(label), fence::repair_utf8(location)};
}

std::string without_address(std::string_view text, std::string_view address) {
  std::string out(text);
  const std::string host = address_host(address);
  // An address with no host is shown in the text as "the server".
  const std::string shown = host.empty() ? std::string("the server") : host;
  // The whole address first, then its webcal form, then what follows the host.
  replace_all(out, address, shown);
  if (address.starts_with("https://")) replace_all(out, "webcal://" + std::string(address.substr(8)), shown);
  const std::string_view authority = authority_of(address);
  const std::size_t after = address.find("://");
  if (after != std::string_view::npos) {
    const std::string_view tail = address.substr(after + 3 + authority.size());
    // The tail is removed only when longer than one character, so a lone "/" is not stripped from
    // the whole text.
    if (tail.size() > 1) replace_all(out, tail, "");
    // Credentials in the authority are as secret as the path.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
      replace_all(out, authority.substr(0, at + 1), "");
    }
  }
  return out;
}

// The SHA-256 hex of the address, so one address always maps to one file and none of its
// characters reach the file system.
std::string cache_file_name(std::string_view address) { return fence::sha256_hex(address) + ".ics"; }

std::string cache_state_file_name(std::string_view address) { return fence::sha256_hex(address) + ".state"; }

Clock::time_point refresh_due(std::optional<Clock::time_point> last_attempt, Clock::time_point now) {
  // A source never tried is due at once.
  if (!last_attempt) return now;
  return *last_attempt + kRefreshPeriod;
}

std::optional<std::chrono::seconds> refresh_wait(const std::vector<std::optional<Clock::time_point>>& last_attempts,
                                                 Clock::time_point now) {
  std::optional<Clock::time_point> next;
  for (const std::optional<Clock::time_point>& attempt : last_attempts) {
    const Clock::time_point due = refresh_due(attempt, now);
    if (!next || due < *next) next = due;
  }
  if (!next) return std::nullopt;
  // Nothing when there are no sources; otherwise at least one second, even when overdue, and
  // truncated: due in 2.9 s gives 2 s.
  return std::max(std::chrono::seconds(1), std::chrono::duration_cast<std::chrono::seconds>(*next - now));
}

const DayPart* DayMemo::find(calendar::LocalDay day, const std::string& zone) const {
  // Keyed by date and zone name together, so one date in two zones is remembered apart.
  const auto known = days_.find(std::make_tuple(day.year, day.month, day.day, zone));
  return known == days_.end() ? nullptr : &known->second;
}

const DayPart& DayMemo::remember(calendar::LocalDay day, const std::string& zone, DayPart part) {
  auto key = std::make_tuple(day.year, day.month, day.day, zone);
  // When full, a new key clears the whole memo instead of evicting one entry; replacing a known
  // key never clears.
  if (days_.size() >= kRememberedDays && !days_.count(key)) days_.clear();
  return days_.insert_or_assign(std::move(key), std::move(part)).first->second;
}

std::string_view source_kind_name(SourceKind kind) { return kind == SourceKind::kFile ? "file" : "subscription"; }

std::optional<SourceKind> source_kind_named(std::string_view name) {
  for (const SourceKind kind : {SourceKind::kFile, SourceKind::kSubscription}) {
    // The inverse of source_kind_name; any other name gives nothing.
    if (name == source_kind_name(kind)) return kind;
  }
  return std::nullopt;
}

std::string local_zone(std::string_view tz_variable, std::string_view system_zone) {
  // A leading ':' is dropped; a value starting with '/' is a file path, not a zone name, so
  // ":/etc/localtime" falls to the system zone while ":Europe/Paris" gives "Europe/Paris".
  if (!tz_variable.empty() && tz_variable[0] == ':') tz_variable.remove_prefix(1);
  if (!tz_variable.empty() && tz_variable[0] != '/') return std::string(tz_variable);
  if (!system_zone.empty() && system_zone[0] != '/') return std::string(system_zone);
  return "UTC";
}

std::optional<std::string> body_size_refusal(std::uint64_t size) {
  // A size equal to the limit is accepted.
  if (size <= kSubscriptionLimit) return std::nullopt;
  return std::string("the calendar is larger than 10 MiB");
}

std::vector<std::pair<std::string, std::string>> conditional_headers(const Validators& validators, bool have_copy) {
  std::vector<std::pair<std::string, std::string>> headers;
  // Validators are sent only with a kept copy, since judge_response fails a 304 that has no copy.
  if (!have_copy) return headers;
  if (!validators.etag.empty()) headers.emplace_back("If-None-Match", validators.etag);
  if (!validators.last_modified.empty()) headers.emplace_back("If-Modified-Since", validators.last_modified);
  return headers;
}

ResponseJudgement judge_response(int status, bool have_copy, std::optional<std::uint64_t> content_length) {
  const std::string code = " (HTTP " + std::to_string(status) + ")";
  if (status == 200) {
    // Only a declared Content-Length is checked here; a 200 without one is a new copy.
    if (content_length) {
      if (auto refusal = body_size_refusal(*content_length)) return {Verdict::kFailed, *refusal};
    }
    return {Verdict::kNewCopy, {}};
  }
  if (status == 304) {
    if (have_copy) return {Verdict::kUnchanged, {}};
    return {Verdict::kFailed, "the server answered \"not modified\" with no copy kept" + code};
  }
  if (status == 401 || status == 403) return {Verdict::kFailed, "the server refused access" + code};
  if (status == 404 || status == 410) return {Verdict::kFailed, "the calendar is not on the server any more" + code};
  if (status == 429) return {Verdict::kFailed, "the server asks to be called less often" + code};
  if (status >= 500 && status < 600) return {Verdict::kFailed, "the server failed" + code};
  // Reached only by 3xx codes other than 304, which is handled above.
  if (status >= 300 && status < 400) return {Verdict::kFailed, "the server redirected too often or nowhere" + code};
  // Covers 1xx, other 2xx and 4xx codes not named above.
  return {Verdict::kFailed, "the server gave no calendar" + code};
}

bool given_before(const calendar::Event& a, const calendar::Event& b) {
  // Preference order: accepted before declined, all-day before timed (!all_day is false for them),
  // then start, end and title.
  return std::make_tuple(a.declined, !a.all_day, a.start_ms, a.end_ms, std::string_view(a.title)) <
         std::make_tuple(b.declined, !b.all_day, b.start_ms, b.end_ms, std::string_view(b.title));
}

namespace {

bool by_start(const calendar::Event& a, const calendar::Event& b) {
  return std::tie(a.start_ms, a.end_ms) < std::tie(b.start_ms, b.end_ms);
}

}  // namespace

std::size_t keep_given(std::vector<calendar::Event>& events, std::size_t limit) {
  if (events.size() <= limit) return 0;
  const std::size_t left_out = events.size() - limit;
  // The `limit` most preferred events are moved to the front in no set order, then cut and
  // re-sorted by start and end.
  std::nth_element(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(limit), events.end(), given_before);
  events.resize(limit);
  std::stable_sort(events.begin(), events.end(), by_start);
  return left_out;
}

namespace {

// `text` from its first character that is not white space, lower-cased, at most `length` bytes.
std::string opening(std::string_view text, std::size_t length) {
  std::size_t start = 0;
  // Only one byte-order mark is skipped.
  if (text.starts_with("\xEF\xBB\xBF")) start = 3;  // a byte-order mark
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t' || text[start] == '\r' || text[start] == '\n')) {
    ++start;
  }
  return lower(text.substr(start, length));
}

}  // namespace

std::string answer_refusal(std::string_view body, std::string_view reader_error) {
  // Only the first 512 bytes after leading white space are looked at, lower-cased.
  const std::string start = opening(body, 512);
  if (start.empty()) return "the server's answer is empty";
  // A leading '<' is taken as HTML or XML.
  if (start.starts_with("<")) return "the server's answer is not a calendar (it looks like a web page)";
  if (start.starts_with("begin:vcard")) return "the server's answer is not a calendar (it is a contact card)";
  return "the server's answer is not a calendar: " + std::string(reader_error);
}

std::string too_costly_problem(std::string_view reason) { return "too costly to read: " + std::string(reason); }

std::string unreadable_problem(std::string_view reason) {
  return "it is not a calendar that can be read: " + std::string(reason);
}

// The same hash cache_file_name uses, without its extension.
std::string source_key(std::string_view location) { return fence::sha256_hex(location); }

std::string paused_notice(std::string_view product, std::string_view title) {
  return std::string(product) + " closed while reading the calendar \u201C" + std::string(title) +
         "\u201D. Calendars are paused.";
}

std::string day_json(calendar::LocalDay day, const std::vector<SourceDay>& sources) {
  struct Row {
    const calendar::Event* event;
    const std::string* source;
  };
  // Each source's events in the order they are given, and its share. An
  // event already given by a source before it (the same UID and start: an
  // invitation in the user's own calendar and in a shared one) is that
  // source's, and given once; its place in the limit is not taken twice.
  std::vector<std::vector<Row>> given(sources.size());
  // Views into the UIDs held by `sources`, which outlive this call.
  std::set<std::pair<std::string_view, std::int64_t>> seen;
  std::size_t more = 0;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    for (const calendar::Event& event : sources[i].events) {
      // Events without a UID are never taken as repeats.
      if (!event.uid.empty() && seen.count({event.uid, event.start_ms})) continue;
      given[i].push_back({&event, &sources[i].label});
    }
    // Only after the source: one calendar's own repeats are its own to show.
    for (const Row& row : given[i]) {
      if (!row.event->uid.empty()) seen.insert({row.event->uid, row.event->start_ms});
    }
    // Sorted by preference so that a source's share takes its preferred events.
    std::stable_sort(given[i].begin(), given[i].end(),
                     [](const Row& a, const Row& b) { return given_before(*a.event, *b.event); });
    // left_out counts events the source already dropped through keep_given.
    more += sources[i].left_out;
  }
  // The shares, smallest source first: each takes at most an even part of
  // the room left, and what it leaves goes to the larger ones after it.
  std::vector<std::size_t> smallest_first(sources.size());
  for (std::size_t i = 0; i < smallest_first.size(); ++i) smallest_first[i] = i;
  std::stable_sort(smallest_first.begin(), smallest_first.end(),
                   [&given](std::size_t a, std::size_t b) { return given[a].size() < given[b].size(); });
  std::vector<std::size_t> share(sources.size());
  std::size_t room = kDayEventLimit;
  for (std::size_t n = 0; n < smallest_first.size(); ++n) {
    const std::size_t i = smallest_first[n];
    // Example with room 10 and sources of 1, 4 and 9 events: min(1, 10/3) = 1 leaves 9; min(4,
    // 9/2) = 4 leaves 5; min(9, 5/1) = 5, and its other 4 are counted in more.
    share[i] = std::min(given[i].size(), room / (smallest_first.size() - n));
    more += given[i].size() - share[i];
    room -= share[i];
  }
  std::vector<Row> rows;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    rows.insert(rows.end(), given[i].begin(), given[i].begin() + static_cast<std::ptrdiff_t>(share[i]));
  }
  // Stable, so events with equal times keep their order by source and then preference.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return by_start(*a.event, *b.event); });
  std::string out = "{\"day\":\"" + day_text(day) + "\",\"events\":[";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const calendar::Event& e = *rows[i].event;
    if (i) out += ',';
    out += "{\"source\":" + json_string(fence::repair_utf8(*rows[i].source)) +
           ",\"title\":" + json_string(fence::repair_utf8(e.title)) + ",\"start\":" + std::to_string(e.start_ms) +
           ",\"end\":" + std::to_string(e.end_ms) + ",\"allDay\":" + (e.all_day ? "true" : "false") +
           ",\"declined\":" + (e.declined ? "true" : "false") + "}";
  }
  out += "],\"more\":" + std::to_string(more) + ",\"errors\":[";
  bool first = true;
  for (const SourceDay& source : sources) {
    // A source can have both events and an error; only the error is listed here.
    if (source.error.empty()) continue;
    if (!first) out += ',';
    first = false;
    out += "{\"source\":" + json_string(fence::repair_utf8(source.label)) +
           ",\"error\":" + json_string(fence::repair_utf8(source.error)) + "}";
  }
  return out + "]}";
}

EventsRequest read_events_request(std::string_view url, std::string_view origin) {
  EventsRequest request;
  const std::optional<AppAddress> address = app_address(url, origin);
  if (!address || address->path != kEventsPath) return request;
  request.matches = true;
  for (const auto& [name, value] : query_pairs(address->query)) {
    // Only "1" sets shown; any other value clears it. With repeated "day" the last wins, and an
    // invalid one clears an earlier one.
    if (name == "shown") request.shown = value == "1";
    if (name != "day") continue;
    // backup_file_day checks a "YYYY-MM-DD" date down to the month's length.
    const std::optional<LocalDay> day = backup_file_day(std::string(value) + ".json");
    if (day) request.day = calendar::LocalDay{day->year, day->month, day->day};
    else request.day.reset();
  }
  return request;
}

std::string calendars_changed_script() {
  // The event name is written as a JSON string, which is also a valid script literal.
  return "window.dispatchEvent(new CustomEvent(" + json_string(kCalendarsChangedEvent) + "));";
}

namespace {

// TEXT values escape backslash, semicolon, comma and line breaks.
std::string ics_text(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case ';': out += "\\;"; break;
      case ',': out += "\\,"; break;
      case '\n': out += "\\n"; break;
      // A CR is dropped so that CRLF becomes one "\n" escape.
      case '\r': break;
      default:
        // Other control bytes are dropped; tab and bytes of 0x80 and above are kept.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
    }
  }
  return out;
}

// Content lines are folded at 75 octets, never inside a UTF-8 sequence.
void add_line(std::string& out, const std::string& line) {
  // Example: a 200-byte ASCII line becomes pieces of 75, 74 and 51 bytes, each after the first led
  // by a space.
  std::size_t start = 0, width = 75;
  while (line.size() - start > width) {
    std::size_t cut = start + width;
    while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out.append(line, start, cut - start);
    out += "\r\n ";
    start = cut;
    width = 74;  // the leading space counts
  }
  out.append(line, start, std::string::npos);
  out += "\r\n";
}

std::string utc_stamp(std::int64_t ms) {
  // The civil date of the instant in UTC, so that no time zone is involved.
  const calendar::Wall w = calendar::wall_from_seconds(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", w.year, w.month, w.day, w.hour, w.minute, w.second);
  return text;
}

}  // namespace

std::string schedule_ics(const std::vector<Block>& blocks, std::int64_t now_ms) {
  std::string out;
  add_line(out, "BEGIN:VCALENDAR");
  add_line(out, "VERSION:2.0");
  add_line(out, "PRODID:-//Dayloft//Schedule//EN");
  add_line(out, "CALSCALE:GREGORIAN");
  add_line(out, "X-WR-CALNAME:Dayloft schedule");
  // One DTSTAMP, taken from now_ms, serves every event.
  const std::string stamp = utc_stamp(now_ms);
  for (const Block& block : blocks) {
    add_line(out, "BEGIN:VEVENT");
    // A block keeps one UID as long as its instance_id stays the same.
    add_line(out, "UID:" + ics_text(block.instance_id) + "@dayloft");
    add_line(out, "DTSTAMP:" + stamp);
    // Times are written in UTC with 'Z', so no VTIMEZONE is needed.
    add_line(out, "DTSTART:" + utc_stamp(block.start_ms));
    // An end before the start is raised to the start, giving a zero-length event.
    add_line(out, "DTEND:" + utc_stamp(std::max(block.end_ms, block.start_ms)));
    add_line(out, "SUMMARY:" + ics_text(fence::repair_utf8(block.title)));
    add_line(out, "TRANSP:OPAQUE");
    add_line(out, "END:VEVENT");
  }
  add_line(out, "END:VCALENDAR");
  return out;
}

}  // namespace dayloft::calendars
