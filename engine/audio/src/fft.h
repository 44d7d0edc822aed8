// FFTW plans shared by every analyzer. Planning is not thread-safe in FFTW,
// so plans are made once under a lock and only executed afterwards (new-array
// execution is thread-safe). FFTW_ESTIMATE keeps the plans, and therefore the
// results, the same from run to run.
#pragma once

#include <complex>
#include <cstddef>
#include <memory>

namespace orvelune::detail {

inline constexpr std::size_t kSpectrumSize = 2048;

// Aligned buffers for the transforms below.
struct FftwFree {
  void operator()(void* p) const;
};
template <typename T>
using FftwBuffer = std::unique_ptr<T[], FftwFree>;

FftwBuffer<float> allocateFloats(std::size_t count);
FftwBuffer<std::complex<float>> allocateComplexFloats(std::size_t count);
FftwBuffer<double> allocateDoubles(std::size_t count);
FftwBuffer<std::complex<double>> allocateComplexDoubles(std::size_t count);

// Forward transform of 2048 real samples into bins 0 … 1024 (kernel
// e^(−2πi·kn/N), no scaling).
void realSpectrum(float* samples, std::complex<float>* bins);

// Autocorrelation R(v) = Σ_{i ≥ v} x[i]·x[i−v] for v = 0 … lags − 1 of n
// values, through a zero-padded transform. Needs n + lags − 1 ≤ kSize.
class Autocorrelation {
 public:
  static constexpr std::size_t kSize = 2048;
  Autocorrelation();
  void compute(const double* x, std::size_t n, double* out, std::size_t lags);

 private:
  FftwBuffer<double> time_;
  FftwBuffer<std::complex<double>> freq_;
};

}  // namespace orvelune::detail
