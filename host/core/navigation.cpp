#include "core/navigation.h"

namespace dayloft {

bool on_origin(std::string_view uri, std::string_view origin) {
  if (origin.empty() || !uri.starts_with(origin)) return false;
  if (uri.size() == origin.size()) return true;
  const char next = uri[origin.size()];
  return next == '/' || next == '?' || next == '#';
}

bool may_navigate(std::string_view uri, std::string_view origin) {
  return on_origin(uri, origin) || uri.starts_with("about:");
}

}  // namespace dayloft
