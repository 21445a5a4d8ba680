#pragma once
// The day files in the backups folder: where the day's plan goes (its day
// file, or a later version beside it when the file must stay), the writing,
// and the tidying of the folder after it. No window needed, so it is tested
// on a folder of the test's own; backup_writer.h shows the outcome.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/backups.h"

namespace dayloft::gtk_shell {

// A plan the page posted, to be written as its day's backup.
struct DayBackup {
  LocalDay day;
  std::string text;  // a plan file's text
  ListsHeld held = {true, true, true};
  std::optional<std::int64_t> saved_at_ms;
};

// The day file written last and what it holds, so that the next write of the
// day learns it without reading the file again (a plan of a year of blocks
// is a megabyte). A file that changed on disk since then is read again.
struct WrittenDayFile {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modified_ns = 0;
  DayFileContents contents;
};

struct DayFileOutcome {
  enum class Kind { kWritten, kKept, kFailed };
  Kind kind = Kind::kFailed;
  std::string path;     // the file written, or the one that could not be
  std::string problem;  // why it failed, in the system's words
};

// Writes `backup` into `folder` (which exists) as the day's newest file or
// the next version beside it (core/backups.h day_file_write, with the clock
// at `now_ms`), then removes what the tidying rules name. `last` is what was
// written before, and becomes what is written now.
DayFileOutcome write_day_file(const std::string& folder, const DayBackup& backup, std::optional<WrittenDayFile>& last,
                              std::int64_t now_ms);

}  // namespace dayloft::gtk_shell
