/*
 * Records from one PulseAudio source as native-endian floats and hands the sound on in slices no
 * longer than a set maximum. The device must be set before the capture format, because the channel
 * map may be taken from the source found there; start() also needs a slice maximum and a callback,
 * and waits up to five seconds for the stream to become ready. onRead then points slice_ into the
 * stream's buffer and runs the callback, during which render() can copy that slice out by channel.
 * A stream that ends on its own is reported to the backend as a device change.
 */
#include <algorithm>

#include "sound_server.h"

namespace orvelune::media::detail {

namespace {

constexpr auto kStartLimit = std::chrono::seconds(5);
// Capture latency asked of the server; slices are cut to the unit's maximum.
constexpr std::uint32_t kFragmentMilliseconds = 20;

class SoundServerUnit final : public AudioCaptureUnit {
 public:
  explicit SoundServerUnit(std::shared_ptr<SoundServerBackend> backend) : backend_(std::move(backend)) {}
  ~SoundServerUnit() override { stop(); }

  int setDevice(AudioDeviceId device) override {
    // The lookup fills a local first, so an unknown device leaves the earlier choice and its
    // format untouched.
    ServerSource source;
    if (!backend_->source(device, &source)) return PA_ERR_NOENTITY;
    device_ = device;
    source_ = source;
    return 0;
  }
  int currentDevice(AudioDeviceId* device) override {
    *device = device_;
    return 0;
  }
  int deviceFormat(AudioStreamFormat* format) override {
    if (device_ == 0) return PA_ERR_BADSTATE;
    *format = {double(source_.spec.rate), source_.spec.channels};
    return 0;
  }
  int setCaptureFormat(const AudioStreamFormat& format) override {
    spec_ = {PA_SAMPLE_FLOAT32NE, std::uint32_t(format.sampleRate), std::uint8_t(format.channels)};
    // The cast to eight bits would turn 258 channels into 2, which the sample spec check accepts,
    // so the uncut count is tested as well.
    if (format.channels > PA_CHANNELS_MAX || !pa_sample_spec_valid(&spec_)) return PA_ERR_INVALID;
    // The source's own channel order is kept when the counts agree; otherwise a default map is
    // built, with auxiliary positions for counts that have no standard layout.
    if (source_.map.channels == format.channels) {
      map_ = source_.map;
    } else if (pa_channel_map_init_extend(&map_, format.channels, PA_CHANNEL_MAP_DEFAULT) == nullptr) {
      return PA_ERR_INVALID;
    }
    return 0;
  }
  int setMaximumFramesPerSlice(std::uint32_t frames) override {
    // A maximum of zero would make onRead cut slices of no frames and never reach the end of its
    // data.
    if (frames == 0) return PA_ERR_INVALID;
    maxFrames_ = frames;
    return 0;
  }
  int maximumFramesPerSlice(std::uint32_t* frames) override {
    *frames = maxFrames_;
    return 0;
  }
  int setInputCallback(InputCallback callback) override {
    callback_ = std::move(callback);
    return 0;
  }
  int start() override;
  void stop() override;
  int render(std::uint32_t frames, float* const* channels) override {
    // slice_ is null outside the callback, so a late call is refused. Asking for fewer frames than
    // the slice holds copies its beginning.
    if (slice_ == nullptr || frames > sliceFrames_) return PA_ERR_INVALID;
    const std::size_t count = spec_.channels;
    for (std::uint32_t i = 0; i < frames; ++i) {
      // The samples of a frame lie side by side: in stereo, frame 3 of the second channel is at 3
      // * 2 + 1 = 7.
      for (std::size_t c = 0; c < count; ++c) channels[c][i] = slice_[i * count + c];
    }
    return 0;
  }

 private:
  static void onState(pa_stream* stream, void* self);
  static void onRead(pa_stream* stream, std::size_t bytes, void* self);

  std::shared_ptr<SoundServerBackend> backend_;
  AudioDeviceId device_ = 0;
  ServerSource source_;
  pa_sample_spec spec_{};
  pa_channel_map map_{};
  std::uint32_t maxFrames_ = 0;
  InputCallback callback_;
  pa_stream* stream_ = nullptr;
  bool stopping_ = false;
  // Borrowed from the stream, not owned; it must not be read once onRead drops the fragment.
  const float* slice_ = nullptr;
  std::uint32_t sliceFrames_ = 0;
};

int SoundServerUnit::start() {
  if (device_ == 0 || spec_.channels == 0 || maxFrames_ == 0 || !callback_) return PA_ERR_BADSTATE;
  {
    LoopLock lock(backend_->loop());
    pa_context* context = backend_->context();
    if (context == nullptr) return PA_ERR_CONNECTIONTERMINATED;
    // An earlier stop() leaves this true, which would keep onState quiet about the new stream.
    stopping_ = false;
    stream_ = pa_stream_new(context, "Orvelune audio input", &spec_, &map_);
    if (stream_ == nullptr) return pa_context_errno(context);
    pa_stream_set_state_callback(stream_, &SoundServerUnit::onState, this);
    pa_stream_set_read_callback(stream_, &SoundServerUnit::onRead, this);
    const std::uint32_t frameBytes = std::uint32_t(pa_frame_size(&spec_));
    // At 48000 Hz, 20 ms are 960 frames; with a maximum of 512 the fragment is 512 frames, or 4096
    // bytes of stereo floats.
    const std::uint32_t fragment = std::min(maxFrames_, spec_.rate * kFragmentMilliseconds / 1000);
    pa_buffer_attr attributes{};
    // The largest value leaves a field to the server's default.
    attributes.maxlength = std::uint32_t(-1);
    attributes.tlength = std::uint32_t(-1);
    attributes.prebuf = std::uint32_t(-1);
    attributes.minreq = std::uint32_t(-1);
    // A rate under 50 Hz rounds down to a fragment of 0 frames, so at least one is asked for.
    attributes.fragsize = std::max<std::uint32_t>(fragment, 1) * frameBytes;
    // A stream that would be moved to another device when its own goes
    // away is killed instead, so that the input notices and reopens.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(stream_, source_.name.c_str(), &attributes, flags) < 0) {
      // The error is read before the cleanup, and the null stream_ makes a later stop() do
      // nothing.
      const int status = pa_context_errno(context);
      pa_stream_set_state_callback(stream_, nullptr, nullptr);
      pa_stream_set_read_callback(stream_, nullptr, nullptr);
      pa_stream_unref(stream_);
      stream_ = nullptr;
      return status != 0 ? status : PA_ERR_UNKNOWN;
    }
  }
  // Connecting goes on in the background. Ready, failed and ended all finish the wait, so the
  // state is looked at again below to tell them apart.
  const bool settled = backend_->waitFor(
      [&] { return stream_ == nullptr || !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)) ||
                   pa_stream_get_state(stream_) == PA_STREAM_READY; },
      kStartLimit);
  int status = 0;
  {
    LoopLock lock(backend_->loop());
    if (!settled) {
      status = PA_ERR_TIMEOUT;
    } else if (stream_ == nullptr || pa_stream_get_state(stream_) != PA_STREAM_READY) {
      status = backend_->context() != nullptr ? pa_context_errno(backend_->context()) : PA_ERR_CONNECTIONTERMINATED;
      if (status == 0) status = PA_ERR_UNKNOWN;
    }
  }
  if (status != 0) stop();
  return status;
}

void SoundServerUnit::stop() {
  if (stream_ == nullptr) return;
  LoopLock lock(backend_->loop());
  stopping_ = true;
  // The callbacks go first, so that the disconnect asked for here isn't reported as a lost device.
  pa_stream_set_state_callback(stream_, nullptr, nullptr);
  pa_stream_set_read_callback(stream_, nullptr, nullptr);
  pa_stream_disconnect(stream_);
  pa_stream_unref(stream_);
  stream_ = nullptr;
}

void SoundServerUnit::onState(pa_stream* stream, void* opaque) {
  auto* self = static_cast<SoundServerUnit*>(opaque);
  const pa_stream_state_t state = pa_stream_get_state(stream);
  if ((state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) && !self->stopping_) {
    self->backend_->deviceChanged(self->device_);
  }
}

void SoundServerUnit::onRead(pa_stream* stream, std::size_t, void* opaque) {
  auto* self = static_cast<SoundServerUnit*>(opaque);
  const std::size_t frameBytes = pa_frame_size(&self->spec_);
  while (pa_stream_readable_size(stream) > 0) {
    const void* data = nullptr;
    std::size_t bytes = 0;
    // No bytes means the buffer is empty and there is nothing to drop. A hole has a length but no
    // data, and must still be dropped to get past it.
    if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) break;
    if (data != nullptr) {  // else a hole in the stream: nothing to hear
      const std::size_t frames = bytes / frameBytes;
      for (std::size_t done = 0; done < frames;) {
        // With a maximum of 960, a fragment of 2000 frames becomes slices of 960, 960 and 80.
        const std::uint32_t count = std::uint32_t(std::min<std::size_t>(self->maxFrames_, frames - done));
        self->slice_ = static_cast<const float*>(data) + done * self->spec_.channels;
        self->sliceFrames_ = count;
        self->callback_(count);
        done += count;
      }
      // Dropping the fragment ends the life of this memory, so render() must lose sight of it
      // first.
      self->slice_ = nullptr;
    }
    pa_stream_drop(stream);
  }
}

}  // namespace

std::unique_ptr<AudioCaptureUnit> makeSoundServerUnit(std::shared_ptr<SoundServerBackend> backend) {
  return std::make_unique<SoundServerUnit>(std::move(backend));
}

}  // namespace orvelune::media::detail
