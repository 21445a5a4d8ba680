#include "core/window_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

}  // namespace
}  // namespace dayloft
