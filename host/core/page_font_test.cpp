#include "core/page_font.h"

#include <gtest/gtest.h>

namespace dayloft {
namespace {

TEST(DesktopFontStyleSheet, QuotesEachFamilyAndKeepsTheSettingInsideOneString) {
  const struct {
    const char* family;
    const char* sheet;
  } cases[] = {
      {"Cantarell", R"(:root { --font-desktop: "Cantarell"; })"},
      {"DejaVu Sans", R"(:root { --font-desktop: "DejaVu Sans"; })"},
      {" Noto Sans ,Cantarell", R"(:root { --font-desktop: "Noto Sans", "Cantarell"; })"},
      {"A,,B, ", R"(:root { --font-desktop: "A", "B"; })"},
      // A name cannot end its string, the declaration or the rule.
      {R"(x"; } * { display: none; } :root { --y: ")",
       R"(:root { --font-desktop: "x\"; } * { display: none; } :root { --y: \""; })"},
      {R"(back\slash)", R"(:root { --font-desktop: "back\\slash"; })"},
      {"line\nbreak", R"(:root { --font-desktop: "linebreak"; })"},
      {"Schrift Ä", R"(:root { --font-desktop: "Schrift Ä"; })"},
      // Nothing usable: the page keeps its own list.
      {"", ""},
      {" , ,", ""},
      {"\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(desktop_font_style_sheet(c.family), c.sheet) << c.family;
}

}  // namespace
}  // namespace dayloft
