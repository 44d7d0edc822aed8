// Turns a stream of samples into analysis frames, one every 10 ms. Pushes
// and takes are serialised by the caller.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "orvelune/audio_frame.h"
#include "orvelune/audio_track.h"

namespace orvelune {

class AudioAnalyzer {
 public:
  // A rate that is not above 0 is taken as 48000.
  explicit AudioAnalyzer(double sampleRate);
  ~AudioAnalyzer();
  AudioAnalyzer(const AudioAnalyzer&) = delete;
  AudioAnalyzer& operator=(const AudioAnalyzer&) = delete;

  // Mono input.
  void push(const float* samples, std::size_t count);

  // Stereo input; the analysed mix is mix[i] when given, else the mean of
  // left and right.
  void pushStereo(const float* left, const float* right, std::size_t count,
                  const float* mix = nullptr);

  // The frames produced since the last take.
  std::vector<AudioFrame> take();

  double sampleRate() const;

  class Impl;

 private:
  std::unique_ptr<Impl> mix_;
  std::unique_ptr<Impl> left_;
  std::unique_ptr<Impl> right_;
};

// A whole mono recording analysed at once (a rate not above 0 counts as
// 48000); samples that are not finite count as silence. Frame 0 lies at
// −0.02 s, where the analysis window first centres.
AudioTrack analyzeAudio(const float* samples, std::size_t count, double sampleRate);

}  // namespace orvelune
