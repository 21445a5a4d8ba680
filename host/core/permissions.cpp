/*
 * Grants only notifications, and only while a shown address exists and lies on the page origin.
 */
#include "core/permissions.h"

#include "core/navigation.h"

namespace dayloft {

bool permission_granted(PermissionKind kind, std::optional<std::string_view> shown_uri,
                        std::string_view page_origin) {
  return kind == PermissionKind::kNotifications && shown_uri && on_origin(*shown_uri, page_origin);
}

}  // namespace dayloft
