// Live analysis of an audio input device: captures, analyses as the sound
// arrives, keeps the last 23 seconds of analysis frames, and follows device
// changes by itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "orvelune/audio_analyzer.h"
#include "orvelune/audio_track.h"
#include "orvelune/media/audio_error.h"
#include "orvelune/media/audio_input_backend.h"

namespace orvelune::media {

// Created, restarted, stopped and read on the main thread; the capture
// callback runs on the backend's capture thread.
class OVLAudioInput : public std::enable_shared_from_this<OVLAudioInput> {
 public:
  static constexpr std::size_t kHistoryFrames = 2300;
  static constexpr std::uint32_t kMaximumFramesPerSlice = 4096;
  static constexpr double kStaleSeconds = 0.25;
  static constexpr int kStatusTooManyFrames = -10874;
  static constexpr int kStatusCaptureMissing = -50;

  // `deviceUID` empty: follow the system's default input. None with `error`
  // set when capture cannot start.
  static std::shared_ptr<OVLAudioInput> create(const std::string& deviceUID, AudioError* error);
  static std::shared_ptr<OVLAudioInput> create(std::shared_ptr<AudioInputBackend> backend,
                                               const std::string& deviceUID, AudioError* error);
  ~OVLAudioInput();
  OVLAudioInput(const OVLAudioInput&) = delete;
  OVLAudioInput& operator=(const OVLAudioInput&) = delete;

  // Grows whenever the history changes.
  std::uint64_t sequence() const { return sequence_.load(); }

  // The newest analysis frames, up to `seconds` of them, the newest at
  // `endingAt` (the caller's clock). None when nothing arrived for more than
  // a quarter of a second.
  std::shared_ptr<const AudioTrack> snapshotSeconds(double seconds, double endingAt);

  // Ends capture for good.
  void stop();

 private:
  struct CaptureBuffer {
    std::uint32_t capacity = 0;
    std::uint32_t frameLength = 0;
    std::vector<std::vector<float>> channels;
    std::vector<float*> data;
  };

  OVLAudioInput(std::shared_ptr<AudioInputBackend> backend, std::string deviceUID);
  AudioDeviceId selectedDevice();
  bool startCapture(AudioError* error);
  void restart();
  void closeCapture();
  int capture(std::uint32_t frames);  // capture thread
  void analyze(const CaptureBuffer& buffer);
  void installListeners();

  std::shared_ptr<AudioInputBackend> backend_;
  std::unique_ptr<AudioCaptureUnit> unit_;
  std::unique_ptr<CaptureBuffer> captureBuffer_;
  std::string deviceUID_;
  AudioDeviceId device_ = 0;
  std::uint64_t deviceListener_ = 0;
  std::uint64_t systemListener_ = 0;
  std::atomic<bool> stopped_{false};
  std::unique_ptr<AudioAnalyzer> analyzer_;
  std::mutex analyzerLock_;
  std::vector<float> mono_;
  std::mutex lock_;
  std::deque<AudioFrame> history_;
  std::int64_t producedFeatures_ = 0;
  std::atomic<std::uint64_t> sequence_{0};
  std::atomic<std::uint64_t> generation_{0};
  std::atomic<double> lastSamplesHostSeconds_{0};
};

}  // namespace orvelune::media
