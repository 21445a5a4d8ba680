#pragma once
// When the page's web process ends unexpectedly (a crash, the memory limit),
// the window reloads the page, which restores the saved state. A page that
// keeps dying would turn that into an endless loop, so reloads are budgeted:
// beyond a few within a short time, the user is asked instead.
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace dayloft {

class ReloadBudget {
 public:
  using Clock = std::chrono::steady_clock;

  ReloadBudget(int reloads, Clock::duration period) : reloads_(reloads), period_(period) {}

  // Records a termination at `now`. True when the page may be reloaded at
  // once: fewer than `reloads` earlier terminations lie within `period`.
  bool allow(Clock::time_point now);

  // Forgets past terminations (the user chose to reload).
  void reset() { recent_.clear(); }

 private:
  int reloads_;
  Clock::duration period_;
  std::deque<Clock::time_point> recent_;
};

// Three reloads within a minute, then the user decides.
inline constexpr int kAutomaticReloads = 3;
inline constexpr std::chrono::seconds kReloadPeriod{60};

// The address to load again after the web process ended: the address it
// showed when that is on the page's origin (the page's own route), otherwise
// the start address. Loaded rather than reloaded: a process that died during
// a load leaves nothing committed that a reload would repeat.
std::string reload_address(std::optional<std::string_view> shown_uri, std::string_view page_origin,
                           std::string_view start_url);

}  // namespace dayloft
