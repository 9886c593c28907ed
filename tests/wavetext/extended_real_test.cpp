// The coprocessor's extended real in integers, against the coprocessor itself: on x86
// long double is that format, so every quotient, float and rounded product the
// perspective can make must come out the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "wavetext/extended_real.h"

namespace {

constexpr bool kHostExtended = std::numeric_limits<long double>::digits == 64;

long double value(const ExtendedReal& f) {
  long double v = std::ldexp(static_cast<long double>(f.mantissa), f.exponent);
  return f.negative ? -v : v;
}

TEST(ExtendedReal, EveryPerspectiveFactorAndProductIsTheCoprocessors) {
  if (!kHostExtended) GTEST_SKIP() << "long double here is not the coprocessor's format";
  constexpr std::int32_t kEye = -200;
  long checked = 0;
  for (std::int32_t z = -1000; z <= 1000; ++z) {
    const std::int32_t d = kEye - z;
    if (d == 0) continue;
    const ExtendedReal f = extended_quotient(kEye, d);
    const long double x87 = static_cast<long double>(kEye) / d;
    ASSERT_EQ(value(f), x87) << "z " << z;
    ASSERT_EQ(extended_to_float(f), static_cast<float>(x87)) << "z " << z;
    for (std::int32_t x = -2000; x <= 2000; ++x, ++checked) {
      long rounded = std::lrint(x87 * x);  // to nearest, halves to even
      ASSERT_EQ(extended_rounded_product(f, x), rounded) << "z " << z << ", x " << x;
    }
  }
  EXPECT_GT(checked, 8'000'000);
}

TEST(ExtendedReal, QuotientsOfSixteenBitValues) {
  if (!kHostExtended) GTEST_SKIP() << "long double here is not the coprocessor's format";
  const std::int32_t values[] = {1, -1, 2, 3, 7, 10, 192, -200, 255, 256, 1000, 32767, -32768, 65535};
  for (std::int32_t a : values)
    for (std::int32_t b : values) {
      EXPECT_EQ(value(extended_quotient(a, b)), static_cast<long double>(a) / b) << a << " / " << b;
      EXPECT_EQ(extended_rounded_product(extended_quotient(a, b), 3), std::lrint(static_cast<long double>(a) / b * 3))
          << a << " / " << b;
    }
  EXPECT_EQ(extended_rounded_product(extended_quotient(0, 5), 7), 0);
  EXPECT_EQ(extended_to_float(extended_quotient(0, 5)), 0.0f);
}

}  // namespace
