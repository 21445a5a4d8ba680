/*
 * Maps the variable's text to a policy by exact, case-sensitive match. Null, empty or any other
 * text gives Never.
 */
#include "core/rendering.h"

#include <string_view>

namespace dayloft {

HardwareAcceleration hardware_acceleration(const char* value) {
  if (value == nullptr) return HardwareAcceleration::Never;
  const std::string_view v(value);
  if (v == "always") return HardwareAcceleration::Always;
  if (v == "on-demand") return HardwareAcceleration::OnDemand;
  return HardwareAcceleration::Never;
}

}  // namespace dayloft
