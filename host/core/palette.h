#pragma once
// The page's colours, for the host's own windows (the main window's header
// bar, Calendars…, its dialogs, About and the message boxes), so that they
// look like the page they stand beside. This is the one place in the host
// that states them: each is taken from a custom property of the page's
// stylesheet (page/theme/theme.css), and a test holds them to it.
#include <array>
#include <string_view>

namespace dayloft::palette {

struct PageColour {
  std::string_view token;  // the custom property in theme.css
  std::string_view value;  // its value there, as written
  std::string_view hex;    // the same colour as GTK's CSS takes it, "#rrggbb"
};

inline constexpr PageColour kPage{"--color-page", "#0e0e0e", "#0e0e0e"};
inline constexpr PageColour kCard{"--color-card", "#17181a", "#17181a"};
inline constexpr PageColour kCardBorder{"--color-card-border", "#1f2023", "#1f2023"};
inline constexpr PageColour kCancelHover{"--color-cancel-hover", "#2f3033", "#2f3033"};
inline constexpr PageColour kBlock{"--color-block", "#27282b", "#27282b"};
inline constexpr PageColour kBlockBorder{"--color-block-border", "#3a3a3c", "#3a3a3c"};
inline constexpr PageColour kLine{"--color-line", "#48484a", "#48484a"};
inline constexpr PageColour kThumbHover{"--color-thumb-hover", "#636366", "#636366"};
inline constexpr PageColour kSecondaryText{"--color-secondary-text", "#98989d", "#98989d"};
inline constexpr PageColour kRed{"--color-red", "#ff3b30", "#ff3b30"};
inline constexpr PageColour kRedFill{"--color-red-fill", "#d92d20", "#d92d20"};
inline constexpr PageColour kRedFillHover{"--color-red-fill-hover", "#c4271b", "#c4271b"};
// The keyboard focus ring, an "H S% L%" triple like every theme token.
inline constexpr PageColour kRing{"--ring", "240 4.9% 83.9%", "#d4d4d8"};

inline constexpr std::array kPageColours = {kPage,     kCard,          kCardBorder, kCancelHover, kBlock,
                                            kBlockBorder, kLine,       kThumbHover, kSecondaryText,
                                            kRed,      kRedFill,       kRedFillHover, kRing};

// The page's text (its body's colour).
inline constexpr std::string_view kText = "#ffffff";

}  // namespace dayloft::palette
