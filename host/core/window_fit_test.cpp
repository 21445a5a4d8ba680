#include "core/window_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace dayloft {
namespace {

struct WidthCase {
  double text_scale;
  int width;
};

class ContentWidth : public testing::TestWithParam<WidthCase> {};

TEST_P(ContentWidth, ShowsTheDesignWholeAndNeverNarrower) {
  const WidthCase c = GetParam();
  const int width = content_width_for_text_scale(244, c.text_scale);
  EXPECT_EQ(width, c.width);
  EXPECT_GE(width, 244);
  // The page enlarged by the scale fits in the width with less than a pixel to spare.
  if (c.text_scale > 1 && std::isfinite(c.text_scale)) {
    EXPECT_GE(width, 244 * c.text_scale - 1e-9);
    EXPECT_LT(width - 244 * c.text_scale, 1.0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    TextScales, ContentWidth,
    testing::Values(WidthCase{1.0, 244}, WidthCase{1.25, 305}, WidthCase{1.5, 366}, WidthCase{2.0, 488},
                    WidthCase{1.1, 269},   // 268.4 rounded up
                    WidthCase{1.05, 257},  // 256.2 rounded up
                    WidthCase{144.0 / 96.0, 366},
                    WidthCase{0.75, 244},  // smaller text: the design width still
                    WidthCase{0.0, 244}, WidthCase{-1.5, 244},
                    WidthCase{std::numeric_limits<double>::quiet_NaN(), 244},
                    WidthCase{std::numeric_limits<double>::infinity(), 244}));

TEST(IconSize, GrowsWithTheTextAndNeverShrinks) {
  const struct {
    double text_scale;
    int size;
  } cases[] = {{1.0, 16}, {1.25, 20}, {1.5, 24}, {2.0, 32}, {144.0 / 96.0, 24},
               {1.1, 18},  // 17.6: the nearest pixel
               {0.75, 16}, {0.0, 16}, {-2.0, 16},
               {std::numeric_limits<double>::quiet_NaN(), 16}, {std::numeric_limits<double>::infinity(), 16}};
  for (const auto& c : cases) EXPECT_EQ(icon_size_for_text_scale(16, c.text_scale), c.size) << c.text_scale;
}

}  // namespace
}  // namespace dayloft

namespace dayloft {
namespace {

TEST(WindowHeight, TheWantedHeightWithinTheWorkArea) {
  struct Case {
    int wanted;
    std::optional<int> workarea;
    int fitted;
  };
  const Case cases[] = {
      {3000, 1050, 1050},       // the usual screen, lower than the page
      {3000, 4000, 3000},       // a screen taller than the page
      {3000, 3000, 3000},       // exactly as tall
      {3000, std::nullopt, 3000},  // no monitor at the window's corner
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitted_content_height(c.wanted, c.workarea), c.fitted) << c.workarea.value_or(-1);
  }
}

TEST(WindowHeight, TheFrameIsKeptWithinTheFittedHeightOnceItsDecorationIsKnown) {
  struct Case {
    int fitted, decoration, current;
    std::optional<int> resized;
  };
  const Case cases[] = {
      {1050, 37, 1050, 1013},          // the title bar would hang below the work area
      {1050, 37, 1013, std::nullopt},  // already fits exactly
      {1050, 37, 600, std::nullopt},   // made smaller than the limit: left alone
      {1050, 0, 1050, std::nullopt},   // no decoration (a compositor's own frame)
      {30, 37, 400, std::nullopt},     // nothing would be left of the content
      {37, 37, 400, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(height_within_frame(c.fitted, c.decoration, c.current), c.resized)
        << c.fitted << " " << c.decoration << " " << c.current;
  }
}

}  // namespace
}  // namespace dayloft
