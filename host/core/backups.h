#pragma once
// The user's plan as files of their own: one backup per local day in the data
// folder's backups/, kept for the newest 30 days, and plan files the user
// exports and restores. The page writes and reads the plan's text; these are
// the host's rules for when, where and whether a file is written.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dayloft {

// A calendar day in the user's time zone.
struct LocalDay {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  auto operator<=>(const LocalDay&) const = default;
};

// The folder inside the data folder that holds the day files.
inline constexpr std::string_view kBackupsFolderName = "backups";

// "2026-12-14.json": names sort as the days do.
std::string backup_file_name(LocalDay day);

// The day a day file "YYYY-MM-DD.json" is named for, or nothing for any other
// name.
std::optional<LocalDay> backup_file_day(std::string_view file_name);

// A day's files: the day file itself (version 1) and, when the plan could not
// replace it, later versions of the same day written beside it,
// "2026-12-14.2.json", "2026-12-14.3.json" and so on up to kMaxDayVersions.
inline constexpr int kMaxDayVersions = 99;
struct DayFile {
  LocalDay day;
  int version = 1;
  auto operator<=>(const DayFile&) const = default;
};
std::string day_file_name(const DayFile& file);
// The day and version a name stands for, or nothing for any name the app does
// not write exactly so ("2026-12-14.1.json", "2026-12-14.02.json" and the
// like are someone else's).
std::optional<DayFile> read_day_file_name(std::string_view file_name);

// The newest version of `day` among `names` (a folder's entries), or nothing
// when the day has no file.
std::optional<int> newest_day_version(const std::vector<std::string>& names, LocalDay day);

// Every file the app writes goes first to a temporary file of this form
// beside it (the X's made random), which is then renamed over the file. The
// name is the app's own and short whatever the file's name is: a process
// killed mid-write leaves one behind, and only a name of exactly this form is
// ever taken for such a leftover.
inline constexpr std::string_view kTemporaryFileTemplate = ".dayloft-XXXXXX.tmp";
bool temporary_file_name(std::string_view file_name);

// How many days of files are kept.
inline constexpr std::size_t kKeptBackups = 30;

// The files among `names` (the backups folder's entries) to remove after a
// day file of `today` was written: every file of the days before the newest
// kKeptBackups days up to `today`, and the leftovers of unfinished writes.
// Days after `today` (a clock that ran ahead, a folder from another machine)
// are neither removed nor counted. No other name is ever removed.
std::vector<std::string> backups_to_remove(const std::vector<std::string>& names, LocalDay today);

// The plan's lists, by the keys a plan file stores them under.
inline constexpr std::array<std::string_view, 3> kPlanLists = {"brainDumpTasks", "goalTasks", "scheduledTasks"};
// Whether each list of kPlanLists holds something.
using ListsHeld = std::array<bool, kPlanLists.size()>;

// What a day file already there holds, as far as a new plan may replace it.
struct DayFileContents {
  // A list that is missing or cannot be read counts as holding something.
  ListsHeld held = {true, true, true};
  // When the plan in it was saved (epoch milliseconds), if it says.
  std::optional<std::int64_t> saved_at_ms;
};

enum class DayFileWrite {
  kReplace,  // the plan replaces the day's newest file (or is the first)
  kBeside,   // the plan goes to the day's next version; the file stays
  kKeep,     // the plan is not written: the file stays as it is
};

// Where a plan holding `plan` goes at `now_ms`, given the day's newest file
// (nothing: the day has none). A plan with nothing in it never replaces a
// file with something in it and is then not written (clearing everything and
// quitting keeps the morning's plan). Otherwise a file saved at a later
// instant than now (the clock was set back) is never replaced, nor is one
// holding something in a list the plan has empty (a list the page's loader set
// aside, or one emptied that day): the plan goes beside it.
DayFileWrite day_file_write(const ListsHeld& plan, const std::optional<DayFileContents>& existing, std::int64_t now_ms);

// When the latest plan the page sent is written: a quiet moment after the
// last change, and never later than the first unwritten change plus
// kBackupLatest, so that steady editing still reaches the disk in time.
class BackupSchedule {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kQuiet = std::chrono::seconds(3);
  static constexpr Clock::duration kLatest = std::chrono::seconds(25);

  // A change arrived at `now`.
  void changed(Clock::time_point now);
  // The plan was written (or given up for now): nothing is due.
  void written() { first_.reset(), last_.reset(); }
  // When the write is due, or nothing when nothing waits.
  std::optional<Clock::time_point> due() const;

 private:
  std::optional<Clock::time_point> first_;
  std::optional<Clock::time_point> last_;
};

// The page hands the host its whole plan by posting the plan file's text to
// kPlanPath on its own origin, with what the host needs to know of it without
// reading it: "held=101", which of the lists of kPlanLists hold something
// ('1') or are empty ('0'), in that order; "saved=MS", the plan's savedAt;
// and "now=1" when it is to be written at once (a rollover is about to clear
// finished work). The host hears posts of its own view alone; on top of that,
// a post must say it carries JSON, which a page of another origin can only
// send with the host's consent (CORS), and a post that names its origin must
// name the page's.
inline constexpr std::string_view kPlanPath = "/host/plan";
inline constexpr std::string_view kPlanContentType = "application/json";
struct PlanPost {
  bool matches = false;  // whether the address is the plan address at all
  int refusal = 0;       // the HTTP status that refuses the post; 0 when it is heard
  // Without a readable "held", every list counts as holding something: such a
  // plan empties no list of a day file.
  ListsHeld held = {true, true, true};
  std::optional<std::int64_t> saved_at_ms;
  bool now = false;
};
struct PlanPostRequest {
  std::string_view url;
  std::string_view method;
  std::optional<std::string_view> origin_header;
  std::optional<std::string_view> content_type;
};
PlanPost read_plan_post(const PlanPostRequest& request, std::string_view origin);

// Plan files above this size are refused before they are read.
inline constexpr std::uint64_t kPlanFileLimit = 5 * 1024 * 1024;

// Why a plan file of `size` bytes is not read, or nothing when it may be.
std::optional<std::string> plan_file_size_refusal(std::uint64_t size);

// The script that hands the page a file to restore (`text`, valid UTF-8) or
// the reason it was refused, as the event the page listens for. `file_name`
// is what the user is told the file is called.
inline constexpr std::string_view kRestoreEvent = "dayloft-host-restore";
std::string restore_event_script(std::string_view file_name, std::string_view text);
std::string restore_refusal_script(std::string_view file_name, std::string_view reason);

// `utf8` as a JSON string literal (quotes included), which a script reads as
// the same text: quotes, backslashes, control characters and the two line
// separators JavaScript once refused are escaped.
std::string json_string(std::string_view utf8);

// What the command line asks of the running application. An option that is
// neither the app's own nor one of those GTK and GApplication define (which
// the app ignores, as it always has) is a mistake; other arguments are ignored.
struct CommandLine {
  bool help = false;
  bool version = false;
  std::optional<std::string> export_file;   // --export FILE
  std::optional<std::string> restore_file;  // --restore FILE
  std::optional<std::string> add_calendar;  // --add-calendar FILE-OR-ADDRESS
  // An option given without its value, or one the app does not know; said
  // with a pointer to --help.
  std::optional<std::string> problem;
};

// Reads the arguments after the program's name.
CommandLine parse_command_line(const std::vector<std::string>& args);

// The arguments that carry `line` to the running application, after the
// program's name: the options it names, each with its value, and nothing
// else. GApplication and GTK act on some arguments of their own
// (--gapplication-service, --display), which the app has always ignored.
std::vector<std::string> forwarded_arguments(const CommandLine& line);

// The text --help prints, for `program` (the name it was started as).
std::string command_line_help(std::string_view program);

}  // namespace dayloft
