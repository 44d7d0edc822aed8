/*
 * Turns one stream of samples into an AudioFrame every 10 ms. push fills the ring and calls
 * computeFrame whenever the sample count reaches nextFrameAt_. computeFrame transforms the last
 * 2048 samples, sums bin powers into bands and ranges, and derives flux, threshold, peaks and
 * onset strengths for the tempo tracker. Each result builds on previous_ and the histories left by
 * earlier frames, so samples must arrive in order.
 */
#include "channel_analyzer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvelune {
namespace {

constexpr std::size_t kRing = detail::kSpectrumSize;
constexpr double kBandRatio = 1.2990472473855823;  // 24 bands from 30 Hz to 16 kHz
constexpr double kPeakDecay = 0.9975031;           // exp(−0.01/4): a 4-second fall
// A Hann-windowed sine of amplitude 1 peaks at 2048 / 4 = 512, and 512² = 262144.
constexpr double kBinScale = 1.0 / 262144.0;       // a full-scale sine's peak bin → 1

double roundHalfAway(double x) { return x < 0.0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5); }

// Maps a 60 dB span to 0 … 1: offset 60 covers −60 … 0 dB, offset 70 covers −70 … −10 dB. Power
// 0.5 with offset 60 gives (−3.01 + 60) / 60 ≈ 0.95. The 1e-12 floor keeps the logarithm finite at
// zero power.
double levelOf(double power, double offset) {
  return std::clamp((10.0 * std::log10(std::max(power, 1e-12)) + offset) / 60.0, 0.0, 1.0);
}

constexpr double kLeakedBassShare = 1e-3;

// A fall counts as 0. The 1e-9 on both sides makes silence after silence 0 dB instead of a
// division by zero.
double riseDb(double power, double previous) {
  return std::max(10.0 * std::log10((power + 1e-9) / (previous + 1e-9)), 0.0);
}

}  // namespace

AudioAnalyzer::Impl::Impl(double sampleRate, bool channelOnly)
    : sampleRate_(sampleRate > 0.0 ? sampleRate : 48000.0),
      hop_(sampleRate_ * 0.01),
      channelOnly_(channelOnly),
      nextFrameAt_(hop_),
      ring_(kRing, 0.0f),
      window_(kRing),
      samples_(detail::allocateFloats(kRing)),
      spectrum_(detail::allocateComplexFloats(kRing / 2 + 1)),
      binPowers_(kRing / 2, 0.0),
      beatFlux_(100),
      fluxHistory_(100) {
  for (std::size_t n = 0; n < kRing; ++n) {
    window_[n] = static_cast<float>(
        0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(n) / 2047.0));
  }
  const double binWidth = sampleRate_ / static_cast<double>(kRing);
  // Clamping to 1 … 1023 skips the DC bin and stays inside binPowers_.
  auto bin = [binWidth](double hz) {
    const double b = std::max(1.0, roundHalfAway(hz / binWidth));
    return static_cast<std::size_t>(std::min(b, 1023.0));
  };
  for (int k = 0; k < 24; ++k) {
    const std::size_t first = bin(30.0 * std::pow(kBandRatio, k));
    const std::size_t next = bin(30.0 * std::pow(kBandRatio, k + 1));
    bandBins_[k][0] = first;
    // A low band can be narrower than a bin, so it keeps at least its first one. At 48 kHz (23.4
    // Hz per bin) bands 1 and 2 both read bin 2.
    bandBins_[k][1] = std::max(first, next - 1);
  }
  rangeBins_[0] = bin(30.0);
  rangeBins_[1] = bin(150.0);
  rangeBins_[2] = bin(2000.0);
  rangeBins_[3] = bin(16000.0);
  output_.reserve(64);
}

// Copies only the clock, not the ring, so that both analyzers emit their next frames on the same
// sample.
void AudioAnalyzer::Impl::alignTo(const Impl& other) {
  samplesSeen_ = other.samplesSeen_;
  nextFrameAt_ = other.nextFrameAt_;
}

void AudioAnalyzer::Impl::push(const float* samples, std::size_t count) {
  while (count > 0) {
    // Copy up to the sample on which the next frame is due.
    std::size_t run = 1;
    // The hop may be fractional: at 22050 Hz it is 220.5, so frames fall on samples 221, 441 and
    // so on. If a frame is already due, as with a hop shorter than one sample, run stays 1.
    if (static_cast<double>(samplesSeen_) < nextFrameAt_) {
      run = static_cast<std::size_t>(std::ceil(nextFrameAt_) - static_cast<double>(samplesSeen_));
    }
    run = std::min({run, count, kRing - ringWrite_});
    float* to = ring_.data() + ringWrite_;
    for (std::size_t i = 0; i < run; ++i) {
      const float x = samples[i];
      // A single NaN left in the ring would spoil every spectrum until it was overwritten.
      to[i] = std::isfinite(x) ? x : 0.0f;
    }
    ringWrite_ = (ringWrite_ + run) % kRing;
    samplesSeen_ += run;
    samples += run;
    count -= run;
    if (static_cast<double>(samplesSeen_) >= nextFrameAt_) {
      computeFrame();
      // Stepping from the due time, not from samplesSeen_, keeps rounding from adding up to drift.
      nextFrameAt_ += hop_;
    }
  }
}

double AudioAnalyzer::Impl::binPower(std::size_t first, std::size_t last) const {
  // Independent partial sums keep the adds in flight.
  double sums[4] = {};
  std::size_t b = first;
  for (; b + 4 <= last + 1; b += 4) {
    for (std::size_t l = 0; l < 4; ++l) sums[l] += binPowers_[b + l];
  }
  for (; b <= last; ++b) sums[0] += binPowers_[b];
  const double sum = (sums[0] + sums[1]) + (sums[2] + sums[3]);
  // An infinite or NaN component makes the power infinite.
  return std::isnan(sum) ? INFINITY : sum * kBinScale;
}

void AudioAnalyzer::Impl::computeFrame() {
  namespace block = audio_block;
  AudioFrame& frame = output_.emplace_back();

  // Oldest sample first, windowed.
  const std::size_t tail = kRing - ringWrite_;
  for (std::size_t n = 0; n < tail; ++n) samples_[n] = ring_[ringWrite_ + n] * window_[n];
  for (std::size_t n = 0; n < ringWrite_; ++n) samples_[tail + n] = ring_[n] * window_[tail + n];

  // Power and peak of the newest hop of samples, which end just before
  // ringWrite_ and may wrap.
  const std::size_t newest =
      std::min<std::size_t>(std::max<std::size_t>(static_cast<std::size_t>(hop_), 1), kRing);
  double sums[4] = {};
  float samplePeak = 0.0f;
  auto scan = [&](const float* x, std::size_t n) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
      for (std::size_t l = 0; l < 4; ++l) {
        sums[l] += static_cast<double>(x[i + l]) * x[i + l];
        const float magnitude = std::abs(x[i + l]);
        samplePeak = magnitude > samplePeak ? magnitude : samplePeak;
      }
    }
    for (; i < n; ++i) {
      sums[0] += static_cast<double>(x[i]) * x[i];
      samplePeak = std::max(samplePeak, std::abs(x[i]));
    }
  };
  // With a hop of 480 and ringWrite_ at 352, the first scan reads the 352 samples before
  // ringWrite_ and the second the last 128 of the ring. Without a wrap the second scan is empty.
  const std::size_t recent = std::min(newest, ringWrite_);
  scan(ring_.data() + ringWrite_ - recent, recent);
  scan(ring_.data() + kRing - (newest - recent), newest - recent);
  const double power = (sums[0] + sums[1] + sums[2] + sums[3]) / static_cast<double>(newest);

  detail::realSpectrum(samples_.get(), spectrum_.get());
  for (std::size_t b = 1; b < kRing / 2; ++b) {
    const double re = spectrum_[b].real();
    const double im = spectrum_[b].imag();
    binPowers_[b] = re * re + im * im;
  }

  double bands[24];
  for (int k = 0; k < 24; ++k) bands[k] = binPower(bandBins_[k][0], bandBins_[k][1]);
  // Bass and mid stop one bin short of the next range so that no bin counts twice. At 48 kHz the
  // ranges are bins 1 … 5, 6 … 84 and 85 … 683.
  const double bass =
      rangeBins_[1] > rangeBins_[0] ? binPower(rangeBins_[0], rangeBins_[1] - 1) : 0.0;
  const double mid =
      rangeBins_[2] > rangeBins_[1] ? binPower(rangeBins_[1], rangeBins_[2] - 1) : 0.0;
  const double high = binPower(rangeBins_[2], rangeBins_[3]);

  if (!channelOnly_) {
    frame[audio_index::kLevel] = static_cast<float>(levelOf(power, 60.0));
    const double bassLevel = levelOf(bass, 70.0);
    frame[audio_index::kBass] = static_cast<float>(bassLevel);
    frame[audio_index::kMid] = static_cast<float>(levelOf(mid, 70.0));
    frame[audio_index::kHigh] = static_cast<float>(levelOf(high, 70.0));
    for (int k = 0; k < 24; ++k) {
      frame[audio_index::kBands + k] = static_cast<float>(levelOf(bands[k], 70.0));
    }

    // A beat is a jump in bass level well above the recent jumps, at most one
    // per 0.18 s.
    const double rise = std::max(bassLevel - previousBassLevel_, 0.0);
    previousBassLevel_ = bassLevel;
    double meanRise = 0.0;
    if (!beatFlux_.empty()) {
      for (const double v : beatFlux_.values()) meanRise += v;
      meanRise /= static_cast<double>(beatFlux_.size());
    }
    const double since = secondsSinceBeat_ + 0.01;
    // secondsSinceBeat_ starts huge, so the first jump may count at once. With a mean rise of 0.02
    // a beat needs more than 0.076. The current rise joins the history only afterwards, so it does
    // not raise its own bar.
    secondsSinceBeat_ = since >= 0.18 && rise > 1.8 * meanRise + 0.04 ? 0.0 : since;
    beatFlux_.push(rise);
    frame[audio_index::kBeat] = static_cast<float>(std::exp(-secondsSinceBeat_ / 0.15));
  }

  float* a = &frame[audio_index::kBlockA];
  a[block::kPower] = static_cast<float>(power);
  a[block::kBass] = static_cast<float>(bass);
  a[block::kMid] = static_cast<float>(mid);
  a[block::kHigh] = static_cast<float>(high);
  for (int k = 0; k < 24; ++k) a[block::kBands + k] = static_cast<float>(bands[k]);

  double flux = 0.0;
  for (int k = 0; k < 24; ++k) flux += riseDb(a[block::kBands + k], previous_[block::kBands + k]);
  // 480 is 24 bands × 20 dB, so a flux of 1 means an average rise of 20 dB per band.
  flux /= 480.0;
  a[block::kFlux] = static_cast<float>(flux);

  double mean = 0.0;
  double deviation = 0.0;
  if (!fluxHistory_.empty()) {
    const auto history = fluxHistory_.values();
    for (const double v : history) mean += v;
    mean /= static_cast<double>(history.size());
    for (const double v : history) deviation += (v - mean) * (v - mean);
    deviation = std::sqrt(deviation / static_cast<double>(history.size()));
  }
  // Mean and deviation come from the frames before this one, as flux is pushed only below. The
  // floor keeps tiny changes in near silence under the threshold.
  a[block::kThreshold] = static_cast<float>(std::max(mean + 1.5 * deviation, 0.015));
  fluxHistory_.push(flux);

  for (std::size_t j = 0; j < block::kValueCount; ++j) {
    a[block::kPeaks + j] =
        std::max(a[j], static_cast<float>(previous_[block::kValueCount + j] * kPeakDecay));
  }
  a[block::kSamplePeak] = samplePeak;

  // A bass range 30 dB under the rest holds only a higher tone's leakage,
  // whose dB swings are no onsets.
  const double bassRise = bass > kLeakedBassShare * (bass + mid + high)
                              ? riseDb(a[block::kBass], previous_[block::kBass]) / 20.0
                              : 0.0;
  if (power > 1e-9) {
    tempo_.addOnset(flux + 0.5 * bassRise, flux + bassRise);
  } else {
    tempo_.addOnset(0.0, 0.0);
  }
  // Must come after the flux, peak and bass rise steps, which still read the last frame from
  // previous_. The copy also relies on the peaks directly following the values in the block.
  std::copy_n(a, 2 * block::kValueCount, previous_);
  std::copy_n(a, block::kSize, &frame[audio_index::kBlockB]);

  // advance counts the frame whose onset was just added, so the two calls must stay paired and in
  // this order.
  const detail::TempoReading reading = tempo_.advance();
  frame[audio_index::kTempo] = static_cast<float>(reading.tempo);
  frame[audio_index::kBeatPosition] = static_cast<float>(reading.beatPosition);
  frame[audio_index::kConfidence] = static_cast<float>(reading.confidence);
}

}  // namespace orvelune
