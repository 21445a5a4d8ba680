#pragma once
// Settings of the page's script engine (JavaScriptCore), which WebKit's
// processes read from the environment they inherit from the application.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dayloft {

struct EngineSetting {
  std::string_view name;
  std::string_view value;
  bool operator==(const EngineSetting&) const = default;
};

// The plan text (a backup's size) from which the page's script runs with the
// engine's just-in-time compilers. The planner's script is small and runs in
// short bursts: at start and for each edit or drag step of an ordinary plan,
// the interpreter alone is about as quick, and the compilers would cost the
// start their own set-up, code and compile threads (about 10 MB of the web
// process and 60 to 90 ms of its processor time on a first start). With
// hundreds of tasks, opening the plan and each edit redo enough work that
// compiled code is quicker (500 tasks, about 40 KB of plan: 0.45 s to draw
// the list compiled against 0.53 s interpreted), so a large plan keeps them.
inline constexpr std::uint64_t kCompiledScriptPlanBytes = 32 * 1024;

// The settings for a start whose newest backup holds `plan_bytes` of plan
// text; nothing when there is no backup (a first start, an empty planner).
std::vector<EngineSetting> script_engine_settings(std::optional<std::uint64_t> plan_bytes);

// The size of the newest day file in `backups_folder` (see core/backups.h),
// or nothing when it holds none or cannot be read.
std::optional<std::uint64_t> newest_backup_size(const std::string& backups_folder);

}  // namespace dayloft
