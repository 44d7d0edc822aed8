// Audio input over the PulseAudio client library (served by PulseAudio or by
// PipeWire's PulseAudio service). Device ids are source indices plus one;
// the source list and the default source are mirrored from the server's
// change notices, so lookups never wait on the server.
#pragma once

#include <pulse/pulseaudio.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "orvelune/media/audio_input_backend.h"

namespace orvelune::media::detail {

using Clock = std::chrono::steady_clock;

inline constexpr auto kPollStep = std::chrono::milliseconds(2);

// What the server told of one source.
struct ServerSource {
  std::uint32_t index = 0;
  std::string name;
  std::string description;
  pa_sample_spec spec{};
  pa_channel_map map{};
  bool monitor = false;
};

// Holds the server thread's lock: every call into the client library
// outside its callbacks is made under it.
class LoopLock {
 public:
  explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
  ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

class SoundServerBackend final : public AudioInputBackend, public std::enable_shared_from_this<SoundServerBackend> {
 public:
  SoundServerBackend();
  ~SoundServerBackend() override;

  std::vector<AudioDeviceInfo> inputDevices() override;
  AudioDeviceId deviceWithUID(const std::string& uid) override;
  AudioDeviceId defaultInputDevice() override;
  std::unique_ptr<AudioCaptureUnit> makeCaptureUnit(int* status) override;
  std::uint64_t addSystemListener(bool defaultInput, Listener listener) override;
  void removeSystemListener(std::uint64_t token) override;
  std::uint64_t addDeviceListener(AudioDeviceId device, Listener listener) override;
  void removeDeviceListener(std::uint64_t token) override;

  // Connects when not connected; false when no server answers, with the
  // reason in connectProblem.
  bool ensureConnected();
  std::string connectProblem();
  pa_threaded_mainloop* loop() const { return loop_; }
  pa_context* context() const { return context_; }
  bool source(AudioDeviceId device, ServerSource* out);
  void deviceChanged(AudioDeviceId device);  // loop thread: its stream ended

  // Polls `done` (called with the loop locked) until it holds or time runs out.
  template <typename Done>
  bool waitFor(Done done, Clock::duration limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
      {
        LoopLock lock(loop_);
        if (done()) return true;
      }
      if (Clock::now() >= deadline) return false;
      std::this_thread::sleep_for(kPollStep);
    }
  }

 private:
  void disconnect();  // loop locked
  void noteConnectProblem(std::string problem);
  void refresh();     // loop locked
  static void onContextState(pa_context* context, void* self);
  static void onEvent(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index, void* self);
  static void onServerInfo(pa_context* context, const pa_server_info* info, void* self);
  static void onSourceInfo(pa_context* context, const pa_source_info* info, int last, void* self);
  // One reading of the server's default source and source list.
  struct Listing {
    SoundServerBackend* backend;
    std::string defaultSource;
    std::vector<ServerSource> sources;
    std::vector<AudioDeviceId> stale;  // whose streams ended before it was asked for
  };
  void commit(const Listing& listing);  // loop thread

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  bool listed_ = false;  // a full source list has arrived since connecting
  std::vector<std::unique_ptr<Listing>> listings_;  // in flight; loop locked

  std::mutex mutex_;  // guards what follows
  std::string connectProblem_;
  std::vector<ServerSource> sources_;
  std::string defaultSource_;
  struct SystemListener {
    bool defaultInput;
    Listener listener;
  };
  struct DeviceListener {
    AudioDeviceId device;
    Listener listener;
  };
  std::map<std::uint64_t, SystemListener> systemListeners_;
  std::map<std::uint64_t, DeviceListener> deviceListeners_;
  std::uint64_t nextToken_ = 1;
};

// The process's connection to the sound server.
std::shared_ptr<SoundServerBackend> soundServer();

// A capture stream on one of the backend's sources.
std::unique_ptr<AudioCaptureUnit> makeSoundServerUnit(std::shared_ptr<SoundServerBackend> backend);

}  // namespace orvelune::media::detail
