#include "core/context.h"
#include "tools/csp_hash.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace dayloft {
namespace {

TEST(DefaultContext, CarriesTheIdentityAndPackageInformation) {
  const HostContext context = build_context(default_context_source());
  EXPECT_EQ(context.identity.product_name, "dayloft");
  EXPECT_EQ(context.identity.version, "0.1.3");
  EXPECT_EQ(context.identity.identifier, "tech.orchell.dayloft");
  EXPECT_EQ(context.package.name, "dayloft");
  EXPECT_EQ(context.package.version.major, 0u);
  EXPECT_EQ(context.package.version.minor, 1u);
  EXPECT_EQ(context.package.version.patch, 3u);
}

// Only the settings the shell turns into window and web view calls are
// checked: the others are kept in the record but change nothing on screen.
TEST(DefaultContext, HoldsTheOneMainWindowAsTheShellOpensIt) {
  const HostContext context = build_context(default_context_source());
  ASSERT_EQ(context.config.windows.size(), 1u);
  const WindowConfig& w = context.config.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.content, "index.html");
  EXPECT_EQ(w.title, "Dayloft");
  // Opened at start, shown and focused, at the top-left corner, not centred.
  EXPECT_TRUE(w.create_at_start && w.visible && w.focus);
  EXPECT_EQ(std::pair(w.x, w.y), std::pair(0, 0));
  EXPECT_FALSE(w.centered);
  EXPECT_EQ(std::pair(w.content_size.width, w.content_size.height), std::pair(244, 3000));
  // An ordinary window: resizable, decorated and closable, kept neither above nor below others.
  EXPECT_TRUE(w.resizable && w.decorations && w.closable);
  EXPECT_FALSE(w.always_on_top || w.always_on_bottom);
  // The page needs JavaScript; the web view keeps its own user agent and has no inspector.
  EXPECT_TRUE(w.javascript_enabled);
  EXPECT_FALSE(w.devtools || w.user_agent);
}

TEST(DefaultContext, BuildAndBundleSettings) {
  const HostContext context = build_context(default_context_source());
  EXPECT_EQ(context.build.dev_server.scheme, "http");
  EXPECT_EQ(context.build.dev_server.host, "127.0.0.1");
  EXPECT_EQ(context.build.dev_server.port, 8080);
  EXPECT_EQ(context.build.frontend_dist, "../dist");
  const std::vector<std::string> icons = {
      "icons/icon_16x16.png",    "icons/icon_16x16@2x.png",   "icons/icon_32x32.png",
      "icons/icon_32x32@2x.png", "icons/icon_128x128.png",    "icons/icon_128x128@2x.png",
      "icons/icon_256x256.png",  "icons/icon_256x256@2x.png", "icons/icon_512x512.png",
      "icons/icon_512x512@2x.png", "icons/icon.icns"};
  EXPECT_EQ(context.bundle.icons, icons);
}

TEST(DefaultContext, EmbedsThePageWithTheScriptHash) {
  const HostContext context = build_context(default_context_source());
  ASSERT_NE(context.page.assets.find("/index.html"), nullptr);
  const Asset* script = nullptr;
  for (const Asset& asset : context.page.assets.entries()) {
    EXPECT_EQ(asset.key.front(), '/');
    EXPECT_EQ(decompress(asset).value_or("<damaged>").size(), asset.raw_size) << asset.key;
    if (asset.key.ends_with(".js")) script = &asset;
  }
  ASSERT_NE(script, nullptr);
  ASSERT_EQ(context.page.script_hashes.size(), 1u);
  EXPECT_EQ(context.page.script_hashes[0], csp_sha256(*decompress(*script)));
}

TEST(DefaultContext, GrantsTheNineDefaultFamiliesToMainOnly) {
  const HostContext context = build_context(default_context_source());
  std::set<std::string> families;
  for (const CommandGrant& grant : context.permissions) {
    families.insert(grant.family);
    EXPECT_TRUE(grant_applies_to(grant, "main")) << grant.family << ":" << grant.command;
    EXPECT_FALSE(grant_applies_to(grant, "other")) << grant.family << ":" << grant.command;
  }
  EXPECT_EQ(families, (std::set<std::string>{"app", "event", "image", "menu", "path", "resources", "tray",
                                             "webview", "window"}));
  std::size_t commands = 0;
  for (const CommandFamily& family : command_families()) commands += family.default_commands.size();
  EXPECT_EQ(context.permissions.size(), commands);
}

TEST(DefaultContext, DefaultIconIs16By16Rgba) {
  const HostContext context = build_context(default_context_source());
  EXPECT_EQ(context.default_window_icon.width, 16);
  EXPECT_EQ(context.default_window_icon.height, 16);
  ASSERT_EQ(context.default_window_icon.rgba.size(), 1024u);
  // Our artwork is a tile on a transparent ground: the corner is clear, the middle opaque.
  EXPECT_EQ(context.default_window_icon.rgba[3], 0);
  EXPECT_EQ(context.default_window_icon.rgba[(8 * 16 + 8) * 4 + 3], 255);
}

struct VersionCase {
  const char* text;
  bool valid;
};
class SemanticVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(SemanticVersionTest, ParsesOnlySemanticVersions) {
  const VersionCase& c = GetParam();
  if (c.valid) {
    EXPECT_EQ(SemanticVersion::parse(c.text).to_string(), c.text);
  } else {
    EXPECT_THROW(SemanticVersion::parse(c.text), ContextError);
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, SemanticVersionTest,
                         ::testing::Values(VersionCase{"0.1.3", true}, VersionCase{"10.20.30", true},
                                           VersionCase{"1.0.0-alpha.1", true}, VersionCase{"1.0.0+build.5", true},
                                           VersionCase{"1.0.0-rc.1+exp.sha.5114f85", true},
                                           VersionCase{"1.0.0-0a", true}, VersionCase{"", false},
                                           VersionCase{"0.1", false}, VersionCase{"0.1.3.4", false},
                                           VersionCase{"01.1.3", false}, VersionCase{"0.01.3", false},
                                           VersionCase{"v0.1.3", false}, VersionCase{"0.1.3-", false},
                                           VersionCase{"0.1.3+", false}, VersionCase{"0.1.3-01", false},
                                           VersionCase{"0.1.3-a..b", false}, VersionCase{"1.2.-3", false},
                                           VersionCase{" 0.1.3", false},
                                           VersionCase{"99999999999999999999.0.0", false}));

TEST(SemanticVersion, KeepsTheParts) {
  const SemanticVersion v = SemanticVersion::parse("2.4.6-beta.2+linux");
  EXPECT_EQ(v.major, 2u);
  EXPECT_EQ(v.minor, 4u);
  EXPECT_EQ(v.patch, 6u);
  EXPECT_EQ(v.pre_release, "beta.2");
  EXPECT_EQ(v.build, "linux");
}

TEST(LabelPattern, AcceptsLabelsAndWildcards) {
  for (const char* pattern : {"main", "main-2", "settings/panel", "ns:win_1", "*", "main*", "m?in"}) {
    EXPECT_NO_THROW(check_label_pattern(pattern)) << pattern;
  }
  for (const char* pattern : {"", "ma in", "main!", "m[ai]n", "ma\xc3\xafn"}) {
    EXPECT_THROW(check_label_pattern(pattern), ContextError) << pattern;
  }
  EXPECT_TRUE(label_matches("main", "main"));
  EXPECT_FALSE(label_matches("main", "main2"));
  EXPECT_TRUE(label_matches("ma*", "main2"));
  EXPECT_TRUE(label_matches("m?in", "main"));
}

// Each consistency check stops the build with a message naming what is wrong.
struct BrokenSource {
  const char* name;
  void (*spoil)(ContextSource&);
  const char* message;
};
class ContextCheckTest : public ::testing::TestWithParam<BrokenSource> {};

TEST_P(ContextCheckTest, RejectsTheBrokenValue) {
  ContextSource source = default_context_source();
  GetParam().spoil(source);
  try {
    build_context(source);
    FAIL() << "the context was built";
  } catch (const ContextError& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Checks, ContextCheckTest,
    ::testing::Values(
        BrokenSource{"Version", [](ContextSource& s) { s.version = "0.1"; }, "not a semantic version"},
        BrokenSource{"DevServerUnparsable", [](ContextSource& s) { s.dev_server_url = "http://localhost:port"; },
                     "does not parse"},
        BrokenSource{"DevServerNotHttp", [](ContextSource& s) { s.dev_server_url = "ftp://localhost:8080"; },
                     "not an http(s) address"},
        BrokenSource{"DevServerRelative", [](ContextSource& s) { s.dev_server_url = "localhost:8080/x"; },
                     "development server"},
        BrokenSource{"LabelPattern", [](ContextSource& s) { s.permission_window_pattern = "ma in"; },
                     "does not parse"},
        BrokenSource{"LabelPatternNamesNoWindow", [](ContextSource& s) { s.permission_window_pattern = "other"; },
                     "names no window"},
        BrokenSource{"Identifier", [](ContextSource& s) { s.identifier = "dayloft"; }, "reverse-domain"},
        BrokenSource{"Icon", [](ContextSource& s) { s.icon_rgba = s.icon_rgba.first(1000); }, "not 16x16 RGBA"},
        BrokenSource{"PageWithoutDocument", [](ContextSource& s) { s.page.assets = AssetMap(); }, "/index.html"}),
    [](const ::testing::TestParamInfo<BrokenSource>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dayloft
