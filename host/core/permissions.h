#pragma once
// What the page may ask of the platform. Pure, so that every backend answers
// alike.
#include <optional>
#include <string_view>

namespace dayloft {

enum class PermissionKind { kNotifications, kOther };

// The page may show desktop notifications (a block starting) while the view
// shows it (`shown_uri` on `page_origin`); nothing else the view might show
// is given that, nor any other permission.
bool permission_granted(PermissionKind kind, std::optional<std::string_view> shown_uri,
                        std::string_view page_origin);

}  // namespace dayloft
