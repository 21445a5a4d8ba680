/*
 * Checks that the built-in development server's origin is the loopback address on port 8080, and
 * that may_navigate keeps the window on exactly that origin.
 */
#include "core/dev_server.h"

#include <gtest/gtest.h>

#include "core/navigation.h"

namespace dayloft {
namespace {

TEST(DevServerOrigin, TheBuiltInServerIsTheLoopbackPort8080) {
  const HostContext context = build_context(default_context_source());
  EXPECT_EQ(dev_server_origin(context.build.dev_server), "http://127.0.0.1:8080");
}

TEST(DevServerOrigin, TheWindowMayStayOnItButLeaveForNoOtherServer) {
  DevServer server{"http://127.0.0.1:8080/", "http", "127.0.0.1", 8080};
  const std::string origin = dev_server_origin(server);
  EXPECT_TRUE(may_navigate("http://127.0.0.1:8080/", origin));
  EXPECT_TRUE(may_navigate("http://127.0.0.1:8080/src/main.tsx?t=1", origin));
  EXPECT_FALSE(may_navigate("http://127.0.0.1:8081/", origin));
  // Port 80800 begins with the origin's text but goes on with a digit, so on_origin turns it away.
  EXPECT_FALSE(may_navigate("http://127.0.0.1:80800/", origin));
  EXPECT_FALSE(may_navigate("http://localhost:8080/", origin));
  EXPECT_FALSE(may_navigate("dayloft://localhost/", origin));
}

}  // namespace
}  // namespace dayloft
