#include "core/recovery.h"

namespace dayloft {

bool ReloadBudget::allow(Clock::time_point now) {
  while (!recent_.empty() && now - recent_.front() >= period_) recent_.pop_front();
  const bool allowed = static_cast<int>(recent_.size()) < reloads_;
  recent_.push_back(now);
  return allowed;
}

}  // namespace dayloft
