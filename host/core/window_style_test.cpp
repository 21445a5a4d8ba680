/*
 * Checks the window style sheet two ways: that each palette hex equals, within half a channel
 * step, the token declared in the page's theme.css (read from the source tree at
 * DAYLOFT_SOURCE_DIR), and that each text and background pair the sheet sets reaches a contrast
 * ratio of at least 4.5:1. A small CSS reader, parse, maps each selector of each rule to its
 * declarations, and lookups go by exact selector text with no cascade or inheritance, so every
 * case names a selector exactly as the sheet writes it. A last test scans the built sheet for
 * colours outside the palette and for placeholders left unreplaced.
 */
#include "core/window_style.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/palette.h"

namespace dayloft {
namespace {

// Whitespace is tested through unsigned char because std::isspace is undefined for negative char
// values.
std::string trimmed(std::string text) {
  const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), space));
  text.erase(std::find_if_not(text.rbegin(), text.rend(), space).base(), text.end());
  return text;
}

// Lets hex values in theme.css match the palette however their digits are cased.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// --- the palette against the page's stylesheet ---------------------------------

std::string theme_css() {
  // A missing file leaves the stream unopened, so nothing is copied and the result is empty, which
  // the palette test asserts against.
  std::ifstream file(std::string(DAYLOFT_SOURCE_DIR) + "/page/theme/theme.css");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The value of the first declaration of `token` in `css`: the default set's.
std::optional<std::string> declared(const std::string& css, std::string_view token) {
  // The colon makes the search match a declaration's name, not a longer token that starts with the
  // same text.
  const std::string name = std::string(token) + ":";
  for (std::size_t at = css.find(name); at != std::string::npos; at = css.find(name, at + 1)) {
    // A declaration, not a use in var() nor a mention in the index comment.
    const std::size_t line = css.rfind('\n', at);
    // Only a name preceded on its line by nothing but whitespace counts; a name inside var() or
    // mid-line in a comment is skipped.
    if (trimmed(css.substr(line + 1, at - line - 1)) != "") continue;
    const std::size_t end = css.find(';', at);
    // The value runs to the next semicolon and is trimmed, so "--x: 0 0% 50%;" gives "0 0% 50%".
    return trimmed(css.substr(at + name.size(), end - at - name.size()));
  }
  return std::nullopt;
}

struct Rgb {
  double r, g, b;  // 0 to 255
};

// Only the six-digit "#rrggbb" form is read; shorthand, alpha forms and names such as
// "transparent" give nothing.
std::optional<Rgb> from_hex(std::string_view hex) {
  if (hex.size() != 7 || hex[0] != '#') return std::nullopt;
  const auto byte = [&](std::size_t at) { return static_cast<double>(std::stoi(std::string(hex.substr(at, 2)), nullptr, 16)); };
  return Rgb{byte(1), byte(3), byte(5)};
}

// An "H S% L%" triple of the theme's tokens as a colour.
Rgb from_hsl_triple(const std::string& triple) {
  std::istringstream in(triple);
  double h = 0, s = 0, l = 0;
  char percent = 0;
  in >> h >> s >> percent >> l;
  s /= 100;
  l /= 100;
  const double c = (1 - std::abs(2 * l - 1)) * s;
  const double x = c * (1 - std::abs(std::fmod(h / 60, 2) - 1));
  const double m = l - c / 2;
  // Truncating h / 60 picks the sector, and the modulo folds a hue of 360 back to sector 0.
  const int sector = static_cast<int>(h / 60) % 6;
  const std::array<std::array<double, 3>, 6> parts = {{{c, x, 0}, {x, c, 0}, {0, c, x}, {0, x, c}, {x, 0, c}, {c, 0, x}}};
  const auto& p = parts[static_cast<std::size_t>(sector)];
  // Example: "0 0% 50%" gives c = 0 and m = 0.5, so every channel is 127.5, a middle grey.
  return {(p[0] + m) * 255, (p[1] + m) * 255, (p[2] + m) * 255};
}

TEST(Palette, EveryColourIsThePagesOwn) {
  const std::string css = theme_css();
  ASSERT_FALSE(css.empty()) << "page/theme/theme.css not found";
  for (const palette::PageColour& colour : palette::kPageColours) {
    const std::optional<std::string> value = declared(css, colour.token);
    ASSERT_TRUE(value) << colour.token << " is not in theme.css";
    // The palette's value must equal the theme's declaration, ignoring case.
    EXPECT_EQ(lower(*value), colour.value) << colour.token;
    // The hex the host's windows use is the same colour.
    const std::optional<Rgb> hex = from_hex(colour.hex);
    ASSERT_TRUE(hex) << colour.hex;
    // A colour declared as a hex is compared as that hex; any other value is converted as an HSL
    // triple.
    const Rgb page = colour.value.starts_with('#') ? *from_hex(colour.value) : from_hsl_triple(*value);
    // Half a channel step of tolerance accepts a hex that is the rounded form of the HSL colour.
    EXPECT_NEAR(hex->r, page.r, 0.5) << colour.token;
    EXPECT_NEAR(hex->g, page.g, 0.5) << colour.token;
    EXPECT_NEAR(hex->b, page.b, 0.5) << colour.token;
  }
}

// --- contrast of what the sheet draws ------------------------------------------

// The sheet's declarations by selector: each selector of a rule's list gets
// the rule's declarations.
using Sheet = std::map<std::string, std::map<std::string, std::string>>;

Sheet parse(std::string css) {
  // Comments are removed first so their text is not read as selectors or declarations.
  for (std::size_t at = css.find("/*"); at != std::string::npos; at = css.find("/*", at)) {
    css.erase(at, css.find("*/", at) + 2 - at);
  }
  Sheet sheet;
  std::size_t start = 0;
  // Each "}" closes one rule, taken as the text since the previous "}".
  for (std::size_t close = css.find('}'); close != std::string::npos; close = css.find('}', start)) {
    const std::string rule = css.substr(start, close - start);
    start = close + 1;
    const std::size_t open = rule.find('{');
    // Text after the last rule, such as trailing whitespace, has no "{" and is skipped.
    if (open == std::string::npos) continue;
    std::vector<std::string> selectors;
    std::stringstream list(rule.substr(0, open));
    // A comma-separated selector list gives every selector in it the same declarations.
    for (std::string selector; std::getline(list, selector, ',');) selectors.push_back(trimmed(selector));
    std::stringstream body(rule.substr(open + 1));
    for (std::string declaration; std::getline(body, declaration, ';');) {
      // Splitting at the first colon keeps colons inside a value, and a pseudo-class such as
      // ":hover" stays inside the selector text before the brace.
      const std::size_t colon = declaration.find(':');
      if (colon == std::string::npos) continue;
      for (const std::string& selector : selectors) {
        // A later rule for the same selector and property overwrites the earlier value, as a later
        // rule of equal weight would in CSS.
        sheet[selector][trimmed(declaration.substr(0, colon))] = trimmed(declaration.substr(colon + 1));
      }
    }
  }
  return sheet;
}

double luminance(const Rgb& c) {
  // sRGB channels are linearised before weighting; 255 gives 1 and 0 gives 0.
  const auto linear = [](double v) {
    v /= 255;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast(const Rgb& a, const Rgb& b) {
  const double la = luminance(a), lb = luminance(b);
  // Example: white on black gives (1 + 0.05) / (0 + 0.05) = 21, the highest possible ratio.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(WindowStyle, EveryTextHoldsFourAndAHalfToOneOnWhatItStandsOn) {
  const Sheet sheet = parse(window_style_sheet());
  const std::string w = std::string(".").append(kWindowStyleClass);
  struct Case {
    std::string what;
    std::string text;        // the selector that gives the text its colour
    std::string background;  // and the one that paints what is behind it
  };
  const std::string row = w + " list > row";
  const std::string selected = w + " list > row:selected";
  // Each case pairs the selector that sets the text's "color" with the one that sets the
  // "background-color" behind it; a selected row's title takes its colour from "row:selected
  // label", not from the row itself.
  const Case cases[] = {
      {"the window's text", w, w},
      {"a note in a dialog", w + " .dim-label", w},
      {"a problem in a dialog", w + " label.error", w},
      {"a link", w + " *:link", w},
      {"the title", w + " headerbar .title", w + " headerbar"},
      {"a button", w + " button label", w + " button"},
      {"a button pointed at", w + " button label", w + " button:hover"},
      {"a button pressed", w + " button label", w + " button:active"},
      {"a button that does nothing now", w + " button:disabled label", w + " button:disabled"},
      {"the dialog's action", w + " button.suggested-action label", w + " button.suggested-action"},
      {"the dialog's action pointed at", w + " button.suggested-action label", w + " button.suggested-action:hover"},
      {"the dialog's action not yet possible", w + " button.suggested-action:disabled label",
       w + " button.suggested-action:disabled"},
      {"a calendar's title", row, row},
      {"a calendar's state", w + " .dim-label", row},
      {"a calendar's error", w + " label.error", row},
      {"a selected calendar's title", selected + " label", selected},
      {"a selected calendar's state", selected + " .dim-label", selected},
      {"a selected calendar's error", selected + " label.error", selected},
      {"a field", w + " entry", w + " entry"},
      {"selected text", w + " entry selection", w + " entry selection"},
      {"the licence", w + " textview text", w + " textview text"},
      {"the warning bar", w + " infobar > revealer > box label", w + " infobar > revealer > box"},
      {"the error bar", w + " infobar > revealer > box label", w + " infobar.error > revealer > box"},
      {"the menu", w + " popover modelbutton", w + " popover"},
      {"a menu item pointed at", w + " popover modelbutton:hover", w + " popover modelbutton:hover"},
      {"a menu item's keys", w + " popover accelerator", w + " popover"},
      {"a menu item's keys, pointed at", w + " popover modelbutton:hover accelerator", w + " popover modelbutton:hover"},
  };
  for (const Case& c : cases) {
    const auto find = [&](const std::string& selector, const char* property) -> std::optional<Rgb> {
      const auto rule = sheet.find(selector);
      if (rule == sheet.end()) return std::nullopt;
      const auto value = rule->second.find(property);
      if (value == rule->second.end()) return std::nullopt;
      // A value that is not "#rrggbb" counts as missing, so a case whose background is transparent
      // fails the assertion rather than being skipped.
      return from_hex(value->second);
    };
    const std::optional<Rgb> text = find(c.text, "color");
    const std::optional<Rgb> background = find(c.background, "background-color");
    ASSERT_TRUE(text) << c.what << ": no colour for " << c.text;
    // Both colours must be set explicitly on the named selectors, since nothing is inherited here.
    ASSERT_TRUE(background) << c.what << ": no background for " << c.background;
    EXPECT_GE(contrast(*text, *background), 4.5) << c.what;
  }
}

TEST(WindowStyle, UsesThePalettesColoursOnly) {
  std::string colours;
  const std::string sheet = window_style_sheet();
  // Every "#" is taken as the start of a seven-character hex value.
  for (std::size_t at = sheet.find('#'); at != std::string::npos; at = sheet.find('#', at + 1)) {
    const std::string hex = sheet.substr(at, 7);
    // kText is checked on its own because the table of page colours is searched only through each
    // entry's hex.
    const bool known = hex == palette::kText ||
                       std::any_of(palette::kPageColours.begin(), palette::kPageColours.end(),
                                   [&](const palette::PageColour& c) { return c.hex == hex; });
    if (!known) colours += hex + " ";
  }
  EXPECT_EQ(colours, "") << "colours that are not the page's";
  // Every "{" opens a rule: no colour's name was left in place of its value.
  for (std::size_t at = sheet.find('{'); at != std::string::npos; at = sheet.find('{', at + 1)) {
    // In the template every rule body opens with "{ " and a space, so a letter after "{" means a
    // colour name was left unreplaced.
    EXPECT_EQ(sheet[at + 1], ' ') << sheet.substr(at, 20);
  }
}

}  // namespace
}  // namespace dayloft
