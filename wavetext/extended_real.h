// The coprocessor's extended real, as the perspective code divides and multiplies on
// it: a 64-bit mantissa, every result rounded to nearest, halves to even. It is held in
// integers, so that a host whose long double is not that format (a WebAssembly build's
// has 113 bits) gets the same bits as the coprocessor, and so as the x86 build.
#pragma once
#include <bit>
#include <cmath>
#include <cstdint>

struct ExtendedReal {
  bool negative;
  std::uint64_t mantissa;  // bit 63 set
  int exponent;            // the magnitude is mantissa x 2^exponent
  double near;             // the value to a double's 53 bits, for the quick product
};

namespace extended_detail {

// Everything fits in 64-bit steps, which a 32-bit host (WebAssembly) does natively.
// A value of up to 96 bits is `top` x 2^32 + `low` (low below 2^32).
struct Wide {
  std::uint64_t top;
  std::uint32_t low;
};

// `v` (at least 2^63) to 64 significant bits, halves to even; `sticky` says that
// something nonzero lay below v's last bit. The kept bits stand `shift` places up.
inline std::uint64_t round_to_64(Wide v, bool sticky, int& shift) {
  shift = v.top ? 64 - std::countl_zero(v.top) - 32 : 0;  // at most 32
  if (shift <= 0) {
    shift = 0;
    return v.top << 32 | v.low;
  }
  std::uint64_t kept = v.top << (32 - shift) | std::uint64_t(v.low) >> shift;
  const std::uint64_t rest = v.low & ((std::uint64_t(1) << shift) - 1), half = std::uint64_t(1) << (shift - 1);
  if (rest > half || (rest == half && (sticky || (kept & 1)))) {
    if (++kept == 0) {  // 2^64: one more place up
      kept = std::uint64_t(1) << 63;
      ++shift;
    }
  }
  return kept;
}

inline std::uint32_t magnitude(std::int32_t v) { return v < 0 ? std::uint32_t(-std::int64_t(v)) : std::uint32_t(v); }

}  // namespace extended_detail

// a / b, as FIDIV leaves it; a and b are 16-bit values, b is not 0.
inline ExtendedReal extended_quotient(std::int32_t a, std::int32_t b) {
  using namespace extended_detail;
  if (a == 0) return {false, 0, 0, 0.0};
  // a x 2^80 / b in two long-division steps: the quotient has at least 65 bits
  const std::uint64_t d = magnitude(b), high = std::uint64_t(magnitude(a)) << 48;
  const std::uint64_t q1 = high / d, r1 = high % d;
  const std::uint64_t q2 = (r1 << 32) / d, r2 = (r1 << 32) % d;
  int shift = 0;
  std::uint64_t m = round_to_64({q1, std::uint32_t(q2)}, r2 != 0, shift);
  const bool negative = (a < 0) != (b < 0);
  const double near = std::ldexp(static_cast<double>(m), shift - 80);
  return {negative, m, shift - 80, negative ? -near : near};
}

// f x x, rounded to the extended format, then to the nearest whole number, halves to
// even (the coprocessor's FMUL, then FISTP in its default rounding); x is a 16-bit value.
inline std::int32_t extended_rounded_product(const ExtendedReal& f, std::int32_t x) {
  using namespace extended_detail;
  // The double product is within 2^-20 of the exact one while it stays below 2^31, so
  // unless it lies that close to a half, it rounds to the same whole number. Adding
  // and taking away 1.5 x 2^52 rounds a double to a whole one without a branch.
  const double p = f.near * x, nearest = (p + 0x1.8p52) - 0x1.8p52;
  // (a zero factor or x is always taken here)
  if (std::fabs(p - nearest) < 0.5 - 0x1p-16 && std::fabs(p) < 0x1p31) return static_cast<std::int32_t>(nearest);
  const std::uint64_t n = magnitude(x);
  const std::uint64_t low = (f.mantissa & 0xFFFFFFFFu) * n, high = (f.mantissa >> 32) * n;
  int shift = 0;
  std::uint64_t m = round_to_64({high + (low >> 32), std::uint32_t(low)}, false, shift);
  const int e = f.exponent + shift;
  std::uint64_t whole;
  if (e >= 0) {
    whole = m << e;
  } else {
    const int k = -e;  // below 2^(64 - k): under a half once k passes 64
    whole = k >= 64 ? 0 : m >> k;
    if (k <= 64) {
      const std::uint64_t rest = k == 64 ? m : m & ((std::uint64_t(1) << k) - 1), half = std::uint64_t(1) << (k - 1);
      if (rest > half || (rest == half && (whole & 1))) ++whole;
    }
  }
  const auto r = std::int32_t(std::uint32_t(whole));
  return ((x < 0) != f.negative) ? -r : r;
}

// The value stored as a single (FSTP to a float), halves to even.
inline float extended_to_float(const ExtendedReal& f) {
  if (f.mantissa == 0) return 0.0f;
  std::uint64_t kept = f.mantissa >> 40, rest = f.mantissa & ((std::uint64_t(1) << 40) - 1);
  const std::uint64_t half = std::uint64_t(1) << 39;
  int e = f.exponent + 40;
  if (rest > half || (rest == half && (kept & 1))) ++kept;
  if (kept >> 24) {
    kept >>= 1;
    ++e;
  }
  float v = std::ldexp(float(kept), e);
  return f.negative ? -v : v;
}
