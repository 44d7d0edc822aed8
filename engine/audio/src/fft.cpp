/*
 * Runs the FFTW transforms behind the spectrum and the autocorrelation. plans() builds three
 * shared plans on first use, and the transforms execute them on their own buffers. FFTW requires
 * those buffers to be aligned like the ones used for planning, which is why they should come from
 * the allocate functions here.
 */
#include "fft.h"

#include <fftw3.h>

#include <algorithm>
#include <mutex>
#include <new>

namespace orvelune::detail {
namespace {

std::mutex& plannerMutex() {
  static std::mutex mutex;
  return mutex;
}

template <typename T>
FftwBuffer<T> allocate(std::size_t count) {
  void* p = fftw_malloc(sizeof(T) * count);
  if (!p) throw std::bad_alloc();
  std::fill_n(static_cast<unsigned char*>(p), sizeof(T) * count, 0);
  return FftwBuffer<T>(static_cast<T*>(p));
}

// Plans live for the whole process.
struct Plans {
  fftwf_plan spectrum;
  fftw_plan forward;
  fftw_plan inverse;
};

const Plans& plans() {
  // The static initializer runs once even when threads race here; if it throws, the next call
  // tries again. The scratch buffers can go afterwards, since each execution names its own arrays.
  static const Plans shared = [] {
    std::lock_guard lock(plannerMutex());
    Plans p{};
    auto samples = allocate<float>(kSpectrumSize);
    auto bins = allocate<std::complex<float>>(kSpectrumSize / 2 + 1);
    p.spectrum = fftwf_plan_dft_r2c_1d(static_cast<int>(kSpectrumSize), samples.get(),
                                       reinterpret_cast<fftwf_complex*>(bins.get()), FFTW_ESTIMATE);
    constexpr std::size_t n = Autocorrelation::kSize;
    auto time = allocate<double>(n);
    auto freq = allocate<std::complex<double>>(n / 2 + 1);
    p.forward = fftw_plan_dft_r2c_1d(static_cast<int>(n), time.get(),
                                     reinterpret_cast<fftw_complex*>(freq.get()), FFTW_ESTIMATE);
    p.inverse =
        fftw_plan_dft_c2r_1d(static_cast<int>(n), reinterpret_cast<fftw_complex*>(freq.get()),
                             time.get(), FFTW_ESTIMATE);
    if (!p.spectrum || !p.forward || !p.inverse) throw std::bad_alloc();
    return p;
  }();
  return shared;
}

}  // namespace

void FftwFree::operator()(void* p) const { fftw_free(p); }

FftwBuffer<float> allocateFloats(std::size_t count) { return allocate<float>(count); }
FftwBuffer<std::complex<float>> allocateComplexFloats(std::size_t count) {
  return allocate<std::complex<float>>(count);
}
FftwBuffer<double> allocateDoubles(std::size_t count) { return allocate<double>(count); }
FftwBuffer<std::complex<double>> allocateComplexDoubles(std::size_t count) {
  return allocate<std::complex<double>>(count);
}

void realSpectrum(float* samples, std::complex<float>* bins) {
  fftwf_execute_dft_r2c(plans().spectrum, samples, reinterpret_cast<fftwf_complex*>(bins));
}

Autocorrelation::Autocorrelation()
    : time_(allocateDoubles(kSize)), freq_(allocateComplexDoubles(kSize / 2 + 1)) {
  // Builds the plans now, so that a planning failure surfaces here and not in the first compute.
  plans();
}

void Autocorrelation::compute(const double* x, std::size_t n, double* out, std::size_t lags) {
  std::copy_n(x, n, time_.get());
  // The zeros keep the circular transform from wrapping the end of x onto its start.
  std::fill(time_.get() + n, time_.get() + kSize, 0.0);
  const Plans& p = plans();
  fftw_execute_dft_r2c(p.forward, time_.get(), reinterpret_cast<fftw_complex*>(freq_.get()));
  // The inverse transform of the power spectrum is the autocorrelation.
  for (std::size_t i = 0; i <= kSize / 2; ++i) freq_[i] = std::norm(freq_[i]);
  // This transform overwrites freq_, which each call refills anyway.
  fftw_execute_dft_c2r(p.inverse, reinterpret_cast<fftw_complex*>(freq_.get()), time_.get());
  // FFTW does not normalize, so forward plus inverse scales by kSize.
  const double scale = 1.0 / static_cast<double>(kSize);
  for (std::size_t v = 0; v < lags; ++v) out[v] = time_[v] * scale;
}

}  // namespace orvelune::detail
