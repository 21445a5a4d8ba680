#include "core/page_font.h"

namespace dayloft {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// One family name as a CSS string. Quotes and backslashes are escaped; control
// characters (a line break would end a CSS string as an error) are left out:
// no font name holds one.
std::string css_string(std::string_view name) {
  std::string out = "\"";
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) continue;
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace

std::string desktop_font_style_sheet(std::string_view family) {
  std::string names;
  while (!family.empty()) {
    const std::size_t comma = family.find(',');
    const std::string_view name = trimmed(family.substr(0, comma));
    family = comma == std::string_view::npos ? std::string_view() : family.substr(comma + 1);
    const std::string quoted = css_string(name);
    if (quoted.size() == 2) continue;  // nothing left of the name
    if (!names.empty()) names += ", ";
    names += quoted;
  }
  if (names.empty()) return {};
  return std::string(":root { ") + kDesktopFontProperty + ": " + names + "; }";
}

}  // namespace dayloft
