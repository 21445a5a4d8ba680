#pragma once
// The user's plan as files of their own: one backup per local day in the data
// folder's backups/, kept for the newest 30 days, and plan files the user
// exports and restores. The page writes and reads the plan's text; these are
// the host's rules for when, where and whether a file is written.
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

// The day a backup file is named for, or nothing for any other name (the
// temporary files of an unfinished write among them).
std::optional<LocalDay> backup_file_day(std::string_view file_name);

// Whether `file_name` is the temporary file of a day file's write that never
// finished (the day file's name, a dot and six letters or digits): a process
// killed while writing leaves one behind.
bool unfinished_backup_write(std::string_view file_name);

// How many day files are kept.
inline constexpr std::size_t kKeptBackups = 30;

// The files among `names` (a folder's entries) to remove once the day file
// `written` has been written: the day files beyond the newest kKeptBackups
// that are older than `written`. Other names are never removed, and a file is
// never removed before a newer one exists.
std::vector<std::string> backups_to_remove(const std::vector<std::string>& names, std::string_view written);

// What a day file holds before a write, as far as the write cares.
enum class ExistingBackup { kNone, kEmpty, kNotEmpty };

// Whether a plan replaces the day's file: a plan with nothing in it never
// replaces one that has something (clearing everything and quitting keeps the
// morning's plan on disk). A file that cannot be read counts as not empty.
bool backup_may_replace(bool plan_empty, ExistingBackup existing);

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
// kPlanPath on its own origin, "?empty=1" when all three lists are empty and
// "&now=1" when it is to be written at once (a rollover is about to clear
// finished work). The host hears posts of its own view alone; on top of that,
// a post must say it carries JSON, which a page of another origin can only
// send with the host's consent (CORS), and a post that names its origin must
// name the page's.
inline constexpr std::string_view kPlanPath = "/host/plan";
inline constexpr std::string_view kPlanContentType = "application/json";
struct PlanPost {
  bool matches = false;  // whether the address is the plan address at all
  int refusal = 0;       // the HTTP status that refuses the post; 0 when it is heard
  bool empty = false;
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

// What the command line asks of the running application. Arguments other
// than these options are ignored, as they always were.
struct CommandLine {
  bool help = false;
  std::optional<std::string> export_file;   // --export FILE
  std::optional<std::string> restore_file;  // --restore FILE
  std::optional<std::string> add_calendar;  // --add-calendar FILE-OR-ADDRESS
  std::optional<std::string> problem;       // an option given without its value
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
