#include "orvelune/media/audio_input.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "orvelune/exec/queue.h"
#include "orvelune/log.h"
#include "orvelune/media/media_input.h"

namespace orvelune::media {

namespace {

constexpr const char* kUnavailable = "That audio input isn't available.";
constexpr const char* kCouldNotCreate = "Couldn't create the audio input.";
constexpr const char* kCouldNotOpen = "Couldn't open the selected audio input.";
constexpr const char* kCouldNotUse = "Couldn't use the selected audio input.";
constexpr const char* kNoSignalFormat = "The audio input has no signal format (is it connected?).";
constexpr const char* kCouldNotConfigureFormat = "Couldn't configure the audio input format.";
constexpr const char* kCouldNotConfigureBuffer = "Couldn't configure the audio input buffer.";
constexpr const char* kCouldNotReadBufferSize = "Couldn't read the audio input buffer size.";
constexpr const char* kCouldNotAllocateBuffer = "Couldn't allocate the audio input buffer.";
constexpr const char* kCouldNotConfigureCapture = "Couldn't configure audio input capture.";
constexpr const char* kCouldNotStart = "Couldn't start the selected audio input.";

// Beyond this a slice buffer is a broken answer rather than a request.
constexpr std::size_t kMaxBufferSamples = std::size_t(1) << 26;

}  // namespace

std::shared_ptr<OVLAudioInput> OVLAudioInput::create(const std::string& deviceUID, AudioError* error) {
  return create(soundServerInputBackend(), deviceUID, error);
}

std::shared_ptr<OVLAudioInput> OVLAudioInput::create(std::shared_ptr<AudioInputBackend> backend,
                                                     const std::string& deviceUID, AudioError* error) {
  std::shared_ptr<OVLAudioInput> input(new OVLAudioInput(std::move(backend), deviceUID));
  if (!input->startCapture(error)) return nullptr;
  input->installListeners();
  return input;
}

OVLAudioInput::OVLAudioInput(std::shared_ptr<AudioInputBackend> backend, std::string deviceUID)
    : backend_(std::move(backend)), deviceUID_(std::move(deviceUID)) {}

OVLAudioInput::~OVLAudioInput() { stop(); }

void OVLAudioInput::installListeners() {
  std::weak_ptr<OVLAudioInput> weak = weak_from_this();
  systemListener_ = backend_->addSystemListener(deviceUID_.empty(), [weak, main = exec::mainQueue()] {
    main->async([weak] {
      const std::shared_ptr<OVLAudioInput> self = weak.lock();
      if (self == nullptr || self->stopped_) return;
      if (self->selectedDevice() != self->device_) self->restart();
    });
  });
}

AudioDeviceId OVLAudioInput::selectedDevice() {
  return deviceUID_.empty() ? backend_->defaultInputDevice() : backend_->deviceWithUID(deviceUID_);
}

bool OVLAudioInput::startCapture(AudioError* error) {
  auto fail = [&](const char* message, int status) {
    log::write(log::Level::Error, "audio", "audio input: %s (%d)", message, status);
    closeCapture();
    if (error != nullptr) *error = AudioError{.message = message};
    return false;
  };
  device_ = selectedDevice();
  if (device_ == 0) return fail(kUnavailable, 0);
  int status = 0;
  unit_ = backend_->makeCaptureUnit(&status);
  if (unit_ == nullptr) return fail(kCouldNotCreate, status != 0 ? status : kStatusCaptureMissing);
  if ((status = unit_->setDevice(device_)) != 0) return fail(kCouldNotOpen, status);
  AudioDeviceId current = 0;
  if ((status = unit_->currentDevice(&current)) != 0) return fail(kCouldNotUse, status);
  if (current != device_) return fail(kCouldNotUse, 0);
  AudioStreamFormat format;
  if ((status = unit_->deviceFormat(&format)) != 0) return fail(kNoSignalFormat, status);
  if (!(format.sampleRate > 0) || format.channels == 0) return fail(kNoSignalFormat, 0);
  if ((status = unit_->setCaptureFormat(format)) != 0) return fail(kCouldNotConfigureFormat, status);
  if ((status = unit_->setMaximumFramesPerSlice(kMaximumFramesPerSlice)) != 0) {
    return fail(kCouldNotConfigureBuffer, status);
  }
  std::uint32_t capacity = 0;
  if ((status = unit_->maximumFramesPerSlice(&capacity)) != 0) return fail(kCouldNotReadBufferSize, status);

  if (capacity == 0 || std::size_t(capacity) * format.channels > kMaxBufferSamples) {
    return fail(kCouldNotAllocateBuffer, 0);
  }
  try {
    auto buffer = std::make_unique<CaptureBuffer>();
    buffer->capacity = capacity;
    buffer->channels.assign(format.channels, std::vector<float>(capacity));
    for (std::vector<float>& channel : buffer->channels) buffer->data.push_back(channel.data());
    captureBuffer_ = std::move(buffer);
    mono_.reserve(capacity);
  } catch (const std::bad_alloc&) {
    return fail(kCouldNotAllocateBuffer, 0);
  }
  if ((status = unit_->setInputCallback([this](std::uint32_t frames) { return capture(frames); })) != 0) {
    return fail(kCouldNotConfigureCapture, status);
  }
  {
    std::lock_guard analyzerGuard(analyzerLock_);
    analyzer_ = std::make_unique<AudioAnalyzer>(format.sampleRate);
    ++generation_;
    std::lock_guard historyGuard(lock_);
    history_.clear();
    producedFeatures_ = 0;
    lastSamplesHostSeconds_ = 0;
    ++sequence_;
  }
  if ((status = unit_->start()) != 0) return fail(kCouldNotStart, status);

  std::weak_ptr<OVLAudioInput> weak = weak_from_this();
  deviceListener_ = backend_->addDeviceListener(device_, [weak, device = device_, main = exec::mainQueue()] {
    main->async([weak, device] {
      const std::shared_ptr<OVLAudioInput> self = weak.lock();
      // A notice about a capture already closed changes nothing.
      if (self == nullptr || self->stopped_ || self->device_ != device) return;
      self->restart();
    });
  });
  log::write(log::Level::Info, "audio", "audio input at %.0f Hz, %u channels", format.sampleRate, format.channels);
  return true;
}

void OVLAudioInput::closeCapture() {
  if (deviceListener_ != 0) {
    backend_->removeDeviceListener(deviceListener_);
    deviceListener_ = 0;
  }
  if (unit_ != nullptr) {
    unit_->stop();
    unit_.reset();
  }
  captureBuffer_.reset();
  device_ = 0;
}

void OVLAudioInput::restart() {
  if (stopped_) return;
  closeCapture();
  {
    std::lock_guard guard(lock_);
    history_.clear();
    producedFeatures_ = 0;
    ++sequence_;
  }
  AudioError error;
  if (!startCapture(&error)) {
    log::write(log::Level::Error, "audio", "audio input didn't restart: %s", error.message.c_str());
  }
}

void OVLAudioInput::stop() {
  stopped_ = true;
  if (systemListener_ != 0) {
    backend_->removeSystemListener(systemListener_);
    systemListener_ = 0;
  }
  closeCapture();
}

int OVLAudioInput::capture(std::uint32_t frames) {
  if (stopped_) return 0;
  CaptureBuffer* buffer = captureBuffer_.get();
  if (buffer == nullptr || frames > buffer->capacity) return kStatusTooManyFrames;
  buffer->frameLength = frames;
  const int status = unit_->render(frames, buffer->data.data());
  if (status != 0) return status;
  analyze(*buffer);
  return 0;
}

void OVLAudioInput::analyze(const CaptureBuffer& buffer) {
  const std::size_t n = buffer.frameLength;
  const std::size_t c = buffer.channels.size();
  if (n == 0 || c == 0) return;
  mono_.assign(n, 0.0f);
  for (const float* channel : buffer.data) {
    for (std::size_t i = 0; i < n; ++i) mono_[i] += channel[i] / float(c);
  }
  std::vector<AudioFrame> frames;
  std::uint64_t generation;
  {
    std::lock_guard guard(analyzerLock_);
    if (analyzer_ == nullptr) return;
    const float* left = buffer.data[0];
    const float* right = c > 1 ? buffer.data[1] : buffer.data[0];
    analyzer_->pushStereo(left, right, n, mono_.data());
    frames = analyzer_->take();
    generation = generation_;
  }
  if (frames.empty()) return;
  std::lock_guard guard(lock_);
  // Frames of an analyzer replaced meanwhile describe the old device.
  if (generation_ != generation) return;
  lastSamplesHostSeconds_ = detail::hostSeconds();
  producedFeatures_ += static_cast<std::int64_t>(frames.size());
  history_.insert(history_.end(), frames.begin(), frames.end());
  while (history_.size() > kHistoryFrames) history_.pop_front();
  ++sequence_;
}

std::shared_ptr<const AudioTrack> OVLAudioInput::snapshotSeconds(double seconds, double endingAt) {
  auto track = std::make_shared<AudioTrack>();
  std::size_t k;
  {
    std::lock_guard guard(lock_);
    if (history_.empty() || detail::hostSeconds() - lastSamplesHostSeconds_ > kStaleSeconds) return nullptr;
    const double wanted = std::ceil(seconds / kAudioFrameSeconds - 1e-6);
    k = wanted > 0 ? std::min(history_.size(), std::size_t(std::min(wanted, double(kHistoryFrames)))) : 0;
    track->frames.assign(history_.end() - long(k), history_.end());
    track->frameOffset = producedFeatures_ - static_cast<std::int64_t>(k);
  }
  track->start = endingAt - kAudioFrameSeconds * (double(k) - 1.0);
  return track;
}

}  // namespace orvelune::media
