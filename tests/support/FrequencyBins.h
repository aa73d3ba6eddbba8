// SPDX-License-Identifier: GPL-3.0-or-later
// What a recording holds, by frequency: the tests of the built-in synth listen to its
// pitch, its sound and its brightness through these.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace korvane::test {

// Magnitude spectrum of the first 16384 samples (Hann window): bin k is k * rate / 16384 Hz.
inline std::vector<double> Spectrum(const std::vector<float>& samples) {
  constexpr std::size_t n = 16384;
  std::vector<std::complex<double>> x(n);
  for (std::size_t i = 0; i < n && i < samples.size(); ++i)
    x[i] = samples[i] * 0.5 * (1 - std::cos(2 * M_PI * static_cast<double>(i) / (n - 1)));
  for (std::size_t i = 1, j = 0; i < n; ++i) {  // bit-reversed order
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const auto w = std::polar(1.0, -2 * M_PI / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> wk = 1;
      for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
        const auto a = x[i + k], b = x[i + k + len / 2] * wk;
        x[i + k] = a + b;
        x[i + k + len / 2] = a - b;
      }
    }
  }
  std::vector<double> magnitude(n / 2);
  for (std::size_t i = 0; i < n / 2; ++i) magnitude[i] = std::abs(x[i]);
  return magnitude;
}

// The energy of the spectrum's bins above `hz`, for samples at `rate`.
inline double EnergyAbove(const std::vector<double>& spectrum, double hz, double rate) {
  double energy = 0;
  const double binHz = rate / (2.0 * static_cast<double>(spectrum.size()));
  for (std::size_t k = 0; k < spectrum.size(); ++k)
    if (static_cast<double>(k) * binHz > hz) energy += spectrum[k] * spectrum[k];
  return energy;
}

// 1 for spectra of the same shape, 0 for spectra with nothing in common.
inline double Likeness(const std::vector<double>& a, const std::vector<double>& b) {
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ab += a[i] * b[i];
    aa += a[i] * a[i];
    bb += b[i] * b[i];
  }
  return ab / std::sqrt(aa * bb);
}

// The energy of the samples themselves.
inline double Energy(const std::vector<float>& samples) {
  double energy = 0;
  for (const float s : samples) energy += static_cast<double>(s) * s;
  return energy;
}

}  // namespace korvane::test
