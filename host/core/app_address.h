#pragma once
// Addresses on the page's own origin that the host answers itself (the day's
// calendar events, the plan the page hands over), taken apart without a URI
// library: the origin is a fixed string and the paths are ours.
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace dayloft {

struct AppAddress {
  std::string_view path;   // "/calendar/events"
  std::string_view query;  // "day=2026-03-29", without the '?'
};

// The path and query of `url` when it is on `origin`, its fragment dropped;
// nothing for any other origin ("dayloft://localhost.evil/" among them).
std::optional<AppAddress> app_address(std::string_view url, std::string_view origin);

// The name=value pairs of a query in their order; a pair without '=' has an
// empty value. Values are not percent-decoded: ours never need it.
std::vector<std::pair<std::string_view, std::string_view>> query_pairs(std::string_view query);

}  // namespace dayloft
