/*
 * Writes the page's backup of a day into a folder of numbered day files. It finds the day's newest
 * version, lets day_file_write decide from what that file holds whether to keep it, replace it or
 * write the next version beside it, and writes privately. It then records the file it wrote in
 * `last`, and removes the backups that backups_to_remove names. `last` carries over between calls:
 * while the newest file still matches it by path, device, inode, size and modification time, its
 * contents are taken from `last` instead of being read again.
 */
#include "shell/gtk/day_files.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "core/paths.h"
#include "core/plan_file.h"
#include "shell/gtk/file_reads.h"
#include "shell/gtk/file_writes.h"

namespace dayloft::gtk_shell {
namespace {

// A day file of any plan the page could store: the page's storage holds 5 MiB
// of text, which its escapes can lengthen.
constexpr std::uint64_t kDayFileLimit = 64 * 1024 * 1024;

// Seconds and nanoseconds joined into one count: 12 s and 5 ns give 12000000005.
std::int64_t modified_ns(const struct stat& status) {
  return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
}

// Any change to the file, even one of the same size, changes one of these, so a file replaced or
// edited by something else is read again.
bool same_file(const WrittenDayFile& written, const std::string& path, const struct stat& status) {
  return written.path == path && written.device == status.st_dev && written.inode == status.st_ino &&
         written.size == status.st_size && written.modified_ns == modified_ns(status);
}

// What the file at `path` holds; a file that cannot be read holds something
// in every list as far as a new plan is concerned, and is kept.
DayFileContents contents_at(const std::string& path, const std::optional<WrittenDayFile>& last) {
  struct stat status {};
  // When the stat fails or the file differs, the file is read with the 64 MiB cap.
  if (last && stat(path.c_str(), &status) == 0 && same_file(*last, path, status)) return last->contents;
  FileRead read = read_regular_file(path, kDayFileLimit);
  if (read.outcome != FileRead::Outcome::kRead) return DayFileContents{};
  return read_day_file(read.text);
}

// All entry names in the folder. A folder that cannot be opened gives none, so the day counts as
// having no version yet.
std::vector<std::string> folder_names(const std::string& folder) {
  std::vector<std::string> names;
  g_autoptr(GDir) dir = g_dir_open(folder.c_str(), 0, nullptr);
  if (dir == nullptr) return names;
  while (const char* name = g_dir_read_name(dir)) names.emplace_back(name);
  return names;
}

}  // namespace

DayFileOutcome write_day_file(const std::string& folder, const DayBackup& backup, std::optional<WrittenDayFile>& last,
                              std::int64_t now_ms) {
  std::vector<std::string> names = folder_names(folder);
  const std::optional<int> newest = newest_day_version(names, backup.day);
  // With no version yet, the first write is version 1 and there are no existing contents to weigh.
  DayFile file{backup.day, newest.value_or(1)};
  std::optional<DayFileContents> existing;
  if (newest) existing = contents_at(join_path(folder, day_file_name(file)), last);
  DayFileOutcome outcome;
  switch (day_file_write(backup.held, existing, now_ms)) {
    case DayFileWrite::kKeep:
      outcome.kind = DayFileOutcome::Kind::kKept;
      outcome.path = join_path(folder, day_file_name(file));
      return outcome;
    case DayFileWrite::kBeside:
      // Writing beside takes the next number: newest 3 becomes 4.
      ++file.version;
      break;
    case DayFileWrite::kReplace:
      break;
  }
  // Past the cap nothing is written; the path names the last allowed version and the problem says
  // why.
  if (file.version > kMaxDayVersions) {
    outcome.path = join_path(folder, day_file_name({backup.day, kMaxDayVersions}));
    outcome.problem = "the day has " + std::to_string(kMaxDayVersions) + " versions already";
    return outcome;
  }
  const std::string name = day_file_name(file);
  outcome.path = join_path(folder, name);
  // On a failed write, write_private fills the problem, and `last` stays as it was.
  if (!write_private(outcome.path, backup.text, outcome.problem)) return outcome;
  outcome.kind = DayFileOutcome::Kind::kWritten;
  struct stat status {};
  // The file's identity is taken right after writing. If the stat fails, `last` is cleared, so the
  // next call reads the file from disk.
  if (stat(outcome.path.c_str(), &status) == 0) {
    last = WrittenDayFile{outcome.path, status.st_dev, status.st_ino, status.st_size, modified_ns(status),
                          DayFileContents{backup.held, backup.saved_at_ms}};
  } else {
    last.reset();
  }
  // A new file's name joins the listing so pruning sees it; a replaced file is listed already.
  if (!newest || file.version != *newest) names.push_back(name);
  for (const std::string& removed : backups_to_remove(names, backup.day)) g_remove(join_path(folder, removed).c_str());
  return outcome;
}

}  // namespace dayloft::gtk_shell
