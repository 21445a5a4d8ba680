#pragma once
// The user's calendar sources as the host keeps them: iCalendar files on disk
// and subscriptions by address. These are the rules for reading what the user
// gives, for showing a source without giving its address away (a subscription
// address usually grants read access to someone's calendar), for caching and
// refreshing subscriptions, for judging a server's answer, and for what the
// page is told about a day. Pure: the shell does the reading and fetching.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/calendar.h"

namespace dayloft::calendars {

enum class SourceKind { kFile, kSubscription };

// The word a kind is stored under in the sources' settings file, and the kind
// a stored word names (nothing for a word of a later version).
std::string_view source_kind_name(SourceKind kind);
std::optional<SourceKind> source_kind_named(std::string_view name);

// The user's zone as an IANA name, for reading calendars: the TZ variable's
// when it names a zone (":Europe/Berlin" or "Europe/Berlin", not a file's
// path), else the system's as the platform identifies it, else UTC.
std::string local_zone(std::string_view tz_variable, std::string_view system_zone);

// What the user typed or chose, understood.
struct SourceArgument {
  SourceKind kind = SourceKind::kFile;
  // A file: the path as given (relative to where it was given) or, from a
  // file:// address, the absolute path. A subscription: the address to fetch,
  // webcal:// already turned into https://.
  std::string location;
  // Why the argument cannot be a source; `location` is then empty.
  std::optional<std::string> problem;
};

// Reads a source argument: a path, a file:// address, or an https://,
// http:// or webcal:// (meaning https://) address. Any other address is
// refused, with a message that does not repeat it.
SourceArgument read_source_argument(std::string_view argument);

// What tells two sources apart: the same file or the same address however
// it was written, so that one is not added twice. A file: its path with
// repeated slashes, "." and ".." taken out, as GLib makes a path given on
// the command line (a link, or another name of the same file, is for the
// store to see on the file system). A subscription: its address with the
// scheme and host in lower case, the host's final dot, the scheme's default
// port, the fragment (never sent) and the "." and ".." of its path taken
// out, an empty path as "/", and percent escapes in one case, those of
// characters that need none decoded. Its user, path and query are otherwise
// kept as written: they may change what the server gives.
std::string source_identity(SourceKind kind, std::string_view location);

// Why a source is not added when it is already there: "“Team” is already
// among your calendars", with the title the Calendars window shows for it.
std::string already_added(std::string_view title);

// The host name of a subscription address ("calendar.example.org"), "" when
// it has none. Credentials and port are left out.
std::string address_host(std::string_view address);

// A source as the user sees it: the title of its row and the line under it.
struct SourceTitle {
  std::string title;
  std::string detail;
};

// A file: its label, or else its file name, with its full path under it. A
// subscription: its label, or else its host, with the host under it; never
// any more of the address.
SourceTitle source_title(SourceKind kind, std::string_view location, std::string_view label);

// `text` (an error message from the network or TLS library) with the
// address, and its path and query wherever they appear on their own, replaced
// by the host name, so that a message can be shown and logged.
std::string without_address(std::string_view text, std::string_view address);

// The file name of a subscription's cached copy in the data folder: the
// SHA-256 of its address, so that the folder's listing does not reveal it.
std::string cache_file_name(std::string_view address);
// The file beside it with the validators of the cached copy.
std::string cache_state_file_name(std::string_view address);

// When a subscription is fetched: at once when it has never been tried in
// this run (at start, or when just added), then every 30 minutes after the
// last attempt, whether it worked or not.
using Clock = std::chrono::steady_clock;
inline constexpr Clock::duration kRefreshPeriod = std::chrono::minutes(30);
Clock::time_point refresh_due(std::optional<Clock::time_point> last_attempt, Clock::time_point now);

// How long to wait for the first of the subscriptions to be due, given the
// last attempt of each one not being fetched now; nothing without any. At
// least a second, so that one already due is fetched from a timer of its own.
std::optional<std::chrono::seconds> refresh_wait(const std::vector<std::optional<Clock::time_point>>& last_attempts,
                                                 Clock::time_point now);

// How long a fetch may take before it fails.
inline constexpr std::chrono::seconds kFetchTimeout{30};

// How many fetches may run at once, to one host or to all: the subscriptions
// of one service share its host, and each waits for its server; a slow one
// must not hold back the others behind it.
inline constexpr unsigned kFetchConnections = 16;

// A subscription's body above this size is refused, however the server sends it.
inline constexpr std::uint64_t kSubscriptionLimit = 10 * 1024 * 1024;

// Why a body of `size` bytes (so far, or as announced) is refused, or nothing.
std::optional<std::string> body_size_refusal(std::uint64_t size);

// The validators of a cached copy, as the server gave them.
struct Validators {
  std::string etag;
  std::string last_modified;
  bool operator==(const Validators&) const = default;
};

// The headers of a conditional request for a subscription whose cached copy
// carries `validators`: If-None-Match and If-Modified-Since as far as known.
// None without a cached copy, since a 304 would then leave nothing to show.
std::vector<std::pair<std::string, std::string>> conditional_headers(const Validators& validators, bool have_copy);

enum class Verdict {
  kNewCopy,    // read the body; it replaces the cached copy
  kUnchanged,  // the cached copy is still current
  kFailed,     // `problem` says why; the cached copy (if any) is still shown
};
struct ResponseJudgement {
  Verdict verdict = Verdict::kFailed;
  std::string problem;
};

// What the final status of a fetch (after redirects) means, with a cached
// copy at hand or not, and the announced length if any.
ResponseJudgement judge_response(int status, bool have_copy, std::optional<std::uint64_t> content_length);

// Why a subscription's answer is not taken as its new copy, when the reader
// could not read it as a calendar (`reader_error` says why): a sign-in page
// or a contact card served in its place must never replace the last good
// copy, and the user is told what came instead, never the address.
std::string answer_refusal(std::string_view body, std::string_view reader_error);

// What a source that went over its reading budget shows, once, in the
// Calendars window and in the page's errors: "too costly to read: " and the
// reader's one-line reason.
std::string too_costly_problem(std::string_view reason);

// What a calendar the reader cannot read shows.
std::string unreadable_problem(std::string_view reason);

// The name by which the crash guard's marker names a source being read: the
// SHA-256 of its location (the name of a subscription's cached copy), so
// that no address or path is written in clear.
std::string source_key(std::string_view location);

// The marker's file in the copies' folder. It exists only while a source is
// being read; found at start, it means that the last run died reading the
// source it names, and calendars start paused.
inline constexpr std::string_view kReadingMarkerName = "reading-now";
// The marker of such a death, kept under this name (whatever else is read
// meanwhile) until the user resumes reading or removes that source: every
// start until then is paused.
inline constexpr std::string_view kPausedMarkerName = "reading-paused";

// The warning of a start after such a death, naming the source by its title.
std::string paused_notice(std::string_view product, std::string_view title);

// How many of a day's events the page is given at most: a calendar of an
// event every second has 43,200 between 08:00 and 20:00, which no schedule
// can show and no page should have to lay out. The rest are only counted.
inline constexpr std::size_t kDayEventLimit = 200;

// The order in which a source's events of a day earn their place among those
// given: accepted ones before declined ones (which the page leaves out
// anyway), all-day ones (one line under the date, however many) before timed
// ones, then the earliest first, as the schedule is read from its top.
bool given_before(const calendar::Event& a, const calendar::Event& b);

// Keeps the first `limit` of `events` in that order and returns how many
// were left out; those kept are put back in order of start.
std::size_t keep_given(std::vector<calendar::Event>& events, std::size_t limit = kDayEventLimit);

// One source's part of one day, as the worker that reads the source tells
// it: the events given (at most kDayEventLimit), how many more there are,
// and why the day shows nothing of the source, "" when it is fine.
struct DayPart {
  std::vector<calendar::Event> events;
  std::size_t left_out = 0;
  std::string problem;
};

// The parts of one copy of a source on the days asked for, in the zone they
// were read in: the page asks again on every redraw of a day, and the answer
// is kept so that a redraw is answered at once. Forgotten whole when the copy
// changes.
class DayMemo {
 public:
  // A fortnight of days either way is what a user pages through; beyond that
  // the memo starts again rather than grow.
  static constexpr std::size_t kRememberedDays = 32;

  // The part of `day` in `zone`, when it is known.
  const DayPart* find(calendar::LocalDay day, const std::string& zone) const;
  const DayPart& remember(calendar::LocalDay day, const std::string& zone, DayPart part);
  void forget() { days_.clear(); }

 private:
  std::map<std::tuple<int, int, int, std::string>, DayPart> days_;
};

// One source's part of a day, for the page.
struct SourceDay {
  std::string label;                  // the source's title, never an address
  std::vector<calendar::Event> events;
  std::string error;                  // why the source shows nothing (or only its last copy), "" when fine
  std::size_t left_out = 0;           // events of the source not in `events`
};

// The JSON the page gets for `day`: the events of all sources, ordered by
// start, each with its source's label, and one error per failing source. An
// event with the UID and start of one a source before it gave is left out:
// the same meeting in two calendars is shown once, as the first gives it. Of
// more than kDayEventLimit events, the limit is shared out evenly among the
// sources (what one source leaves of its share goes to the others), each
// giving its first by given_before: a calendar that floods the day never
// crowds out the meetings of the others. "more" counts the events left out.
//   {"day":"2026-03-29","events":[{"source":"Work","title":"Stand-up",
//    "start":1774771200000,"end":1774773000000,"allDay":false,"declined":false}],
//    "more":0,"errors":[{"source":"Team","error":"the server refused access (HTTP 403)"}]}
std::string day_json(calendar::LocalDay day, const std::vector<SourceDay>& sources);

// The day asked for by a request of the page for its events
// ("/calendar/events?day=2026-03-29" on `origin`).
struct EventsRequest {
  bool matches = false;                   // whether the address is the events address at all
  std::optional<calendar::LocalDay> day;  // the day, when the query names a real one
  // Whether it is for the day the page displays ("&shown=1"), as against
  // today's, which the page reads for the NOW card whatever it displays.
  bool shown = false;
};
inline constexpr std::string_view kEventsPath = "/calendar/events";
EventsRequest read_events_request(std::string_view url, std::string_view origin);

// The event the page hears when a source's events may have changed.
inline constexpr std::string_view kCalendarsChangedEvent = "dayloft-calendars-changed";
std::string calendars_changed_script();

// A time block of the user's schedule, for export.
struct Block {
  std::string instance_id;
  std::string title;
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
};

// The blocks as an iCalendar file: one VEVENT per block, its UID made from
// the block's instance id (so that another app updates rather than
// duplicates it on the next export), times in UTC, stamped `now_ms`.
std::string schedule_ics(const std::vector<Block>& blocks, std::int64_t now_ms);

}  // namespace dayloft::calendars
