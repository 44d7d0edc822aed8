/*
 * Turns a sound file into analysis frames by decoding the same range twice. A mono pass fixes the
 * number of frames and fills their values, then a stereo pass overwrites the channel blocks and
 * the tempo frame for frame. Both passes count samples down from the same range, so frame n means
 * the same moment in each. The result is all or nothing: cancellation, a failed read or a stereo
 * pass that comes up short gives null rather than a partial track.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "orvelune/media/audio_file_decoder.h"
#include "orvelune/audio_analyzer.h"
#include "orvelune/log.h"
#include "orvelune/media/audio_file_track.h"
#include "orvelune/media/media_input.h"

namespace orvelune::media {

namespace {

using detail::AudioFileDecoder;

constexpr double kLoadLimitSeconds = 10.0;
// Keeps the sample count derived from it well within a long long, even when the caller's maximum
// is infinite.
constexpr double kRangeLimitSeconds = 10'000'000.0;
// The frame limit when the caller's maximum is infinite or NaN; a finite maximum sets its own.
constexpr double kUnboundedAnalysisSeconds = 3600.0;
// The values the stereo pass supplies: both channel blocks and the tempo.
constexpr std::size_t kStereoValuesFrom = audio_index::kBlockA;

bool isSet(const CancelFlag& cancel) { return cancel != nullptr && cancel->load(); }

}  // namespace

std::shared_ptr<const AudioTrack> analyzeAudioFile(const std::string& path, const CancelFlag& cancel,
                                                   double maxSeconds) {
  const std::string name = std::filesystem::path(path).filename().string();
  const std::atomic<bool>* flag = cancel.get();
  AudioFileDecoder::Failure failure{};
  auto mono = AudioFileDecoder::open(path, 1, kLoadLimitSeconds, flag, &failure);
  if (mono == nullptr) {
    if (failure == AudioFileDecoder::Failure::TimedOut) {
      log::write(log::Level::Default, "audio", "timed out loading audio tracks");
    }
    return nullptr;
  }
  if (isSet(cancel)) return nullptr;

  const double duration = mono->duration();
  const bool knownDuration = std::isfinite(duration) && duration > 0;
  if (knownDuration && duration > maxSeconds) {
    log::write(log::Level::Default, "audio", "%s: analyzing the first %.0f of %.0f seconds of sound", name.c_str(),
               maxSeconds, duration);
  }
  // NaN needs its own branch because clamp would pass it through, and llround has no defined
  // result for it.
  const double rangeSeconds = std::isnan(maxSeconds) ? kRangeLimitSeconds : std::clamp(maxSeconds, 0.0, kRangeLimitSeconds);
  const long long rangeSamples = std::llround(rangeSeconds * AudioFileDecoder::kSampleRate);
  const double limitSeconds = std::isfinite(maxSeconds) ? std::max(maxSeconds, 0.0) : kUnboundedAnalysisSeconds;
  // The small addend keeps a quotient that rounding left just under a whole number, such as
  // 89.9999999, from losing a frame. A limit of 0 ends in null, since no frame is kept.
  const std::size_t limit = std::size_t(std::floor(limitSeconds / kAudioFrameSeconds + 1e-6));

  // Mono pass: every value of the frame, from the whole mix.
  const double began = detail::hostSeconds();
  auto track = std::make_shared<AudioTrack>();
  std::vector<AudioFrame>& frames = track->frames;
  if (knownDuration) frames.reserve(std::min(std::size_t(std::ceil(duration / kAudioFrameSeconds)) + 2, limit));
  AudioAnalyzer mixAnalyzer(AudioFileDecoder::kSampleRate);
  std::vector<float> block;
  bool limitReached = false;
  bool monoCompleted = false;
  long long samplesLeft = rangeSamples;
  while (!isSet(cancel)) {
    const AudioFileDecoder::Read read = mono->read(block);
    if (read == AudioFileDecoder::Read::Ended) {
      monoCompleted = true;
      break;
    }
    if (read == AudioFileDecoder::Read::Failed) break;
    const std::size_t count = std::size_t(std::min<long long>(static_cast<long long>(block.size()), samplesLeft));
    samplesLeft -= static_cast<long long>(count);
    mixAnalyzer.push(block.data(), count);
    const std::vector<AudioFrame> taken = mixAnalyzer.take();
    // With a limit of 100, 98 frames held and 3 taken, room is 2: two are kept and the pass stops.
    // Filling the limit exactly stops it too, without decoding another block.
    const std::size_t room = limit - frames.size();
    frames.insert(frames.end(), taken.begin(), taken.begin() + long(std::min(room, taken.size())));
    if (taken.size() >= room) {
      limitReached = true;
      break;
    }
    if (samplesLeft == 0) {  // the end of the range read
      monoCompleted = true;
      break;
    }
  }
  mono.reset();
  if (isSet(cancel) || (!limitReached && !monoCompleted) || frames.empty()) return nullptr;
  // The cache charges a track by its capacity, so spare room above an eighth is given back: 800
  // frames in room for 901 shrink, in room for 900 they stay.
  if (frames.capacity() > frames.size() + frames.size() / 8) frames.shrink_to_fit();

  // Stereo pass: the per-channel blocks and the tempo, frame for frame.
  auto stereo = AudioFileDecoder::open(path, 2, kLoadLimitSeconds, flag, &failure);
  if (stereo == nullptr) return nullptr;
  AudioAnalyzer channelAnalyzer(AudioFileDecoder::kSampleRate);
  std::vector<float> left;
  std::vector<float> right;
  std::size_t next = 0;
  bool stereoCompleted = false;
  samplesLeft = rangeSamples;
  while (!isSet(cancel) && !(limitReached && next >= frames.size())) {
    const AudioFileDecoder::Read read = stereo->read(block);
    if (read == AudioFileDecoder::Read::Ended) {
      stereoCompleted = true;
      break;
    }
    if (read == AudioFileDecoder::Read::Failed) break;
    // The block holds left and right alternately, so half its size is the count per channel, the
    // unit samplesLeft is kept in.
    const std::size_t count = std::size_t(std::min<long long>(static_cast<long long>(block.size() / 2), samplesLeft));
    samplesLeft -= static_cast<long long>(count);
    left.resize(count);
    right.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      left[i] = block[2 * i];
      right[i] = block[2 * i + 1];
    }
    channelAnalyzer.pushStereo(left.data(), right.data(), count);
    for (const AudioFrame& frame : channelAnalyzer.take()) {
      if (next >= frames.size()) break;
      std::copy(frame.values + kStereoValuesFrom, frame.values + AudioFrame::kSize,
                frames[next].values + kStereoValuesFrom);
      ++next;
    }
    if (samplesLeft == 0) {
      stereoCompleted = true;
      break;
    }
  }
  // Surplus stereo frames were ignored above, but too few would leave mono values in the channel
  // blocks, so a short pass voids the whole track.
  if (isSet(cancel) || (!limitReached && !stereoCompleted) || next != frames.size()) return nullptr;

  // The cache adds the caller's offset to this, so an offset of 3 puts the first frame at 2.98.
  track->start = -0.02;
  log::write(log::Level::Info, "audio", "analyzed %s: %.1f s of sound in %.2f s", name.c_str(),
             double(frames.size()) * kAudioFrameSeconds, detail::hostSeconds() - began);
  return track;
}

}  // namespace orvelune::media
