#include "platform/wall_clock_alarm.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>

namespace dayloft {
namespace {

bool readable(int fd, int timeout_ms) {
  pollfd watched{fd, POLLIN, 0};
  return poll(&watched, 1, timeout_ms) == 1 && (watched.revents & POLLIN);
}

std::int64_t wall_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

TEST(WallClockAlarm, GoesOffAtTheInstantAndNotBefore) {
  WallClockAlarm alarm;
  ASSERT_GE(alarm.fd(), 0);
  // An hour ahead: not readable now (the instant below is the positive control).
  ASSERT_TRUE(alarm.arm_at(wall_seconds() + 3600));
  EXPECT_FALSE(readable(alarm.fd(), 0));
  // The next whole second: readable once it has come, however loaded the machine.
  const std::int64_t at = wall_seconds() + 1;
  ASSERT_TRUE(alarm.arm_at(at));
  ASSERT_TRUE(readable(alarm.fd(), 30'000));
  EXPECT_GE(std::chrono::system_clock::now().time_since_epoch(), std::chrono::seconds(at));
  // Acknowledged, it waits until armed again.
  alarm.acknowledge();
  EXPECT_FALSE(readable(alarm.fd(), 0));
}

TEST(WallClockAlarm, AnInstantAlreadyPastGoesOffAtOnce) {
  WallClockAlarm alarm;
  for (const std::int64_t past : {wall_seconds() - 3600, std::int64_t{0}}) {
    ASSERT_TRUE(alarm.arm_at(past));
    EXPECT_TRUE(readable(alarm.fd(), 30'000)) << past;
    alarm.acknowledge();
  }
}

}  // namespace
}  // namespace dayloft
