#include "core/context.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <utility>

#include "core/png_size.h"

namespace dayloft {
namespace {

// The defaults are checked against where the rest of the project states
// them: package.json, the CMake project, the launcher entry, the page build's
// configuration and the icon files, so that a change on one side shows here.
const std::filesystem::path kSourceDir = DAYLOFT_SOURCE_DIR;
const std::filesystem::path kHostDir = kSourceDir / "host";

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first group of `pattern` in the file at `path`, or "<absent>".
std::string find_in(const std::filesystem::path& path, const std::string& pattern) {
  const std::string text = read_text(path);
  std::smatch match;
  if (!std::regex_search(text, match, std::regex(pattern))) return "<absent>";
  return match[1];
}

TEST(DefaultContext, IdentityAsPackageJsonTheProjectAndTheLauncherStateIt) {
  const HostContext context = build_context(default_context_source());
  const std::filesystem::path package_json = kSourceDir / "package.json";
  EXPECT_EQ(context.identity.product_name, find_in(package_json, R"re("name":\s*"([^"]+)")re"));
  EXPECT_EQ(context.identity.version, find_in(package_json, R"re("version":\s*"([^"]+)")re"));
  EXPECT_EQ(context.identity.version, DAYLOFT_PROJECT_VERSION);
  EXPECT_EQ(context.package.name, context.identity.product_name);
  EXPECT_EQ(context.package.version.to_string(), context.identity.version);
  // The launcher entry and the AppStream data are named after the identifier
  // (the desktop looks the running application up by it).
  const std::filesystem::path packaging = kHostDir / "packaging";
  EXPECT_TRUE(std::filesystem::exists(packaging / (context.identity.identifier + ".desktop")));
  EXPECT_EQ(find_in(packaging / (context.identity.identifier + ".metainfo.xml.in"), "<id>([^<]+)</id>"),
            context.identity.identifier);
  EXPECT_EQ(find_in(packaging / (context.identity.identifier + ".desktop"), "\nIcon=([^\n]+)"),
            context.identity.identifier);
}

// Only the settings the shell turns into window and web view calls are
// checked: the others are kept in the record but change nothing on screen.
TEST(DefaultContext, HoldsTheOneMainWindowAsTheShellOpensIt) {
  const HostContext context = build_context(default_context_source());
  ASSERT_EQ(context.config.windows.size(), 1u);
  const WindowConfig& w = context.config.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.content, "index.html");
  // The window's title is the name the launcher shows.
  EXPECT_EQ(w.title, find_in(kHostDir / "packaging" / (context.identity.identifier + ".desktop"), "\nName=([^\n]+)"));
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

TEST(DefaultContext, TheDevelopmentServerAndPageOutputAreWhereThePageBuildPutsThem) {
  const HostContext context = build_context(default_context_source());
  const std::filesystem::path vite = kSourceDir / "vite.config.ts";
  EXPECT_EQ(context.build.dev_server.scheme, "http");
  EXPECT_EQ(context.build.dev_server.host, find_in(vite, R"re(server:\s*\{\s*host:\s*'([^']+)')re"));
  EXPECT_EQ(std::to_string(context.build.dev_server.port), find_in(vite, R"re(server:\s*\{[^}]*port:\s*(\d+))re"));
  // Relative to the host's sources: the folder the build embeds the page from by default.
  EXPECT_EQ((kHostDir / context.build.frontend_dist).lexically_normal(), (kSourceDir / "dist").lexically_normal());
}

// Each bundle icon is a file of the size its name says ("@2x" doubles it),
// and the PNGs among them are exactly those compiled into the icon resource.
TEST(DefaultContext, BundleIconsAreTheIconFilesAndTheIconResource) {
  const HostContext context = build_context(default_context_source());
  std::set<std::string> bundled_pngs;
  for (const std::string& icon : context.bundle.icons) {
    const std::filesystem::path path = kHostDir / icon;
    ASSERT_TRUE(std::filesystem::exists(path)) << icon;
    std::smatch name;
    const std::string file = path.filename().string();
    if (!std::regex_match(file, name, std::regex(R"(icon_(\d+)x(\d+)(@2x)?\.png)"))) {
      EXPECT_EQ(path.extension(), ".icns") << icon;
      continue;
    }
    const int scale = name[3].matched ? 2 : 1;
    const std::string bytes = read_text(path);
    const auto size = png_size(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(size, (PixelSize{std::stoi(name[1]) * scale, std::stoi(name[2]) * scale})) << icon;
    bundled_pngs.insert(file);
  }
  const std::string resource = read_text(kHostDir / "icons" / "icons.gresource.xml");
  std::set<std::string> compiled;
  const std::regex entry("<file>([^<]+)</file>");
  for (auto it = std::sregex_iterator(resource.begin(), resource.end(), entry); it != std::sregex_iterator(); ++it) {
    compiled.insert((*it)[1]);
  }
  EXPECT_EQ(bundled_pngs, compiled);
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
