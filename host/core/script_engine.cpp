/*
 * Chooses the script engine's environment settings from the size of the newest plan backup.
 * newest_backup_size scans the backups folder for the latest valid day file and stats it.
 * script_engine_settings turns the just-in-time compilers off unless that size is at least
 * kCompiledScriptPlanBytes.
 */
#include "core/script_engine.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "core/backups.h"
#include "core/paths.h"

namespace dayloft {

std::vector<EngineSetting> script_engine_settings(std::optional<std::uint64_t> plan_bytes) {
  // For example, 32767 bytes or no backup at all gives JSC_useJIT=0, while 32768 bytes gives an
  // empty list and the compilers stay on.
  if (plan_bytes && *plan_bytes >= kCompiledScriptPlanBytes) return {};
  return {{"JSC_useJIT", "0"}};
}

std::optional<std::uint64_t> newest_backup_size(const std::string& backups_folder) {
  const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(backups_folder.c_str()), closedir);
  if (!folder) return std::nullopt;
  std::optional<LocalDay> newest;
  std::string newest_name;
  // Names that backup_file_day rejects are skipped, and only a strictly later day replaces the
  // current pick.
  while (const dirent* entry = readdir(folder.get())) {
    const std::optional<LocalDay> day = backup_file_day(entry->d_name);
    if (day && (!newest || *day > *newest)) {
      newest = day;
      newest_name = entry->d_name;
    }
  }
  if (!newest) return std::nullopt;
  struct stat status {};
  // A non-regular file under the newest day's name gives nothing; the function does not fall back
  // to an older day.
  if (stat(join_path(backups_folder, newest_name).c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(status.st_size);
}

}  // namespace dayloft
