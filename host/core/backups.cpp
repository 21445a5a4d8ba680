/*
 * Holds the rules the host keeps for plan backups and for its command line. A plan upload is read
 * from a POST to the app's own origin, with its method, Origin header and content type checked in
 * that order before the query is read. Day files are named YYYY-MM-DD.json or YYYY-MM-DD.N.json,
 * read back strictly, and pruned to the newest kept days. day_file_write decides whether a new
 * plan replaces an existing file, keeps it, or goes beside it, and BackupSchedule spaces saves
 * after changes. json_string escapes text for the scripts that hand a restore to the page, and the
 * command line parser reads the file options and refuses unknown ones.
 */
#include "core/backups.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "core/app_address.h"

namespace dayloft {
namespace {

constexpr std::string_view kBackupSuffix = ".json";

bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Callers pass at most four digits that all_digits has already checked, so the int cannot
// overflow.
int number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// month must be 1 to 12 because kDays is indexed by month - 1, and read_day checks the month
// before calling. The Gregorian leap rule gives February 29 days in 2000 and 28 in 1900.
int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// "YYYY-MM-DD"
constexpr std::size_t kDayLength = 10;

// Only the exact zero-padded form is read: "2026-3-29" is refused by its length, and "2026-02-30"
// by the day check.
std::optional<LocalDay> read_day(std::string_view text) {
  if (text.size() != kDayLength || text[4] != '-' || text[7] != '-') return std::nullopt;
  const std::string_view y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
  if (!all_digits(y) || !all_digits(m) || !all_digits(d)) return std::nullopt;
  const LocalDay day{number(y), number(m), number(d)};
  if (day.month < 1 || day.month > 12 || day.day < 1 || day.day > days_in_month(day.year, day.month)) {
    return std::nullopt;
  }
  return day;
}

// A count of milliseconds written in decimal digits, as the page writes
// savedAt; nothing for anything else or a value past what the clock can mean.
std::optional<std::int64_t> milliseconds(std::string_view digits) {
  // Fifteen digits stay below 10^15, far under the int64 limit, so the loop cannot overflow. 10^15
  // ms is about 31,700 years.
  if (digits.empty() || digits.size() > 15 || !all_digits(digits)) return std::nullopt;
  std::int64_t value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// Takes the option's file from "--name=FILE" or from the next argument.
// Returns false when `arg` is not the option.
bool take_option(std::string_view name, const std::vector<std::string>& args, std::size_t& i,
                 std::optional<std::string>& file, std::optional<std::string>& problem,
                 std::string_view needs = "a file name") {
  const std::string_view arg = args[i];
  const std::string flag = "--" + std::string(name);
  // In the two-argument form, the next argument is taken whatever it holds. An empty next argument
  // counts as missing and is not consumed.
  if (arg == flag) {
    if (i + 1 < args.size() && !args[i + 1].empty()) {
      // Advancing i makes the caller's loop skip the value that was consumed here.
      file = args[++i];
    } else {
      problem = flag + " needs " + std::string(needs);
    }
    return true;
  }
  if (arg.starts_with(flag + "=")) {
    const std::string_view value = arg.substr(flag.size() + 1);
    if (value.empty()) {
      problem = flag + " needs " + std::string(needs);
    } else {
      file = std::string(value);
    }
    return true;
  }
  return false;
}

// The options GTK and GApplication define. The app ignores them (the window's
// display is the environment's), but a desktop may pass them: D-Bus
// activation starts it with --gapplication-service.
bool toolkit_option(std::string_view arg) {
  static constexpr std::string_view kOptions[] = {
      "--gapplication-service", "--gapplication-app-id", "--display", "--screen", "--name", "--class",
      "--gdk-debug", "--gdk-no-debug", "--gtk-module", "--gtk-debug", "--gtk-no-debug", "--g-fatal-warnings", "--sync",
  };
  // Only the part before '=' is compared, so "--display=:1" matches just as "--display" does.
  const std::string_view name = arg.substr(0, arg.find('='));
  for (std::string_view option : kOptions) {
    if (name == option) return true;
  }
  return false;
}

}  // namespace

PlanPost read_plan_post(const PlanPostRequest& request, std::string_view origin) {
  PlanPost post;
  const std::optional<AppAddress> address = app_address(request.url, origin);
  // For any other address, matches stays false so the caller can answer the request some other
  // way.
  if (!address || address->path != kPlanPath) return post;
  post.matches = true;
  // The checks run in order and the first failure wins: a GET with the wrong content type gets
  // 405, not 415.
  if (request.method != "POST") {
    post.refusal = 405;
  } else if (request.origin_header && *request.origin_header != origin) {
    post.refusal = 403;
  } else if (request.content_type != kPlanContentType) {
    post.refusal = 415;
  }
  if (post.refusal != 0) return post;
  // Unknown names are ignored. When a name repeats, the last "now" wins, and so does the last
  // "saved" even if it is invalid, which sets saved_at_ms back to nothing.
  for (const auto& [name, value] : query_pairs(address->query)) {
    // held must have exactly one '0' or '1' for each list. Any other value is skipped, and
    // post.held is left as it was.
    if (name == "held" && value.size() == post.held.size() && std::all_of(value.begin(), value.end(), [](char c) {
          return c == '0' || c == '1';
        })) {
      for (std::size_t i = 0; i < post.held.size(); ++i) post.held[i] = value[i] == '1';
    }
    if (name == "saved") post.saved_at_ms = milliseconds(value);
    if (name == "now") post.now = value == "1";
  }
  return post;
}

// For example, 2026-03-29 gives "2026-03-29.json".
std::string backup_file_name(LocalDay day) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
  return std::string(text) + std::string(kBackupSuffix);
}

std::optional<LocalDay> backup_file_day(std::string_view file_name) {
  // YYYY-MM-DD.json
  if (file_name.size() != kDayLength + kBackupSuffix.size() || !file_name.ends_with(kBackupSuffix)) return std::nullopt;
  return read_day(file_name.substr(0, kDayLength));
}

std::string day_file_name(const DayFile& file) {
  // Version 1 has no number. Later versions put ".N" after the date, so day 2026-03-29 at version
  // 3 gives "2026-03-29.3.json", which read_day_file_name reads back.
  if (file.version == 1) return backup_file_name(file.day);
  std::string name = backup_file_name(file.day);
  const std::string version = std::to_string(file.version);
  name.insert(kDayLength, 1, '.');
  name.insert(kDayLength + 1, version);
  return name;
}

std::optional<DayFile> read_day_file_name(std::string_view file_name) {
  if (const std::optional<LocalDay> day = backup_file_day(file_name)) return DayFile{*day, 1};
  // YYYY-MM-DD.N.json, N from 2 to kMaxDayVersions without a leading zero.
  if (file_name.size() < kDayLength + 2 + kBackupSuffix.size() || !file_name.ends_with(kBackupSuffix) ||
      file_name[kDayLength] != '.') {
    return std::nullopt;
  }
  const std::string_view digits =
      file_name.substr(kDayLength + 1, file_name.size() - kDayLength - 1 - kBackupSuffix.size());
  // Allowing no leading zero gives each version a single spelling. "2026-03-29.03.json" is refused
  // here, and "2026-03-29.1.json" is refused by the range check below.
  if (digits.empty() || digits.size() > 2 || digits[0] == '0' || !all_digits(digits)) return std::nullopt;
  const int version = number(digits);
  if (version < 2 || version > kMaxDayVersions) return std::nullopt;
  const std::optional<LocalDay> day = read_day(file_name.substr(0, kDayLength));
  if (!day) return std::nullopt;
  return DayFile{*day, version};
}

// Names of other days, or names that are not day files, are ignored. The result is nothing when
// the day has no file.
std::optional<int> newest_day_version(const std::vector<std::string>& names, LocalDay day) {
  std::optional<int> newest;
  for (const std::string& name : names) {
    const std::optional<DayFile> file = read_day_file_name(name);
    if (file && file->day == day && (!newest || file->version > *newest)) newest = file->version;
  }
  return newest;
}

// A temporary file name has the template's length and the same text around "XXXXXX", with six
// ASCII letters or digits in place of the Xs.
bool temporary_file_name(std::string_view file_name) {
  const std::size_t random = kTemporaryFileTemplate.find("XXXXXX");
  if (file_name.size() != kTemporaryFileTemplate.size() ||
      file_name.substr(0, random) != kTemporaryFileTemplate.substr(0, random) ||
      file_name.substr(random + 6) != kTemporaryFileTemplate.substr(random + 6)) {
    return false;
  }
  // The letters and digits GLib's g_mkstemp draws from.
  const std::string_view drawn = file_name.substr(random, 6);
  return std::all_of(drawn.begin(), drawn.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}

// Keeps the kKeptBackups newest distinct days up to today, with every version of each, and lists
// older days' files and leftover temporary files for removal. Files dated after today are never
// counted and never removed.
std::vector<std::string> backups_to_remove(const std::vector<std::string>& names, LocalDay today) {
  std::vector<LocalDay> days;
  for (const std::string& name : names) {
    const std::optional<DayFile> file = read_day_file_name(name);
    if (file && file->day <= today) days.push_back(file->day);
  }
  // Sorting newest first and dropping duplicates counts each day once however many versions it
  // has, and makes days[kKeptBackups - 1] the oldest day kept.
  std::sort(days.begin(), days.end(), std::greater<>());
  days.erase(std::unique(days.begin(), days.end()), days.end());
  std::vector<std::string> removed;
  for (const std::string& name : names) {
    const std::optional<DayFile> file = read_day_file_name(name);
    // The size check guards the index. For example, when keeping 3 with days 10, 9, 8 and 7 on
    // file, days[2] is 8 and only day 7's files are removed.
    const bool old_day = file && days.size() > kKeptBackups && file->day < days[kKeptBackups - 1];
    if (old_day || temporary_file_name(name)) removed.push_back(name);
  }
  return removed;
}

DayFileWrite day_file_write(const ListsHeld& plan, const std::optional<DayFileContents>& existing, std::int64_t now_ms) {
  // With no existing file, the plan is written. An empty plan never overwrites a file that holds
  // any list.
  if (!existing) return DayFileWrite::kReplace;
  const auto any = [](const ListsHeld& held) { return std::find(held.begin(), held.end(), true) != held.end(); };
  if (!any(plan)) return any(existing->held) ? DayFileWrite::kKeep : DayFileWrite::kReplace;
  // A file stamped later than now_ms is not replaced, whatever it holds; the plan is written
  // beside it instead.
  if (existing->saved_at_ms && *existing->saved_at_ms > now_ms) return DayFileWrite::kBeside;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    // A plan that drops a list the file holds goes beside the file. For example, plan {1,0}
    // against file {1,1} gives kBeside, while plan {1,1} against {1,0} replaces it.
    if (!plan[i] && existing->held[i]) return DayFileWrite::kBeside;
  }
  return DayFileWrite::kReplace;
}

void BackupSchedule::changed(Clock::time_point now) {
  // first_ keeps the time of the first change, and last_ moves with every change.
  if (!first_) first_ = now;
  last_ = now;
}

std::optional<BackupSchedule::Clock::time_point> BackupSchedule::due() const {
  if (!first_) return std::nullopt;
  // The save is due kQuiet after the last change, but no later than kLatest after the first. Under
  // steady changes the quiet wait keeps moving, so kLatest decides.
  return std::min(*last_ + kQuiet, *first_ + kLatest);
}

std::optional<std::string> plan_file_size_refusal(std::uint64_t size) {
  // A size exactly equal to kPlanFileLimit is accepted.
  if (size <= kPlanFileLimit) return std::nullopt;
  return std::string("it is larger than 5 MiB");
}

// Builds a quoted JSON string that can also be placed in script source. Bytes from 0x80 up are
// copied as they are, except the encodings of U+2028 and U+2029, which JavaScript before ES2019
// did not allow raw in a string literal.
std::string json_string(std::string_view utf8) {
  std::string out = "\"";
  out.reserve(utf8.size() + 2);
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          out += escape;
        } else if (c == 0xE2 && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(utf8[i + 2]) == 0xA8 || static_cast<unsigned char>(utf8[i + 2]) == 0xA9)) {
          out += static_cast<unsigned char>(utf8[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
          i += 2;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

namespace {

// The file name and the value are written as JSON string literals. member is written bare, and
// both callers pass a fixed name.
std::string restore_script(std::string_view file_name, std::string_view member, std::string_view value) {
  return "window.dispatchEvent(new CustomEvent(" + json_string(kRestoreEvent) + ", { detail: { name: " +
         json_string(file_name) + ", " + std::string(member) + ": " + json_string(value) + " } }));";
}

}  // namespace

std::string restore_event_script(std::string_view file_name, std::string_view text) {
  return restore_script(file_name, "text", text);
}

std::string restore_refusal_script(std::string_view file_name, std::string_view reason) {
  return restore_script(file_name, "refusal", reason);
}

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Everything after "--" is left unread, including anything that looks like an option.
    if (arg == "--") break;  // what follows is not an option
    if (arg == "--help" || arg == "-h" || arg == "-?") {
      line.help = true;
      continue;
    }
    if (arg == "--version") {
      line.version = true;
      continue;
    }
    if (take_option("export", args, i, line.export_file, line.problem)) continue;
    if (take_option("add-calendar", args, i, line.add_calendar, line.problem, "a file or an address")) continue;
    if (take_option("restore", args, i, line.restore_file, line.problem)) continue;
    // A lone "-" and arguments not starting with '-' are ignored. An unknown option is recorded
    // only when no problem is recorded yet, but a later option missing its value still replaces
    // it.
    if (arg.size() > 1 && arg[0] == '-' && !toolkit_option(arg) && !line.problem) {
      // "--exprot f.json" must not end with status 0 having done nothing.
      line.problem = "unknown option '" + std::string(arg) + "'";
    }
  }
  // The hint is appended once, after the whole line has been read.
  if (line.problem) *line.problem += " (see --help)";
  return line;
}

// Rebuilds the three file options in the "--name VALUE" form, in a fixed order. help, version and
// any problem are left out.
std::vector<std::string> forwarded_arguments(const CommandLine& line) {
  std::vector<std::string> args;
  const auto add = [&](const char* option, const std::optional<std::string>& value) {
    if (!value) return;
    args.emplace_back(option);
    args.push_back(*value);
  };
  add("--export", line.export_file);
  add("--restore", line.restore_file);
  add("--add-calendar", line.add_calendar);
  return args;
}

std::string command_line_help(std::string_view program) {
  const std::string name(program.empty() ? "dayloft" : program);
  return "Usage:\n"
         "  " + name + " [OPTION...]\n"
         "\n"
         "Plan your day in time boxes.\n"
         "\n"
         "Options:\n"
         "  -h, --help          Show this help and exit\n"
         "  --version           Show the version and exit\n"
         "  --export FILE       Write the current plan to FILE and exit\n"
         "  --restore FILE      Open the window and offer to replace the plan with FILE's\n"
         "  --add-calendar FILE-OR-ADDRESS\n"
         "                      Show the events of an .ics file, or of an https://,\n"
         "                      http:// or webcal:// subscription, beside the schedule\n"
         "\n"
         "With a window already open, these options act through it.\n";
}

}  // namespace dayloft
