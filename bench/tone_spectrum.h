// Spectra of rendered sound for the check programs: a Hann-windowed FFT, the level of
// each bin in dB, the peaks, and the frequency of a peak refined between bins.
#pragma once
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace check {

// The magnitude spectrum of the first n samples (n a power of two), Hann-windowed,
// in dB relative to a full-scale sine (1.0 amplitude).
inline std::vector<double> spectrum_db(const std::vector<double>& x, std::size_t n) {
  std::vector<std::complex<double>> a(n);
  for (std::size_t i = 0; i < n; ++i) a[i] = (i < x.size() ? x[i] : 0.0) * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n)));
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> u = 1;
      for (std::size_t k = 0; k < len / 2; ++k, u *= w) {
        std::complex<double> p = a[i + k], q = a[i + k + len / 2] * u;
        a[i + k] = p + q;
        a[i + k + len / 2] = p - q;
      }
    }
  }
  std::vector<double> db(n / 2);
  for (std::size_t k = 0; k < n / 2; ++k) db[k] = 20 * std::log10(std::abs(a[k]) / (double(n) / 4) + 1e-12);
  return db;
}

// The frequency of the peak at bin k, by a parabola through the three bins' levels.
inline double peak_hz(const std::vector<double>& db, std::size_t k, double rate) {
  double n = 2.0 * double(db.size());
  if (k == 0 || k + 1 >= db.size()) return double(k) * rate / n;
  double a = db[k - 1], b = db[k], c = db[k + 1];
  double d = a - 2 * b + c;
  double off = d == 0 ? 0 : 0.5 * (a - c) / d;
  return (double(k) + off) * rate / n;
}

// Local maxima at or above `floor_db`, from `from_hz` up.
inline std::vector<std::size_t> peaks(const std::vector<double>& db, double floor_db, std::size_t from = 1) {
  std::vector<std::size_t> out;
  for (std::size_t k = std::max<std::size_t>(from, 1); k + 1 < db.size(); ++k)
    if (db[k] >= floor_db && db[k] >= db[k - 1] && db[k] > db[k + 1]) out.push_back(k);
  return out;
}

// The fundamental of a set of partials: the highest frequency of which every one is
// a whole multiple (within 3 %), trying the lowest partial divided by 1 to 4; the
// lowest partial itself when none fits (an inharmonic sound).
inline double harmonic_root(const std::vector<double>& partials_hz) {
  if (partials_hz.empty()) return 0;
  double lowest = partials_hz.front();
  for (int n = 1; n <= 4; ++n) {
    double f = lowest / n;
    bool fits = true;
    for (double p : partials_hz) {
      double k = std::round(p / f);
      fits = fits && std::fabs(p - k * f) <= 0.03 * f;
    }
    if (fits) return f;
  }
  return lowest;
}

}  // namespace check
