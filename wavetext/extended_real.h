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
};

namespace extended_detail {

__extension__ typedef unsigned __int128 U128;  // GCC and Clang have it on every target

inline int bit_length(U128 v) {
  auto high = std::uint64_t(v >> 64);
  return high ? 128 - std::countl_zero(high) : 64 - std::countl_zero(std::uint64_t(v));
}

// `v` (at least 2^63) to 64 significant bits, halves to even; `sticky` says that
// something nonzero lay below v's last bit. The kept bits stand `shift` places up.
inline std::uint64_t round_to_64(U128 v, bool sticky, int& shift) {
  shift = bit_length(v) - 64;
  if (shift <= 0) {
    shift = 0;
    return std::uint64_t(v);
  }
  U128 kept = v >> shift, rest = v & ((U128(1) << shift) - 1), half = U128(1) << (shift - 1);
  if (rest > half || (rest == half && (sticky || (kept & 1)))) ++kept;
  if (kept >> 64) {
    kept >>= 1;
    ++shift;
  }
  return std::uint64_t(kept);
}

inline std::uint32_t magnitude(std::int32_t v) { return v < 0 ? std::uint32_t(-std::int64_t(v)) : std::uint32_t(v); }

}  // namespace extended_detail

// a / b, as FIDIV leaves it; b is not 0, a and b are 16-bit values.
inline ExtendedReal extended_quotient(std::int32_t a, std::int32_t b) {
  using namespace extended_detail;
  if (a == 0) return {false, 0, 0};
  U128 numerator = U128(magnitude(a)) << 80;  // the quotient has at least 65 bits
  std::uint32_t d = magnitude(b);
  int shift = 0;
  std::uint64_t m = round_to_64(numerator / d, numerator % d != 0, shift);
  return {(a < 0) != (b < 0), m, shift - 80};
}

// f x x, rounded to the extended format, then to the nearest whole number, halves to
// even (the coprocessor's FMUL, then FISTP in its default rounding).
inline std::int32_t extended_rounded_product(const ExtendedReal& f, std::int32_t x) {
  using namespace extended_detail;
  if (x == 0 || f.mantissa == 0) return 0;
  int shift = 0;
  std::uint64_t m = round_to_64(U128(f.mantissa) * magnitude(x), false, shift);
  int e = f.exponent + shift;
  U128 whole;
  if (e >= 0) {
    whole = U128(m) << e;
  } else {
    int k = -e;  // below 2^(64 - k): under a half once k passes 64
    whole = k >= 64 ? 0 : U128(m) >> k;
    if (k <= 64) {
      U128 rest = U128(m) & ((U128(1) << k) - 1), half = U128(1) << (k - 1);
      if (rest > half || (rest == half && (whole & 1))) ++whole;
    }
  }
  auto n = std::int32_t(std::uint32_t(whole));
  return ((x < 0) != f.negative) ? -n : n;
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
