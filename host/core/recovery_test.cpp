#include "core/recovery.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

namespace dayloft {
namespace {

using namespace std::chrono_literals;
using Clock = ReloadBudget::Clock;

// Terminations at the given seconds after a start; the budget's answer to each.
std::vector<bool> answers(ReloadBudget budget, std::vector<int> seconds) {
  const Clock::time_point start{};
  std::vector<bool> result;
  for (int s : seconds) result.push_back(budget.allow(start + std::chrono::seconds(s)));
  return result;
}

TEST(ReloadBudget, ReloadsAFewTimesWithinThePeriodThenAsks) {
  struct Case {
    const char* what;
    std::vector<int> seconds;
    std::vector<bool> expected;
  };
  const Case cases[] = {
      {"one crash", {0}, {true}},
      {"a quick series", {0, 1, 2, 3, 4}, {true, true, true, false, false}},
      {"spread out", {0, 60, 120, 180, 240}, {true, true, true, true, true}},
      {"the oldest leaves the period", {0, 10, 20, 61, 62}, {true, true, true, true, false}},
      // Refused terminations count too: a page that keeps dying stays refused.
      {"refusals count", {0, 1, 2, 3, 30, 61}, {true, true, true, false, false, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(answers(ReloadBudget(3, 60s), c.seconds), c.expected) << c.what;
  }
}

TEST(ReloadBudget, AResetStartsAfresh) {
  ReloadBudget budget(2, 60s);
  const Clock::time_point t{};
  EXPECT_TRUE(budget.allow(t));
  EXPECT_TRUE(budget.allow(t + 1s));
  EXPECT_FALSE(budget.allow(t + 2s));
  budget.reset();
  EXPECT_TRUE(budget.allow(t + 3s));
}

TEST(ReloadBudget, NoBudgetNeverReloads) { EXPECT_EQ(answers(ReloadBudget(0, 60s), {0, 100}), (std::vector{false, false})); }

}  // namespace
}  // namespace dayloft

namespace dayloft {
namespace {

TEST(ReloadAddress, ThePagesOwnAddressOrTheStart) {
  struct Case {
    std::optional<std::string_view> shown;
    const char* address;
  };
  const Case cases[] = {
      {"dayloft://localhost/", "dayloft://localhost/"},
      {"dayloft://localhost/day?d=2#x", "dayloft://localhost/day?d=2#x"},  // the page's own route is kept
      {"about:blank", "dayloft://localhost/"},                            // died while still on the empty document
      {"dayloft://localhost.example/", "dayloft://localhost/"},
      {std::nullopt, "dayloft://localhost/"},                             // died before anything was committed
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reload_address(c.shown, "dayloft://localhost", "dayloft://localhost/"), c.address)
        << c.shown.value_or("(none)");
  }
}

}  // namespace
}  // namespace dayloft
