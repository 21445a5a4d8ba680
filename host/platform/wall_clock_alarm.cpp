#include "platform/wall_clock_alarm.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>

namespace dayloft {

WallClockAlarm::WallClockAlarm() { fd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC); }

WallClockAlarm::~WallClockAlarm() {
  if (fd_ >= 0) close(fd_);
}

bool WallClockAlarm::arm_at(std::int64_t unix_seconds) {
  if (fd_ < 0) return false;
  itimerspec when{};
  when.it_value.tv_sec = static_cast<time_t>(unix_seconds);
  // An instant already past would disarm the timer at 0: the least instant
  // there is goes off at once instead.
  if (unix_seconds <= 0) when.it_value.tv_nsec = 1;
  // Absolute on the real-time clock: it counts the time asleep, and a change
  // of the clock wakes the reader (the read then fails with ECANCELED).
  return timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr) == 0;
}

void WallClockAlarm::acknowledge() {
  if (fd_ < 0) return;
  std::uint64_t expirations = 0;
  // EAGAIN (nothing to take) and ECANCELED (the clock was set) leave nothing to do.
  [[maybe_unused]] const ssize_t n = read(fd_, &expirations, sizeof expirations);
}

}  // namespace dayloft
