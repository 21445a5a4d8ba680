#pragma once
#include <string_view>

namespace dayloft {

// The page's origin: our own URL scheme with the loopback host name and no
// port. It never changes, because the web view files the page's local storage
// under it; a different origin would start the user with an empty planner.
inline constexpr std::string_view kPageScheme = "dayloft";
inline constexpr std::string_view kPageOrigin = "dayloft://localhost";
// The window loads the bare origin, so the page's router sees the path "/".
inline constexpr std::string_view kPageStartUrl = "dayloft://localhost/";

}  // namespace dayloft
