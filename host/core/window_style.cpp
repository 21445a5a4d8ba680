/*
 * Builds the GTK style sheet for the app's own windows by plain text substitution on the kSheet
 * template. First every ".W" becomes "." plus kWindowStyleClass, including compound selectors such
 * as ".W.background", then each braced colour name becomes its palette value. The template's own
 * rule braces survive because a placeholder is matched only as "{", a name and "}" together, while
 * every rule body opens with "{ " followed by a space. A new string is built on each call.
 */
#include "core/window_style.h"

#include <utility>

#include "core/palette.h"

namespace dayloft {
namespace {

// The sheet with "{name}" standing for the colours and ".W" for the windows'
// class. Every rule sets its colours in every state the theme has one for
// (backdrop included): a rule given priority wins over the theme's, however
// specific the theme's selector is.
constexpr std::string_view kSheet = R"css(
/* The window: the page's background and text. */
.W, .W.background, .W.background:backdrop { background-color: {page}; color: {text}; }
.W .dim-label { color: {secondary}; opacity: 1; }
.W label.error, .W image.error { color: {red}; }
.W separator { background-color: {card-border}; }
.W *:link, .W *:link:hover, .W *:visited { color: {ring}; }
.W *:focus { outline-color: {ring}; }

/* Header bars: a card across the top. */
.W headerbar, .W headerbar:backdrop { background-color: {card}; background-image: none; color: {text}; border-color: {card-border}; box-shadow: none; }
.W headerbar .title, .W headerbar .title:backdrop { color: {text}; }
.W .titlebar:not(headerbar) { background-color: {page}; background-image: none; }

/* Buttons, as the page's: filled, round, no bevel. */
.W button, .W button:backdrop { background-color: {card-border}; background-image: none; border: 1px solid {card-border}; border-radius: 10px; box-shadow: none; text-shadow: none; -gtk-icon-shadow: none; color: {text}; }
.W button label, .W button:backdrop label { color: {text}; }
.W button:hover { background-color: {cancel-hover}; border-color: {cancel-hover}; }
.W button:active, .W button:checked, .W button:checked:backdrop { background-color: {block-border}; border-color: {block-border}; }
.W button:disabled, .W button:disabled:backdrop { background-color: {card}; border-color: {card-border}; color: {secondary}; }
.W button:disabled label, .W button:disabled:backdrop label { color: {secondary}; }
/* The window's own buttons and the menu button stand flat on the bar. */
.W headerbar button.titlebutton, .W headerbar button.titlebutton:backdrop, .W headerbar button.image-button, .W headerbar button.image-button:backdrop { background-color: transparent; border-color: transparent; }
.W headerbar button.titlebutton:hover, .W headerbar button.image-button:hover { background-color: {cancel-hover}; border-color: {cancel-hover}; }
.W headerbar button.image-button:checked, .W headerbar button.image-button:active, .W headerbar button.titlebutton:active { background-color: {block-border}; border-color: {block-border}; }
/* The one action a dialog is for: white, as the page's primary action. */
.W button.suggested-action, .W button.suggested-action:backdrop { background-color: {text}; border-color: {text}; color: {page}; }
.W button.suggested-action label, .W button.suggested-action:backdrop label { color: {page}; }
.W button.suggested-action:hover { background-color: {ring}; border-color: {ring}; }
.W button.suggested-action:disabled, .W button.suggested-action:disabled:backdrop { background-color: {card}; border-color: {card-border}; color: {secondary}; }
.W button.suggested-action:disabled label, .W button.suggested-action:disabled:backdrop label { color: {secondary}; }

/* Lists: each row a card, as the page's cards. */
.W list, .W list:backdrop { background-color: {page}; color: {text}; padding-bottom: 6px; }
.W list > row, .W list > row:backdrop { background-color: {card}; border: 1px solid {card-border}; border-radius: 12px; margin: 6px 12px 0 12px; color: {text}; }
.W list > row:hover { background-color: {card}; border-color: {block-border}; }
.W list > row:selected, .W list > row:selected:hover, .W list > row:selected:backdrop { background-color: {card-border}; border-color: {line}; color: {text}; }
.W list > row:selected label, .W list > row:selected:backdrop label { color: {text}; }
.W list > row:selected .dim-label, .W list > row:selected:backdrop .dim-label { color: {secondary}; }
.W list > row:selected label.error, .W list > row:selected:backdrop label.error, .W list > row:selected image.error { color: {red}; }
.W list > row:focus { outline-color: {ring}; outline-style: solid; outline-width: 2px; outline-offset: -2px; -gtk-outline-radius: 11px; }

/* Fields. */
.W entry, .W entry:backdrop { background-color: {card}; background-image: none; color: {text}; border: 1px solid {block-border}; border-radius: 8px; box-shadow: none; caret-color: {text}; }
.W entry:focus { border-color: {ring}; box-shadow: inset 0 0 0 1px {ring}; }
.W entry selection, .W label selection, .W textview text selection { background-color: {line}; color: {text}; }
.W textview, .W textview text, .W textview text:backdrop { background-color: {card}; color: {text}; }
.W frame > border, .W .frame, .W scrolledwindow.frame { border-color: {card-border}; }

/* Bars: the warning above the list and the buttons below it. */
.W infobar > revealer > box, .W infobar:backdrop > revealer > box { background-color: {block}; color: {text}; border-bottom: 1px solid {block-border}; }
.W infobar > revealer > box label, .W infobar:backdrop > revealer > box label { color: {text}; }
.W infobar.error > revealer > box, .W infobar.error:backdrop > revealer > box { background-color: {red-fill}; border-bottom-color: {red-fill-hover}; }
.W actionbar > revealer > box, .W actionbar > revealer > box:backdrop { background-color: {page}; color: {text}; border-top: 1px solid {card-border}; }

/* Scroll bars, as the page's. */
.W scrollbar, .W scrollbar:backdrop { background-color: transparent; border-color: transparent; }
.W scrollbar slider, .W scrollbar slider:backdrop { background-color: {line}; }
.W scrollbar slider:hover, .W scrollbar slider:hover:active { background-color: {thumb-hover}; }

/* The header bar's menu. */
.W popover, .W popover.background, .W popover.background:backdrop { background-color: {card}; border-color: {card-border}; color: {text}; }
.W popover modelbutton, .W popover modelbutton:backdrop { color: {text}; }
.W popover modelbutton:hover, .W popover modelbutton:selected { background-color: {block}; color: {text}; }
.W popover accelerator, .W popover modelbutton:hover accelerator { color: {secondary}; }
)css";

}  // namespace

// The result is meant to be loaded with priority over the theme; its rules set colours for the
// backdrop state as well because a higher-priority rule wins regardless of the theme selector's
// specificity.
std::string window_style_sheet() {
  // Each placeholder includes its closing brace, so "{red}" never matches inside "{red-fill}" or
  // "{red-fill-hover}" and the order of entries does not matter. "{text}" takes palette::kText
  // itself rather than a .hex member.
  const std::pair<std::string_view, std::string_view> names[] = {
      {"{page}", palette::kPage.hex},
      {"{card}", palette::kCard.hex},
      {"{card-border}", palette::kCardBorder.hex},
      {"{cancel-hover}", palette::kCancelHover.hex},
      {"{block}", palette::kBlock.hex},
      {"{block-border}", palette::kBlockBorder.hex},
      {"{line}", palette::kLine.hex},
      {"{thumb-hover}", palette::kThumbHover.hex},
      {"{secondary}", palette::kSecondaryText.hex},
      {"{red}", palette::kRed.hex},
      {"{red-fill}", palette::kRedFill.hex},
      {"{red-fill-hover}", palette::kRedFillHover.hex},
      {"{ring}", palette::kRing.hex},
      {"{text}", palette::kText},
  };
  // Built once so its length can also serve as the step past each replacement.
  const std::string window_class = std::string(".").append(kWindowStyleClass);
  std::string sheet(kSheet);
  // The search resumes just past the inserted class name, so text that has just been inserted is
  // never scanned again for ".W".
  for (std::size_t at = sheet.find(".W"); at != std::string::npos; at = sheet.find(".W", at + window_class.size())) {
    // Only the two characters of ".W" are replaced; a following ".background" or space stays in
    // place.
    sheet.replace(at, 2, window_class);
  }
  for (const auto& [name, value] : names) {
    // Resuming past the inserted value, not past the name, keeps a value that happened to contain
    // its own placeholder from being replaced again and again.
    for (std::size_t at = sheet.find(name); at != std::string::npos; at = sheet.find(name, at + value.size())) {
      sheet.replace(at, name.size(), value);
    }
  }
  // Every placeholder listed above has been replaced; any braced name not in the table would
  // remain in the sheet as written.
  return sheet;
}

}  // namespace dayloft
