/*
 * Checks each named easing transition against a formula written out here. Every table row pairs a
 * name with its own function, and apply_transition must match it at the quarter points, at chosen
 * branch edges, and for ratios outside 0..1 or NaN, which it leaves unclamped. The last test pins
 * has_transition and the exact ArgumentError text thrown for a name missing from the table.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "animation/transitions.h"
#include "script/error.h"

namespace {

using animation::apply_transition;

// The formulas, written out independently of the table's building blocks.
double in(double t) {
  return t * t * t;
}
double out(double t) {
  return std::pow(t - 1, 3) + 1;
}
double in_back(double t) {
  return t * t * (2.70158 * t - 1.70158);
}
double out_back(double t) {
  double u = t - 1;
  return u * u * (2.70158 * u + 1.70158) + 1;
}
double in_elastic(double t) {
  // At 0 the formula would leave a small nonzero value from the 2^-10 factor, so both ends are
  // returned as given and the curve meets 0 and 1 exactly.
  if (t == 0 || t == 1) return t;
  return -(std::pow(2.0, 10 * (t - 1)) * std::sin((t - 1 - 0.075) * 2 * M_PI / 0.3));
}
double out_elastic(double t) {
  if (t == 0 || t == 1) return t;
  return std::pow(2.0, -10 * t) * std::sin((t - 0.075) * 2 * M_PI / 0.3) + 1;
}
double out_bounce(double t) {
  // Four parabolic pieces split at 1, 2 and 2.5 over 2.75; each test is strict, so a ratio equal
  // to a boundary takes the next piece.
  if (t < 1 / 2.75) return 7.5625 * t * t;
  if (t < 2 / 2.75) return 7.5625 * std::pow(t - 1.5 / 2.75, 2) + 0.75;
  if (t < 2.5 / 2.75) return 7.5625 * std::pow(t - 2.25 / 2.75, 2) + 0.9375;
  return 7.5625 * std::pow(t - 2.625 / 2.75, 2) + 0.984375;
}
double in_bounce(double t) {
  return 1 - out_bounce(1 - t);
}
template <double (*F)(double), double (*G)(double)>
double both(double t) {
  // Runs F over the first half and G over the second, each at half height: easeInOut at 0.25 gives
  // in(0.5) / 2 = 0.0625, and 0.5 itself goes to the second half as G(0) / 2 + 0.5.
  return t < 0.5 ? F(2 * t) / 2 : G(2 * t - 1) / 2 + 0.5;
}
double linear(double t) {
  return t;
}

struct Formula {
  const char* name;
  double (*f)(double);
};

// Seventeen rows: linear plus in, out, in-out and out-in for each family. The first test requires
// the library table to have the same count, so a new transition needs a row here.
const Formula kFormulas[] = {
    {"linear", linear},
    {"easeIn", in},
    {"easeOut", out},
    {"easeInOut", both<in, out>},
    {"easeOutIn", both<out, in>},
    {"easeInBack", in_back},
    {"easeOutBack", out_back},
    {"easeInOutBack", both<in_back, out_back>},
    {"easeOutInBack", both<out_back, in_back>},
    {"easeInElastic", in_elastic},
    {"easeOutElastic", out_elastic},
    {"easeInOutElastic", both<in_elastic, out_elastic>},
    {"easeOutInElastic", both<out_elastic, in_elastic>},
    {"easeInBounce", in_bounce},
    {"easeOutBounce", out_bounce},
    {"easeInOutBounce", both<in_bounce, out_bounce>},
    {"easeOutInBounce", both<out_bounce, in_bounce>},
};

TEST(Transitions, EveryNameFollowsItsFormulaAtTheQuarterPoints) {
  EXPECT_EQ(animation::transition_table().size(), std::size(kFormulas));
  for (const Formula& formula : kFormulas) {
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
      EXPECT_NEAR(apply_transition(formula.name, t), formula.f(t), 1e-12) << formula.name << " at " << t;
    }
    // Every transition runs from 0 to 1 (the back family up to the last bits).
    EXPECT_NEAR(apply_transition(formula.name, 0), 0, 1e-15) << formula.name;
    // The back family reaches 1 only up to rounding (0.9999999999999998), which this 1e-15
    // tolerance admits.
    EXPECT_NEAR(apply_transition(formula.name, 1), 1, 1e-15) << formula.name;
  }
}

TEST(Transitions, KnownValuesAndBranchEdges) {
  struct Case {
    const char* name;
    double t;
    double expected;
    double tolerance;
  };
  // Worked values: easeInBack(0.5) = 0.25 * (1.35079 - 1.70158); easeOutElastic(0.5) = 2^-5 *
  // sin(2.8333 pi) + 1 = 0.03125 * 0.5 + 1; easeOutBounce(0.5) lies in the second piece, 7.5625 *
  // (0.125 / 2.75)^2 + 0.75 = 0.015625 + 0.75.
  const Case cases[] = {
      {"easeInBack", 1, 0.9999999999999998, 0},
      {"easeInBack", 0.5, -0.0876975, 1e-12},
      {"easeOutElastic", 0.5, 1.015625, 1e-12},
      {"easeInElastic", 0.5, -0.015625, 1e-12},
      {"easeInOutElastic", 0.5, 0.5, 0},
      {"easeOutInElastic", 0.5, 0.5, 0},
      {"easeOutBounce", 1 / 2.75, 0.9999999999999999, 0},  // the second branch, strictly
      {"easeOutBounce", 0.5, 0.765625, 0},
      {"easeInBounce", 0.5, 0.234375, 0},
      {"easeInOut", 0.5, 0.5, 0},  // the second half: out(0) / 2 + 0.5
      {"linear", -3.5, -3.5, 0},   // nothing clamps the ratio
      {"linear", 7, 7, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(apply_transition(c.name, c.t), c.expected, c.tolerance) << c.name << " at " << c.t;
  }
  // NaN passes straight through because nothing clamps or tests the ratio.
  EXPECT_TRUE(std::isnan(apply_transition("linear", std::numeric_limits<double>::quiet_NaN())));
  // The back family overshoots.
  EXPECT_LT(apply_transition("easeInBack", 0.42), -0.09);
  EXPECT_GT(apply_transition("easeOutBack", 0.58), 1.09);
}

TEST(Transitions, UnknownNamesAreRefused) {
  // Lookup is exact: a case change, an empty name or a trailing space all miss.
  for (std::string name : {"EaseIn", "custom", "", "linear "}) {
    EXPECT_FALSE(animation::has_transition(name));
    try {
      apply_transition(name, 0.5);
      ADD_FAILURE() << name;
    } catch (const as3::Error& e) {
      // The message embeds the rejected name verbatim, and the error's value stays undefined.
      EXPECT_EQ(std::string(e.what()), "ArgumentError: Invalid transiton: " + name);
      EXPECT_TRUE(e.value.is_undefined());
    }
  }
  EXPECT_TRUE(animation::has_transition("easeOutInBounce"));
}

}  // namespace
