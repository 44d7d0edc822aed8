/*
 * Plays each clip on a PulseAudio stream of its own over one shared connection, which leaves the
 * mixing of overlapping clips to the server. A play call takes the loop's lock, registers a
 * heap-allocated voice and asks for the stream to be connected, then returns. Callbacks on the
 * loop's thread do the rest: they write the samples, ask for a drain and release the voice. The
 * set of live voices is shared between the calling threads and those callbacks, so it is touched
 * only with the lock held.
 */
#include <pulse/error.h>
#include <pulse/operation.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>

#include <chrono>
#include <set>
#include <vector>

#include "ov_audio/pcm_player.h"
#include "pulse_context.h"

namespace ov_audio {
namespace {

using namespace std::chrono_literals;

// More overlapping clips than this are dropped rather than queued.
constexpr std::size_t kMaxVoices = 16;
// Short buffers keep a gesture and its sound together.
constexpr std::uint32_t kTargetLatencyMs = 20;

class PulsePlayer;

// One clip on its own playback stream: written whole once the stream is
// ready, drained, then disconnected.
struct Voice {
  PulsePlayer* player;
  pa_stream* stream = nullptr;
  pa_operation* drain = nullptr;
  std::vector<float> samples;
};

class PulsePlayer final : public PcmPlayer {
 public:
  explicit PulsePlayer(std::unique_ptr<pulse::Context> context) : context_(std::move(context)) {}

  // The inner scope ends the lock before the context goes, because unlocking uses the context's
  // loop.
  ~PulsePlayer() override {
    {
      // finish erases the voice it is given, so taking the first element again each time empties
      // the set without a stale iterator.
      pulse::Context::Lock lock(*context_);
      while (!voices_.empty()) finish(*voices_.begin());
    }
    context_.reset();
  }

  ov_core::Result<void, AudioError> play(std::span<const float> samples, PcmFormat format) override {
    pulse::Context::Lock lock(*context_);
    if (!context_->ready()) return ov_core::err(AudioError{"sound output unavailable: " + context_->last_error()});
    // A seventeenth overlapping clip is dropped but reported as success; an error would make
    // Feedback::play turn the output off for good.
    if (samples.empty() || voices_.size() >= kMaxVoices) return {};

    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, format.sample_rate, static_cast<std::uint8_t>(format.channels)};
    if (!pa_sample_spec_valid(&spec)) return ov_core::err(AudioError{"unsupported sound format"});
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "event");
    pa_stream* stream = pa_stream_new_with_proplist(context_->context(), "sound", &spec, nullptr, properties);
    pa_proplist_free(properties);
    if (!stream) return ov_core::err(AudioError{"cannot play a sound: " + context_->last_error()});

    // The voice copies the samples: the stream becomes ready after play has returned, when the
    // caller's span may be gone.
    auto* voice = new Voice{this, stream, nullptr, {samples.begin(), samples.end()}};
    voices_.insert(voice);
    pa_stream_set_state_callback(stream, on_state, voice);
    // For 48000 Hz mono, 20 ms is 960 frames of 4 bytes, so 3840 bytes.
    const std::uint32_t latency_bytes =
        static_cast<std::uint32_t>(pa_usec_to_bytes(kTargetLatencyMs * PA_USEC_PER_MSEC, &spec));
    const pa_buffer_attr buffer{static_cast<std::uint32_t>(-1), latency_bytes, static_cast<std::uint32_t>(-1),
                                static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1)};
    if (pa_stream_connect_playback(stream, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0) {
      // Read before finish, whose own calls on the context could replace the error.
      std::string reason = context_->last_error();
      finish(voice);
      return ov_core::err(AudioError{"cannot play a sound: " + reason});
    }
    return {};
  }

 private:
  static void on_state(pa_stream* stream, void* userdata) {
    auto* voice = static_cast<Voice*>(userdata);
    switch (pa_stream_get_state(stream)) {
      case PA_STREAM_READY:
        // Writing the whole clip at once is within the stream's maximum
        // length; draining starts playback without waiting to prebuffer.
        if (pa_stream_write(stream, voice->samples.data(), voice->samples.size() * sizeof(float), nullptr, 0,
                            PA_SEEK_RELATIVE) < 0) {
          // finish deletes the voice, so the drain below must not be reached.
          voice->player->finish(voice);
          return;
        }
        voice->drain = pa_stream_drain(stream, on_drained, voice);
        if (!voice->drain) voice->player->finish(voice);
        break;
      case PA_STREAM_FAILED:
      case PA_STREAM_TERMINATED:
        voice->player->finish(voice);
        break;
      default:
        break;
    }
  }

  static void on_drained(pa_stream*, int, void* userdata) {
    auto* voice = static_cast<Voice*>(userdata);
    // The operation is completing; only our reference to it is left to drop.
    pa_operation_unref(voice->drain);
    // Cleared so that finish does not cancel and unref the same operation again.
    voice->drain = nullptr;
    voice->player->finish(voice);
  }

  // With the loop's lock held.
  void finish(Voice* voice) {
    // Still set when a voice ends early; cancelling keeps on_drained from running with a deleted
    // voice.
    if (voice->drain) {
      pa_operation_cancel(voice->drain);
      pa_operation_unref(voice->drain);
    }
    // Must come before the disconnect, whose change of state would otherwise call on_state and
    // finish this voice twice.
    pa_stream_set_state_callback(voice->stream, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(voice->stream))) pa_stream_disconnect(voice->stream);
    pa_stream_unref(voice->stream);
    voices_.erase(voice);
    delete voice;
  }

  std::unique_ptr<pulse::Context> context_;
  // Owns the voices: play allocates them and finish deletes them.
  std::set<Voice*> voices_;
};

// Every play fails with the reason the server could not be reached.
class SilentPlayer final : public PcmPlayer {
 public:
  explicit SilentPlayer(AudioError reason) : reason_(std::move(reason)) {}
  ov_core::Result<void, AudioError> play(std::span<const float>, PcmFormat) override { return ov_core::err(reason_); }

 private:
  AudioError reason_;
};

}  // namespace

std::unique_ptr<PcmPlayer> make_pulse_player(std::string_view application_name) {
  auto context = pulse::Context::connect(application_name, 2000ms);
  if (!context) return std::make_unique<SilentPlayer>(context.error());
  return std::make_unique<PulsePlayer>(std::move(*context));
}

}  // namespace ov_audio
