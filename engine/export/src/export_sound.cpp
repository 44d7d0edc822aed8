// The sound an export carries: the movie's own packets copied, or a sound
// track decoded and encoded anew.
#include <cmath>
#include <limits>

#include "export_internal.h"
#include "orvelune/media/audio_file_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace orvelune::media::exporting {

namespace {

// Copies packets of one stream without decoding them. Timestamps stay in the stream's own time
// base, which addTrack() gives the writer along with the codec parameters.
class PassthroughSound final : public SoundSource {
 public:
  PassthroughSound(std::unique_ptr<detail::MediaInput> input, int stream, std::int64_t offset)
      : input_(std::move(input)), stream_(stream), offset_(offset), packet_(av_packet_alloc()) {}
  ~PassthroughSound() override { av_packet_free(&packet_); }

  Status addTrack(MovieWriter& writer) override {
    const AVStream* stream = input_->format()->streams[stream_];
    return writer.addAudioPassthrough(*stream->codecpar, stream->time_base.num, stream->time_base.den);
  }

  Next appendNext(MovieWriter& writer) override {
    // If av_packet_alloc() failed there is nothing to read into, and the sound counts as ended.
    if (!packet_) return Next::Ended;
    for (;;) {
      // Renewed before each read, so the limit applies to a single read and not to the whole
      // export.
      input_->setDeadline(kMovieWaitLimitSeconds);
      // A damaged or unreadable rest ends the sound, as the end of the file does.
      if (av_read_frame(input_->format(), packet_) < 0) return Next::Ended;
      if (packet_->stream_index == stream_) break;
      // Packets of other streams can still turn up despite the discard flags; each is released
      // before the packet is reused.
      av_packet_unref(packet_);
    }
    // Packets without a timestamp keep that marker; subtracting would turn it into a bogus time.
    // Sound from before the video's start comes out negative.
    if (packet_->pts != AV_NOPTS_VALUE) packet_->pts -= offset_;
    if (packet_->dts != AV_NOPTS_VALUE) packet_->dts -= offset_;
    return writer.appendAudioPacket(*packet_).ok() ? Next::Appended : Next::Failed;
  }

 private:
  std::unique_ptr<detail::MediaInput> input_;
  int stream_;
  std::int64_t offset_;  // the video's start, in the sound's time base
  AVPacket* packet_;
};

class DecodedSound final : public SoundSource {
 public:
  DecodedSound(std::unique_ptr<detail::AudioFileDecoder> decoder, const MovieAudioSettings& settings, double stop,
               double shift)
      : decoder_(std::move(decoder)), settings_(settings), stop_(stop), shift_(shift) {}

  Status addTrack(MovieWriter& writer) override { return writer.addAudio(settings_); }

  // Writes at most one block per call. A read that yields no samples, for whatever reason, ends
  // the sound, while a refused write is a failure.
  Next appendNext(MovieWriter& writer) override {
    for (;;) {
      if (decoder_->read(samples_) != detail::AudioFileDecoder::Read::Samples) return Next::Ended;
      const double time = decoder_->blockTime();
      // stop_ is compared with the decoder's time, before shift_ is added: with a shift of -30, a
      // block at 30 s is written at 0 s.
      if (time >= stop_) return Next::Ended;
      const std::size_t channels = std::size_t(decoder_->channels());
      std::size_t frames = samples_.size() / channels;
      const double rate = decoder_->sampleRate();
      // Cuts the block that crosses the stop. At 48000 Hz, 1024 frames from 9.99 s would reach
      // past a stop at 10 s, so round(0.01 * 48000) = 480 are kept.
      if (time + double(frames) / rate > stop_) {
        frames = std::min(frames, std::size_t(std::max(0.0, std::round((stop_ - time) * rate))));
      }
      // An empty block, or one trimmed to nothing, is skipped and the next one read.
      if (frames == 0) continue;
      return writer.appendAudioSamples(samples_.data(), frames, time + shift_).ok() ? Next::Appended : Next::Failed;
    }
  }

 private:
  std::unique_ptr<detail::AudioFileDecoder> decoder_;
  MovieAudioSettings settings_;
  double stop_;
  double shift_;
  std::vector<float> samples_;
};

}  // namespace

std::unique_ptr<SoundSource> passthroughSound(const std::filesystem::path& movie, double videoStartSeconds,
                                              std::string* error) {
  detail::OpenError openError;
  auto input = detail::MediaInput::open(movie, kMovieWaitLimitSeconds, &openError);
  if (!input) {
    if (error) *error = openError.failure == detail::OpenFailure::TimedOut ? "it took too long to read." : openError.reason;
    return nullptr;
  }
  AVFormatContext* format = input->format();
  int audio = -1;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    // The first audio stream wins; all others, later audio streams included, are marked for
    // discarding.
    if (audio < 0 && format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      audio = int(i);
    } else {
      format->streams[i]->discard = AVDISCARD_ALL;
    }
  }
  if (audio < 0) {
    if (error) *error = "it has no sound.";
    return nullptr;
  }
  const double base = av_q2d(format->streams[audio]->time_base);
  // Seconds become ticks of the sound's time base: 0.5 s at 1/48000 gives 24000. A start that
  // isn't finite can't be rounded to a tick and counts as 0.
  const std::int64_t offset = std::isfinite(videoStartSeconds) ? std::llround(videoStartSeconds / base) : 0;
  return std::make_unique<PassthroughSound>(std::move(input), audio, offset);
}

// Null stands for a failed open or a failed seek alike, with no reason passed on. A begin of 0 or
// less reads from the start without seeking.
std::unique_ptr<SoundSource> decodedSound(const std::filesystem::path& file, const MovieAudioSettings& settings,
                                          double begin, double stop, double shift,
                                          const std::atomic<bool>* cancel) {
  detail::AudioFileDecoder::Failure failure{};
  auto decoder = detail::AudioFileDecoder::open(file, settings.channels, kMovieWaitLimitSeconds, cancel, &failure,
                                                settings.sampleRate);
  if (!decoder) return nullptr;
  if (begin > 0 && !decoder->seek(begin)) return nullptr;
  return std::make_unique<DecodedSound>(std::move(decoder), settings, stop, shift);
}

}  // namespace orvelune::media::exporting
