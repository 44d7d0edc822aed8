// The platform side of audio input: the system's input devices, notices of
// their changes, and capture units that deliver slices of float samples.
// The sound server implements it; tests use a fake.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvelune::media {

using AudioDeviceId = std::uint32_t;  // 0: no device

struct AudioStreamFormat {
  double sampleRate = 0;
  std::uint32_t channels = 0;
};

struct AudioDeviceInfo {
  std::string uid;   // stable name of the device
  std::string name;  // for people
  bool monitor = false;  // the sound of an output rather than a microphone
};

// One capture stream, configured step by step; every step answers a platform
// status, 0 when it succeeded. Steps are called on the main thread.
class AudioCaptureUnit {
 public:
  // Called on the capture thread for every slice; answers a status.
  using InputCallback = std::function<int(std::uint32_t frames)>;

  virtual ~AudioCaptureUnit() = default;
  virtual int setDevice(AudioDeviceId device) = 0;
  virtual int currentDevice(AudioDeviceId* device) = 0;
  virtual int deviceFormat(AudioStreamFormat* format) = 0;  // the device's own
  // Samples are delivered as 32-bit float, one array per channel.
  virtual int setCaptureFormat(const AudioStreamFormat& format) = 0;
  virtual int setMaximumFramesPerSlice(std::uint32_t frames) = 0;
  virtual int maximumFramesPerSlice(std::uint32_t* frames) = 0;
  virtual int setInputCallback(InputCallback callback) = 0;
  virtual int start() = 0;
  // Ends capture; no callback runs once it returns.
  virtual void stop() = 0;
  // Inside the input callback only: the slice's samples.
  virtual int render(std::uint32_t frames, float* const* channels) = 0;
};

class AudioInputBackend {
 public:
  // Called on any thread; listeners hop to their own thread.
  using Listener = std::function<void()>;

  virtual ~AudioInputBackend() = default;
  virtual std::vector<AudioDeviceInfo> inputDevices() = 0;
  virtual AudioDeviceId deviceWithUID(const std::string& uid) = 0;  // 0 when absent
  virtual AudioDeviceId defaultInputDevice() = 0;                   // 0 when none
  // None with a status when no unit can be made (0: capture is missing).
  virtual std::unique_ptr<AudioCaptureUnit> makeCaptureUnit(int* status) = 0;

  // Device list changes, and default input changes when asked for.
  virtual std::uint64_t addSystemListener(bool defaultInput, Listener listener) = 0;
  virtual void removeSystemListener(std::uint64_t token) = 0;
  // The device's rate or channel layout changes, or it goes away.
  virtual std::uint64_t addDeviceListener(AudioDeviceId device, Listener listener) = 0;
  virtual void removeDeviceListener(std::uint64_t token) = 0;
};

// The system's sound server (PulseAudio or PipeWire's PulseAudio service),
// shared by the process. With no server it lists no devices.
std::shared_ptr<AudioInputBackend> soundServerInputBackend();

}  // namespace orvelune::media
