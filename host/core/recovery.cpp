/*
 * Keeps the reload budget as a sliding window of termination times, and picks the address to load
 * after a crash.
 */
#include "core/recovery.h"

#include "core/navigation.h"

namespace dayloft {

bool ReloadBudget::allow(Clock::time_point now) {
  while (!recent_.empty() && now - recent_.front() >= period_) recent_.pop_front();
  const bool allowed = static_cast<int>(recent_.size()) < reloads_;
  // Recorded even when refused, so a page that keeps dying stays refused.
  recent_.push_back(now);
  return allowed;
}

std::string reload_address(std::optional<std::string_view> shown_uri, std::string_view page_origin,
                           std::string_view start_url) {
  return std::string(shown_uri && on_origin(*shown_uri, page_origin) ? *shown_uri : start_url);
}

}  // namespace dayloft
