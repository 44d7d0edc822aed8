// An audio input backend whose devices, failures and sound the test decides.
// Listeners are called on the test's thread, as the sound server would call
// them on its own.
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "orvelune/media/audio_input_backend.h"

namespace orvelune::media::test {

// Stands in for the device list, the system's notifications and the capture thread at once. plug,
// unplug, reformat and setDefault change the stored state first and then call the matching
// listeners before they return, and deliver runs the started unit's callback in the same way. The
// public switches below bend the answers of single steps. There is no locking, so a test drives it
// from one thread, and because units keep a reference to the backend, it has to outlive them.
class FakeAudioBackend final : public AudioInputBackend {
 public:
  // The steps a test can make fail, in the order the input takes them.
  enum class Step {
    MakeUnit, SetDevice, CurrentDevice, DeviceFormat, SetCaptureFormat, SetMaximumFrames, ReadMaximumFrames,
    SetInputCallback, Start,
  };

  struct Device {
    std::string uid;
    AudioDeviceId id = 0;
    AudioStreamFormat format;
  };

  class Unit final : public AudioCaptureUnit {
   public:
    explicit Unit(FakeAudioBackend& backend) : backend_(backend) {}
    // Stopping here keeps running_ from pointing at a destroyed unit.
    ~Unit() override { stop(); }
    // Like the other setters, this stores its value even when the step is told to fail; only the
    // status differs.
    int setDevice(AudioDeviceId device) override {
      device_ = device;
      return backend_.status(Step::SetDevice);
    }
    // The wrong answer is the stored id plus 100, so device 40 reads back as 140 while the status
    // can still be 0.
    int currentDevice(AudioDeviceId* device) override {
      *device = backend_.wrongDeviceReadBack ? device_ + 100 : device_;
      return backend_.status(Step::CurrentDevice);
    }
    // The format is looked up at each call, so a reformat made after setDevice is seen. An id that
    // is no longer plugged in gives a default-constructed format.
    int deviceFormat(AudioStreamFormat* format) override {
      *format = backend_.formatOf(device_);
      return backend_.status(Step::DeviceFormat);
    }
    int setCaptureFormat(const AudioStreamFormat& format) override {
      format_ = format;
      return backend_.status(Step::SetCaptureFormat);
    }
    int setMaximumFramesPerSlice(std::uint32_t frames) override {
      maximum_ = frames;
      return backend_.status(Step::SetMaximumFrames);
    }
    // Answers what setMaximumFramesPerSlice stored, unless maximumReadBack holds a value to answer
    // instead.
    int maximumFramesPerSlice(std::uint32_t* frames) override {
      *frames = backend_.maximumReadBack.value_or(maximum_);
      return backend_.status(Step::ReadMaximumFrames);
    }
    int setInputCallback(InputCallback callback) override {
      callback_ = std::move(callback);
      return backend_.status(Step::SetInputCallback);
    }
    int start() override {
      const int status = backend_.status(Step::Start);
      // A failed start leaves running_ as it was. A successful one replaces a unit that was
      // already running.
      if (status == 0) backend_.running_ = this;
      return status;
    }
    void stop() override {
      // The check keeps a unit that never started, or was replaced by a later one, from ending
      // another unit's capture.
      if (backend_.running_ == this) backend_.running_ = nullptr;
    }
    // Copies from the slice that deliver was given, so it is meant to be called from inside the
    // input callback. The slice needs at least `frames` samples per channel, and at() throws if it
    // has fewer channels than the capture format.
    int render(std::uint32_t frames, float* const* channels) override {
      for (std::size_t c = 0; c < format_.channels; ++c) {
        std::copy_n(backend_.slice_->at(c).data(), frames, channels[c]);
      }
      return 0;
    }

    AudioDeviceId device() const { return device_; }
    const AudioStreamFormat& format() const { return format_; }
    InputCallback callback_;

   private:
    FakeAudioBackend& backend_;
    AudioDeviceId device_ = 0;
    AudioStreamFormat format_;
    std::uint32_t maximum_ = 0;
  };

  // A step that is not listed answers 0. An entry for Step::Start, for example, makes start()
  // return that status and leaves nothing newly running.
  std::map<Step, int> failures;  // step → status it answers
  // Makes makeCaptureUnit return null although its status says 0, a different case from a failing
  // MakeUnit.
  bool unitMissing = false;
  bool wrongDeviceReadBack = false;
  std::optional<std::uint32_t> maximumReadBack;

  // Ids count up from 40 and are not reused, so a device unplugged and plugged in again under the
  // same uid gets a new id.
  AudioDeviceId plug(const std::string& uid, AudioStreamFormat format = {48000, 2}) {
    devices_.push_back({uid, nextId_++, format});
    notifySystem(false);
    return devices_.back().id;
  }
  void unplug(const std::string& uid) {
    auto it = std::find_if(devices_.begin(), devices_.end(), [&](const Device& d) { return d.uid == uid; });
    if (it == devices_.end()) return;
    // The id is copied because erase invalidates the iterator. By the time the listeners run the
    // device is gone, so deviceWithUID already answers 0 for it. default_ keeps the uid, so the
    // same device becomes the default again once it is replugged.
    const AudioDeviceId id = it->id;
    devices_.erase(it);
    notifyDevice(id);
    notifySystem(false);
  }
  // The device's own format changes (another rate or channel count).
  void reformat(const std::string& uid, AudioStreamFormat format) {
    for (Device& d : devices_) {
      if (d.uid == uid) {
        d.format = format;
        notifyDevice(d.id);
      }
    }
  }
  // The uid need not be plugged in: it is resolved at each call of defaultInputDevice, which
  // answers 0 until such a device exists.
  void setDefault(const std::string& uid) {
    default_ = uid;
    notifySystem(true);
  }

  // Delivers one slice to the running unit, as the capture thread would.
  // Answers the input's status, or 1 when nothing captures.
  int deliver(const std::vector<std::vector<float>>& channels) {
    if (running_ == nullptr) return 1;
    // Only borrowed: the vectors have to live until the callback returns. There must be at least
    // one channel, as the first one gives the frame count.
    slice_ = &channels;
    return running_->callback_(std::uint32_t(channels.front().size()));
  }
  // Delivers `seconds` of sound in slices of 480 samples; `sample(c, i)`
  // gives channel c's sample i.
  template <typename Sample>
  void deliverSeconds(double seconds, Sample sample) {
    // The format comes from the running unit, so one must have been started before this is called.
    const std::size_t channels = running_->format().channels;
    const auto total = std::size_t(seconds * running_->format().sampleRate + 0.5);
    std::vector<std::vector<float>> slice(channels, std::vector<float>(480));
    // Only whole slices go out. At 48000 Hz, 0.015 s is 720 samples, which is delivered as two
    // slices, 960 samples in all.
    for (std::size_t at = 0; at < total; at += 480) {
      for (std::size_t c = 0; c < channels; ++c) {
        for (std::size_t i = 0; i < 480; ++i) slice[c][i] = sample(c, at + i);
      }
      deliver(slice);
    }
  }

  const Unit* running() const { return running_; }
  // The two counts go down only when a token is removed, so a test can tell whether its listeners
  // were taken away again.
  std::size_t systemListeners() const { return systemListeners_.size(); }
  std::size_t deviceListeners() const { return deviceListeners_.size(); }

  std::vector<AudioDeviceInfo> inputDevices() override {
    std::vector<AudioDeviceInfo> list;
    for (const Device& d : devices_) list.push_back({d.uid, d.uid, false});
    return list;
  }
  AudioDeviceId deviceWithUID(const std::string& uid) override {
    for (const Device& d : devices_) {
      if (d.uid == uid) return d.id;
    }
    // 0 means no device; it cannot clash with a plugged one, whose ids start at 40.
    return 0;
  }
  AudioDeviceId defaultInputDevice() override { return deviceWithUID(default_); }
  std::unique_ptr<AudioCaptureUnit> makeCaptureUnit(int* status) override {
    *status = this->status(Step::MakeUnit);
    if (unitMissing || *status != 0) return nullptr;
    return std::make_unique<Unit>(*this);
  }
  std::uint64_t addSystemListener(bool defaultInput, Listener listener) override {
    // Both listener maps draw tokens from one counter that starts at 1, so a token is never 0 and
    // never appears in both.
    systemListeners_[next_] = {defaultInput, std::move(listener)};
    return next_++;
  }
  void removeSystemListener(std::uint64_t token) override { systemListeners_.erase(token); }
  std::uint64_t addDeviceListener(AudioDeviceId device, Listener listener) override {
    deviceListeners_[next_] = {device, std::move(listener)};
    return next_++;
  }
  void removeDeviceListener(std::uint64_t token) override { deviceListeners_.erase(token); }

 private:
  int status(Step step) const {
    auto it = failures.find(step);
    return it == failures.end() ? 0 : it->second;
  }
  AudioStreamFormat formatOf(AudioDeviceId id) const {
    for (const Device& d : devices_) {
      if (d.id == id) return d.format;
    }
    return {};
  }
  // A change of the device list reaches every system listener; a change of the default reaches
  // only those registered with defaultInput set.
  void notifySystem(bool defaultChange) {
    // Iterating over a copy lets a listener add or remove listeners while it runs. One removed
    // during the round is still called from the copy.
    auto listeners = systemListeners_;
    for (auto& [token, entry] : listeners) {
      if (!defaultChange || entry.first) entry.second();
    }
  }
  void notifyDevice(AudioDeviceId id) {
    auto listeners = deviceListeners_;
    for (auto& [token, entry] : listeners) {
      if (entry.first == id) entry.second();
    }
  }

  std::vector<Device> devices_;
  std::string default_;
  AudioDeviceId nextId_ = 40;
  std::map<std::uint64_t, std::pair<bool, Listener>> systemListeners_;
  std::map<std::uint64_t, std::pair<AudioDeviceId, Listener>> deviceListeners_;
  std::uint64_t next_ = 1;
  // Not owned: the unit belongs to whoever called makeCaptureUnit, and its stop or destructor
  // clears this.
  Unit* running_ = nullptr;
  const std::vector<std::vector<float>>* slice_ = nullptr;
};

}  // namespace orvelune::media::test
