// One channel's analysis: the sample ring, the spectrum every hop, and the
// frame built from it. AudioAnalyzer runs one for the mix and, for stereo
// input, one each for left and right.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fft.h"
#include "history.h"
#include "orvelune/audio_analyzer.h"
#include "orvelune/audio_frame.h"
#include "tempo_tracker.h"

namespace orvelune {

class AudioAnalyzer::Impl {
 public:
  // A channel analyzer feeds only channel block A and the tempo of a stereo
  // frame, so it skips the mix-only levels and beat pulse.
  Impl(double sampleRate, bool channelOnly);

  void push(const float* samples, std::size_t count);
  void alignTo(const Impl& other);

  double sampleRate() const { return sampleRate_; }
  std::vector<AudioFrame>& output() { return output_; }

 private:
  void computeFrame();
  double binPower(std::size_t first, std::size_t last) const;

  double sampleRate_;
  double hop_;
  bool channelOnly_;
  double nextFrameAt_;
  std::uint64_t samplesSeen_ = 0;
  std::vector<float> ring_;
  std::size_t ringWrite_ = 0;
  std::vector<float> window_;
  detail::FftwBuffer<float> samples_;
  detail::FftwBuffer<std::complex<float>> spectrum_;
  std::vector<double> binPowers_;
  std::size_t bandBins_[24][2] = {};
  std::size_t rangeBins_[4] = {};  // 30, 150, 2000, 16000 Hz

  double previousBassLevel_ = 0.0;
  detail::BoundedHistory<double> beatFlux_;
  double secondsSinceBeat_ = 1e9;

  float previous_[2 * audio_block::kValueCount] = {};  // powers, then peaks
  detail::BoundedHistory<double> fluxHistory_;
  detail::TempoTracker tempo_;

  std::vector<AudioFrame> output_;
};

}  // namespace orvelune
