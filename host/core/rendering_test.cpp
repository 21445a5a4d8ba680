/*
 * Only the exact lowercase names pick another policy. A capital letter, a trailing space, an empty
 * string or "1" all fall back to Never.
 */
#include "core/rendering.h"

#include <gtest/gtest.h>

namespace dayloft {
namespace {

struct Case {
  const char* value;
  HardwareAcceleration policy;
};

TEST(HardwareAcceleration, IsNeverUnlessTheVariableNamesAnotherPolicy) {
  const Case cases[] = {
      {nullptr, HardwareAcceleration::Never},
      {"", HardwareAcceleration::Never},
      {"never", HardwareAcceleration::Never},
      {"on-demand", HardwareAcceleration::OnDemand},
      {"always", HardwareAcceleration::Always},
      {"Always", HardwareAcceleration::Never},
      {"always ", HardwareAcceleration::Never},
      {"1", HardwareAcceleration::Never},
  };
  for (const Case& c : cases) {
    // A null char pointer cannot be streamed, so the message shows "(unset)" instead.
    EXPECT_EQ(hardware_acceleration(c.value), c.policy) << (c.value ? c.value : "(unset)");
  }
}

}  // namespace
}  // namespace dayloft
