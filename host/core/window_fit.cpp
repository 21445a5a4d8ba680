#include "core/window_fit.h"

#include <algorithm>
#include <cmath>

namespace dayloft {

int content_width_for_text_scale(int design_width, double text_scale) {
  if (!(text_scale > 1.0) || !std::isfinite(text_scale)) return design_width;
  // A product that should be whole (a resolution of 120 dpi gives 1.25) can
  // land a hair above it in floating point; rounding up would add a pixel.
  const double scaled = std::round(design_width * text_scale * 1e6) / 1e6;
  return static_cast<int>(std::ceil(scaled));
}

int icon_size_for_text_scale(int design_size, double text_scale) {
  if (!(text_scale > 1.0) || !std::isfinite(text_scale)) return design_size;
  return static_cast<int>(std::lround(design_size * text_scale));
}

int fitted_content_height(int wanted_height, std::optional<int> workarea_height) {
  return workarea_height ? std::min(wanted_height, *workarea_height) : wanted_height;
}

std::optional<int> height_within_frame(int fitted_height, int decoration, int current_height) {
  const int limit = fitted_height - decoration;
  if (current_height > limit && limit > 0) return limit;
  return std::nullopt;
}

}  // namespace dayloft
