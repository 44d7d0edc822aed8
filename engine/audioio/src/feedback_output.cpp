// The feedback players on the sound server: one playback stream whose
// writes mix the ten players, so that a sound starts with the next block
// instead of waiting for a stream of its own.
#include <algorithm>
#include <vector>

#include "orvelune/media/feedback_playback.h"
#include "playback_stream.h"

namespace orvelune::media::detail {
namespace {

// Short blocks keep a touch and its sound together.
constexpr std::uint32_t kLatencyMilliseconds = 20;

class SoundServerFeedbackOutput final : public FeedbackOutput {
 public:
  explicit SoundServerFeedbackOutput(std::shared_ptr<SoundServerBackend> backend) : backend_(std::move(backend)) {}
  ~SoundServerFeedbackOutput() override {
    if (backend_->loop() == nullptr) return;
    LoopLock lock(backend_->loop());
    dropPlaybackStream(stream_);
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

  std::shared_ptr<SoundServerBackend> backend_;
  pa_stream* stream_ = nullptr;
  std::array<Voice, kFeedbackPlayers> voices_;  // loop locked
  std::vector<float> block_;                    // loop thread
};

bool SoundServerFeedbackOutput::start(std::string* reason) {
  pa_stream* stream =
      connectPlaybackStream(*backend_, "Orvelune feedback", "event", std::uint32_t(kFeedbackSampleRate), 1,
                            kLatencyMilliseconds, &SoundServerFeedbackOutput::onWrite, this, reason);
  if (stream == nullptr) return false;
  LoopLock lock(backend_->loop());
  dropPlaybackStream(stream_);
  stream_ = stream;
  return true;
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
