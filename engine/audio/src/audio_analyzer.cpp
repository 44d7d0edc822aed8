/*
 * Runs one analyzer over the mix and, once stereo input arrives, two more over the left and right
 * channels. The mix analyzer's output is the queue that take() empties; stereo pushes overwrite
 * the channel blocks and tempo values of the frames just queued there, while their levels, beat
 * and bands stay those of the mix. analyzeAudio() drives the same class block by block over a
 * whole recording.
 */
#include "orvelune/audio_analyzer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "channel_analyzer.h"

namespace orvelune {

AudioAnalyzer::AudioAnalyzer(double sampleRate) : mix_(std::make_unique<Impl>(sampleRate, false)) {}

AudioAnalyzer::~AudioAnalyzer() = default;

double AudioAnalyzer::sampleRate() const { return mix_->sampleRate(); }

void AudioAnalyzer::push(const float* samples, std::size_t count) {
  if (!samples) return;
  mix_->push(samples, count);
}

void AudioAnalyzer::pushStereo(const float* left, const float* right, std::size_t count,
                               const float* mix) {
  if (!left || !right) return;
  if (!left_) {
    left_ = std::make_unique<Impl>(mix_->sampleRate(), true);
    right_ = std::make_unique<Impl>(mix_->sampleRate(), true);
  }
  // Mono pushes in between leave the channel analyzers behind; they restart
  // from the mix's position so that all three produce frames on one sample.
  left_->alignTo(*mix_);
  right_->alignTo(*mix_);

  std::vector<AudioFrame>& out = mix_->output();
  // Frames not yet taken stay at the front of the queue. With 3 of them waiting, the first new
  // channel frame is merged into out[3].
  const std::size_t before = out.size();
  if (mix) {
    mix_->push(mix, count);
  } else {
    float buffer[1024];
    for (std::size_t done = 0; done < count;) {
      const std::size_t n = std::min<std::size_t>(count - done, 1024);
      for (std::size_t i = 0; i < n; ++i) buffer[i] = (left[done + i] + right[done + i]) / 2.0f;
      mix_->push(buffer, n);
      done += n;
    }
  }
  left_->output().clear();
  right_->output().clear();
  left_->push(left, count);
  right_->push(right, count);

  const std::vector<AudioFrame>& lefts = left_->output();
  const std::vector<AudioFrame>& rights = right_->output();
  // The smallest of the three counts keeps the merge inside every list.
  const std::size_t produced = std::min({out.size() - before, lefts.size(), rights.size()});
  for (std::size_t i = 0; i < produced; ++i) {
    AudioFrame& frame = out[before + i];
    const AudioFrame& l = lefts[i];
    const AudioFrame& r = rights[i];
    // A channel analyzer's own block A holds its channel, so the right one's block A goes into
    // block B here.
    std::copy_n(&l[audio_index::kBlockA], audio_block::kSize, &frame[audio_index::kBlockA]);
    std::copy_n(&r[audio_index::kBlockA], audio_block::kSize, &frame[audio_index::kBlockB]);
    // Tempo follows the louder channel.
    const AudioFrame& tempo = l[audio_index::kBlockA] >= r[audio_index::kBlockA] ? l : r;
    // Three adjacent values: tempo, beat position and confidence. They are copied together so that
    // they describe the same channel.
    std::copy_n(&tempo[audio_index::kTempo], 3, &frame[audio_index::kTempo]);
  }
}

std::vector<AudioFrame> AudioAnalyzer::take() {
  std::vector<AudioFrame> frames;
  frames.swap(mix_->output());
  return frames;
}

AudioTrack analyzeAudio(const float* samples, std::size_t count, double sampleRate) {
  constexpr std::size_t kBlock = 65536;
  AudioAnalyzer analyzer(sampleRate);
  AudioTrack track;
  track.start = -0.02;
  std::vector<float> block;
  for (std::size_t done = 0; samples && done < count; done += kBlock) {
    const std::size_t n = std::min(kBlock, count - done);
    // The input is const, so each block is copied before its non-finite samples are zeroed. A null
    // input skips the loop and gives a track without frames.
    block.assign(samples + done, samples + done + n);
    for (float& sample : block) {
      if (!std::isfinite(sample)) sample = 0.0f;
    }
    analyzer.push(block.data(), n);
    std::vector<AudioFrame> frames = analyzer.take();
    track.frames.insert(track.frames.end(), frames.begin(), frames.end());
  }
  return track;
}

}  // namespace orvelune
