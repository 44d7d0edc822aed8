// The feedback players on the sound server: one playback stream whose
// writes mix the ten players, so that a sound starts with the next block
// instead of waiting for a stream of its own.
#include <algorithm>
#include <vector>

#include "orvelune/media/feedback_playback.h"
#include "sound_server.h"

namespace orvelune::media::detail {
namespace {

constexpr auto kStartLimit = std::chrono::seconds(5);
// Short blocks keep a touch and its sound together.
constexpr std::uint32_t kLatencyMilliseconds = 20;

class SoundServerFeedbackOutput final : public FeedbackOutput {
 public:
  explicit SoundServerFeedbackOutput(std::shared_ptr<SoundServerBackend> backend) : backend_(std::move(backend)) {}
  ~SoundServerFeedbackOutput() override {
    if (backend_->loop() == nullptr) return;
    LoopLock lock(backend_->loop());
    dropStream();
  }

  bool running() const override {
    if (backend_->loop() == nullptr) return false;
    LoopLock lock(backend_->loop());
    return stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_READY;
  }

  bool start(std::string* reason) override;

  void play(std::size_t player, std::shared_ptr<const std::vector<float>> samples) override {
    LoopLock lock(backend_->loop());
    voices_[player] = {std::move(samples), 0};
  }

 private:
  struct Voice {
    std::shared_ptr<const std::vector<float>> samples;
    std::size_t position = 0;
  };

  static void onWrite(pa_stream* stream, std::size_t bytes, void* self) {
    static_cast<SoundServerFeedbackOutput*>(self)->mix(stream, bytes);
  }
  void mix(pa_stream* stream, std::size_t bytes);  // loop thread
  void dropStream();                                // loop locked

  std::shared_ptr<SoundServerBackend> backend_;
  pa_stream* stream_ = nullptr;
  std::array<Voice, kFeedbackPlayers> voices_;  // loop locked
  std::vector<float> block_;                    // loop thread
};

bool SoundServerFeedbackOutput::start(std::string* reason) {
  if (!backend_->ensureConnected()) {
    *reason = backend_->connectProblem();
    return false;
  }
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, std::uint32_t(kFeedbackSampleRate), 1};
  {
    LoopLock lock(backend_->loop());
    dropStream();
    pa_context* context = backend_->context();
    if (context == nullptr) return false;
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "event");
    stream_ = pa_stream_new_with_proplist(context, "Orvelune feedback", &spec, nullptr, properties);
    pa_proplist_free(properties);
    if (stream_ == nullptr) {
      *reason = pa_strerror(pa_context_errno(context));
      return false;
    }
    pa_stream_set_write_callback(stream_, &SoundServerFeedbackOutput::onWrite, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = std::uint32_t(-1);
    attributes.tlength = std::uint32_t(pa_usec_to_bytes(kLatencyMilliseconds * PA_USEC_PER_MSEC, &spec));
    attributes.prebuf = std::uint32_t(-1);
    attributes.minreq = std::uint32_t(-1);
    attributes.fragsize = std::uint32_t(-1);
    if (pa_stream_connect_playback(stream_, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0) {
      *reason = pa_strerror(pa_context_errno(context));
      dropStream();
      return false;
    }
  }
  const bool settled = backend_->waitFor(
      [&] { return stream_ == nullptr || pa_stream_get_state(stream_) == PA_STREAM_READY ||
                   !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)); },
      kStartLimit);
  LoopLock lock(backend_->loop());
  if (settled && stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_READY) return true;
  pa_context* context = backend_->context();
  *reason = !settled ? "the sound server does not answer"
                     : context != nullptr ? pa_strerror(pa_context_errno(context)) : "";
  dropStream();
  return false;
}

void SoundServerFeedbackOutput::dropStream() {
  if (stream_ == nullptr) return;
  pa_stream_set_write_callback(stream_, nullptr, nullptr);
  if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
  pa_stream_unref(stream_);
  stream_ = nullptr;
}

void SoundServerFeedbackOutput::mix(pa_stream* stream, std::size_t bytes) {
  block_.assign(bytes / sizeof(float), 0.0f);
  for (Voice& voice : voices_) {
    if (voice.samples == nullptr) continue;
    const std::vector<float>& samples = *voice.samples;
    const std::size_t count = std::min(block_.size(), samples.size() - voice.position);
    for (std::size_t i = 0; i < count; ++i) block_[i] += samples[voice.position + i] * kFeedbackVolume;
    voice.position += count;
    if (voice.position == samples.size()) voice.samples.reset();
  }
  // Silence keeps the stream playing, so the next sound starts at once.
  pa_stream_write(stream, block_.data(), block_.size() * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE);
}

}  // namespace
}  // namespace orvelune::media::detail

namespace orvelune::media {

std::unique_ptr<FeedbackOutput> makeSoundServerFeedbackOutput() {
  return std::make_unique<detail::SoundServerFeedbackOutput>(detail::soundServer());
}

}  // namespace orvelune::media
