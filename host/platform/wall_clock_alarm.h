#pragma once
// An alarm at an instant of the wall clock, as a file descriptor that becomes
// readable then, for the event loop to watch. A timer of the loop's own runs
// on a clock that stands still while the computer sleeps: set for midnight
// and slept through, it would go off hours late. This one goes off at the
// instant on the wall clock, at once on waking when the instant has passed,
// and also when the clock is set (the instant may have moved: arm it anew).
// The system calls differ between platforms; this is the one place that knows.
#include <cstdint>

namespace dayloft {

class WallClockAlarm {
 public:
  WallClockAlarm();
  ~WallClockAlarm();
  WallClockAlarm(const WallClockAlarm&) = delete;
  WallClockAlarm& operator=(const WallClockAlarm&) = delete;

  // The descriptor to watch for reading; -1 when the system gave none.
  int fd() const { return fd_; }

  // Goes off at `unix_seconds` (replacing any earlier instant); false when
  // it cannot be set.
  bool arm_at(std::int64_t unix_seconds);

  // Once the descriptor is readable: takes what made it so, the instant
  // reached or the clock set, so that it waits again until armed anew.
  void acknowledge();

 private:
  int fd_ = -1;
};

}  // namespace dayloft
