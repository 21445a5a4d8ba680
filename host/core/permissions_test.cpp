#include "core/permissions.h"

#include <gtest/gtest.h>

#include "core/origin.h"

namespace dayloft {
namespace {

TEST(Permissions, NotificationsForThePageShownAndNothingElse) {
  struct Case {
    PermissionKind kind;
    std::optional<std::string_view> shown;
    bool granted;
  };
  const Case cases[] = {
      {PermissionKind::kNotifications, "dayloft://localhost/", true},
      {PermissionKind::kNotifications, "dayloft://localhost", true},
      {PermissionKind::kNotifications, "dayloft://localhost/?day=2#top", true},
      // Not while the view shows anything else, nor before it shows anything.
      {PermissionKind::kNotifications, "about:blank", false},
      {PermissionKind::kNotifications, "dayloft://localhost.example/", false},
      {PermissionKind::kNotifications, "file:///home/u/dropped.html", false},
      {PermissionKind::kNotifications, std::nullopt, false},
      // No other permission, even for the page.
      {PermissionKind::kOther, "dayloft://localhost/", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(permission_granted(c.kind, c.shown, kPageOrigin), c.granted)
        << static_cast<int>(c.kind) << " " << c.shown.value_or("(nothing shown)");
  }
}

}  // namespace
}  // namespace dayloft
