/*
 * Decodes the first audio stream of a file into float samples at one rate, mono or interleaved
 * stereo. After open, each read pulls a frame from the decoder, resamples it and maps its
 * channels, until the decoder runs dry and the resampler's tail has been handed out once. Time is
 * anchored at the first frame's stamp and then counted in output samples. A seek clears that state
 * and sets a point before which samples are dropped, so reading resumes at the requested time
 * rather than at the packet found.
 */
#include "orvelune/media/audio_file_decoder.h"

#include <algorithm>
#include <cmath>

#include "orvelune/media/decode_settings.h"
#include "orvelune/media/media_input.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace orvelune::media::detail {

namespace {
// A run of undecodable packets this long ends the stream instead of spinning.
constexpr int kMaxConsecutiveErrors = 64;
}  // namespace

std::unique_ptr<AudioFileDecoder> AudioFileDecoder::open(const std::filesystem::path& path, int channels,
                                                         double limitSeconds, const std::atomic<bool>* cancel,
                                                         Failure* failure, int sampleRate) {
  // The decoder is owned from its creation, so a failure at any later step frees what was set up
  // so far through the destructor.
  auto fail = [&](Failure why) -> std::unique_ptr<AudioFileDecoder> {
    if (failure != nullptr) *failure = why;
    return nullptr;
  };
  OpenError openError;
  std::unique_ptr<AudioFileDecoder> decoder(new AudioFileDecoder());
  decoder->channels_ = channels == 1 ? 1 : 2;
  decoder->rate_ = sampleRate > 0 ? sampleRate : kSampleRate;
  decoder->input_ = MediaInput::open(path, limitSeconds, &openError, cancel);
  if (decoder->input_ == nullptr) {
    return fail(openError.failure == OpenFailure::TimedOut ? Failure::TimedOut : Failure::Unreadable);
  }
  AVFormatContext* format = decoder->input_->format();
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    AVStream* stream = format->streams[i];
    // The first audio stream wins; further audio streams are discarded along with video and the
    // rest.
    if (decoder->stream_ < 0 && stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      decoder->stream_ = int(i);
    } else {
      stream->discard = AVDISCARD_ALL;  // the demuxer skips what we never decode
    }
  }
  if (decoder->stream_ < 0) return fail(Failure::NoAudio);

  AVStream* stream = format->streams[decoder->stream_];
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (codec == nullptr) return fail(Failure::Undecodable);
  decoder->codec_ = avcodec_alloc_context3(codec);
  decoder->frame_ = av_frame_alloc();
  decoder->packet_ = av_packet_alloc();
  if (decoder->codec_ == nullptr || decoder->frame_ == nullptr || decoder->packet_ == nullptr) {
    return fail(Failure::Unreadable);
  }
  if (avcodec_parameters_to_context(decoder->codec_, stream->codecpar) < 0) return fail(Failure::Undecodable);
  // The decoder reads packet stamps in this unit, so it is set before the codec is opened.
  decoder->codec_->pkt_timebase = stream->time_base;
  if (avcodec_open2(decoder->codec_, codec, nullptr) < 0) return fail(Failure::Undecodable);
  // Seconds per stamp unit: at 1/48000, stamp 96000 is second 2.
  decoder->timeBase_ = av_q2d(stream->time_base);
  return decoder;
}

AudioFileDecoder::~AudioFileDecoder() {
  // These calls accept null pointers, which a decoder that failed half way through open relies on.
  swr_free(&resampler_);
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&codec_);
}

// Prefers the length of the whole file, then the stream's own, and answers NaN when neither is
// known.
double AudioFileDecoder::duration() const {
  const double file = input_->duration();
  if (std::isfinite(file)) return file;
  const AVStream* stream = input_->format()->streams[stream_];
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) return double(stream->duration) * timeBase_;
  return std::nan("");
}

int AudioFileDecoder::trackSampleRate() const {
  return std::max(input_->format()->streams[stream_]->codecpar->sample_rate, 0);
}

int AudioFileDecoder::trackChannels() const {
  return std::max(input_->format()->streams[stream_]->codecpar->ch_layout.nb_channels, 0);
}

// Lands on a packet at or before the target and leaves the rest to convert, which drops samples up
// to the exact time. NaN and infinity count as 0. The decoding state is reset even when the seek
// fails.
bool AudioFileDecoder::seek(double seconds) {
  if (!std::isfinite(seconds)) seconds = 0;
  seconds = std::max(seconds, 0.0);
  input_->setDeadline(kMovieWaitLimitSeconds);
  const long long target = (long long)std::floor(seconds / timeBase_);
  int status = av_seek_frame(input_->format(), stream_, target, AVSEEK_FLAG_BACKWARD);
  // A stream may have nothing at or before stamp 0, so a failed return to the beginning is tried
  // again with any position allowed.
  if (status < 0 && seconds <= 0) {
    status = avformat_seek_file(input_->format(), stream_, INT64_MIN, 0, INT64_MAX, 0);
  }
  // Drops frames from the old position and lets a decoder that was already drained take packets
  // again.
  avcodec_flush_buffers(codec_);
  swr_free(&resampler_);  // its delayed samples belong to the old position
  demuxEnded_ = decoderEnded_ = flushed_ = false;
  // Makes the next frame's stamp the new time anchor.
  haveStart_ = false;
  outputCount_ = 0;
  skipUntil_ = seconds;
  return status >= 0;
}

// Asks the decoder for a frame first and feeds it a packet only when it wants more. Errors from
// receiving and sending share one count, which starts anew with each call; the 65th answers
// Failed.
AudioFileDecoder::Read AudioFileDecoder::decodeFrame() {
  int errors = 0;
  for (;;) {
    int status = avcodec_receive_frame(codec_, frame_);
    if (status == 0) return Read::Samples;
    if (status == AVERROR_EOF) return Read::Ended;
    if (status != AVERROR(EAGAIN)) {
      if (++errors > kMaxConsecutiveErrors) return Read::Failed;
      continue;
    }
    if (demuxEnded_) return Read::Ended;
    // Renewed for each packet, so the limit applies to a single wait and not to the whole decode.
    input_->setDeadline(kMovieWaitLimitSeconds);
    status = av_read_frame(input_->format(), packet_);
    if (status < 0) {
      // Cancellation, a passed deadline and damage all end here: only a
      // clean end of file counts as the end of the sound.
      if (status != AVERROR_EOF) return Read::Failed;
      demuxEnded_ = true;
      avcodec_send_packet(codec_, nullptr);  // drain what the decoder holds
      continue;
    }
    // Discarding is a request to the demuxer, so packets of other streams are still filtered out
    // here.
    if (packet_->stream_index == stream_) {
      status = avcodec_send_packet(codec_, packet_);
      if (status < 0 && status != AVERROR(EAGAIN) && ++errors > kMaxConsecutiveErrors) {
        av_packet_unref(packet_);
        return Read::Failed;
      }
    }
    av_packet_unref(packet_);
  }
}

bool AudioFileDecoder::configureResampler() {
  swr_free(&resampler_);
  AVChannelLayout in{};
  // A layout that is unspecified or invalid is replaced by the usual one for its channel count, so
  // two unnamed channels are taken as stereo.
  if (frame_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&frame_->ch_layout) == 0) {
    av_channel_layout_default(&in, std::max(frame_->ch_layout.nb_channels, 1));
  } else if (av_channel_layout_copy(&in, &frame_->ch_layout) < 0) {
    return false;
  }
  // Mono and stereo pass through as they are so that the channel mapping
  // below is a plain copy, average or duplicate; more channels are mixed
  // down to stereo within full scale.
  resamplerChannels_ = in.nb_channels == 1 ? 1 : 2;
  AVChannelLayout out{};
  av_channel_layout_default(&out, resamplerChannels_);
  int status = swr_alloc_set_opts2(&resampler_, &out, AV_SAMPLE_FMT_FLT, rate_, &in,
                                   AVSampleFormat(frame_->format), frame_->sample_rate, 0, nullptr);
  // Has to be set between allocation and swr_init, which computes the mixing matrix.
  if (status >= 0 && in.nb_channels > 2) av_opt_set_double(resampler_, "rematrix_maxval", 1.0, 0);
  if (status >= 0) status = swr_init(resampler_);
  av_channel_layout_uninit(&in);
  av_channel_layout_uninit(&out);
  // Remembered so that convert notices a change of format in mid-stream and builds a new
  // resampler.
  inFormat_ = frame_->format;
  inRate_ = frame_->sample_rate;
  inChannels_ = frame_->ch_layout.nb_channels;
  // A resampler that failed to initialise must not remain, because convert takes a non-null one as
  // ready for use.
  if (status < 0) swr_free(&resampler_);
  return status >= 0;
}

// Resamples the current frame, or with flush the samples the resampler still holds, and cuts off
// what lies before the seek target. Success with no samples is normal: the resampler may be
// holding them back, or the whole block came too early.
bool AudioFileDecoder::convert(std::vector<float>& samples, bool flush) {
  samples.clear();
  if (!flush) {
    if (!haveStart_) {
      // A frame without a stamp is taken to start at 0.
      const long long stamp = frame_->best_effort_timestamp;
      outputStart_ = stamp != AV_NOPTS_VALUE ? double(stamp) * timeBase_ : 0.0;
      outputCount_ = 0;
      haveStart_ = true;
    }
    if (resampler_ == nullptr || frame_->format != inFormat_ || frame_->sample_rate != inRate_ ||
        frame_->ch_layout.nb_channels != inChannels_) {
      if (frame_->sample_rate <= 0 || !configureResampler()) return false;
    }
  }
  // Flushing before any frame was converted has nothing to give.
  if (resampler_ == nullptr) return true;
  const int inCount = flush ? 0 : frame_->nb_samples;
  // An upper bound that includes samples delayed from earlier calls; the true count is what
  // swr_convert returns.
  const int capacity = swr_get_out_samples(resampler_, inCount);
  if (capacity < 0) return false;
  converted_.resize(std::size_t(capacity) * std::size_t(resamplerChannels_));
  std::uint8_t* out[] = {reinterpret_cast<std::uint8_t*>(converted_.data())};
  const int got = swr_convert(resampler_, out, capacity,
                              flush ? nullptr : const_cast<const std::uint8_t**>(frame_->extended_data), inCount);
  if (got < 0) return false;

  long long drop = 0;
  const double firstTime = outputStart_ + double(outputCount_) / rate_;
  // At 48000 Hz, a block of 1024 starting at 1.99 s with a target of 2.0 s loses 480 samples; 544
  // remain and blockTime_ becomes 2.0.
  if (firstTime < skipUntil_) drop = std::min<long long>(got, std::llround((skipUntil_ - firstTime) * rate_));
  blockTime_ = firstTime + double(drop) / rate_;
  // Dropped samples count too, otherwise the time of the next block would come out early.
  outputCount_ += got;

  const std::size_t kept = std::size_t(got - drop);
  samples.resize(kept * std::size_t(channels_));
  const float* from = converted_.data() + std::size_t(drop) * std::size_t(resamplerChannels_);
  if (channels_ == resamplerChannels_) {
    std::copy_n(from, samples.size(), samples.begin());
  } else if (channels_ == 1) {
    // Averaging keeps the mix within the range of its inputs: 1.0 and 0.5 give 0.75.
    for (std::size_t i = 0; i < kept; ++i) samples[i] = (from[2 * i] + from[2 * i + 1]) / 2.0f;
  } else {
    for (std::size_t i = 0; i < kept; ++i) samples[2 * i] = samples[2 * i + 1] = from[i];
  }
  return true;
}

// Loops until there are samples to hand out, so an empty block never reaches the caller as
// Samples.
AudioFileDecoder::Read AudioFileDecoder::read(std::vector<float>& samples) {
  for (;;) {
    if (decoderEnded_) {
      if (!flushed_) {
        // Marked before the attempt, so the tail is drawn once and later reads answer Ended.
        flushed_ = true;
        if (!convert(samples, true)) return Read::Failed;
        if (!samples.empty()) return Read::Samples;
      }
      samples.clear();
      return Read::Ended;
    }
    const Read result = decodeFrame();
    if (result == Read::Failed) return Read::Failed;
    if (result == Read::Ended) {
      decoderEnded_ = true;
      continue;
    }
    if (!convert(samples, false)) return Read::Failed;
    if (!samples.empty()) return Read::Samples;
  }
}

}  // namespace orvelune::media::detail
