#include "song_muxer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "orvelune/media/audio_file_decoder.h"
#include "orvelune/log.h"
#include "orvelune/media/decode_settings.h"
#include "orvelune/media/library_log.h"
#include "orvelune/media/media_input.h"
#include "song_segments.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
}

namespace orvelune::media::detail {

namespace {

constexpr const char* kUnreadSong = "Part of the song couldn't be read, so the recording is silent there.";

std::string errorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

std::unique_ptr<SongMuxer> SongMuxer::open(const std::filesystem::path& movie, const std::filesystem::path& song,
                                           std::vector<OVLSongSegment> segments, AudioError* error) {
  auto fail = [&](const char* message) -> std::unique_ptr<SongMuxer> {
    if (error != nullptr) *error = AudioError{.message = message};
    return nullptr;
  };
  std::unique_ptr<SongMuxer> muxer(new SongMuxer());
  OpenError openError;
  muxer->movie_ = MediaInput::open(movie, kMovieWaitLimitSeconds, &openError);
  if (muxer->movie_ == nullptr) {
    if (openError.failure == OpenFailure::TimedOut) return fail(kCouldNotRead);
    return fail(kNothingToLay);  // a file without tracks we can read
  }
  muxer->videoIn_ = muxer->movie_->videoStream();
  if (muxer->videoIn_ < 0) return fail(kNothingToLay);
  AudioFileDecoder::Failure songFailure{};
  muxer->song_ = AudioFileDecoder::open(song, kChannels, kMovieWaitLimitSeconds, nullptr, &songFailure);
  if (muxer->song_ == nullptr) {
    if (songFailure == AudioFileDecoder::Failure::TimedOut) {
      log::write(log::Level::Error, "audio", "song mux: %s", "the song took too long to read");
    }
    return fail(kNothingToLay);
  }
  muxer->songDuration_ = muxer->song_->duration();

  // Sound before the song's or the movie's start does not exist; it is cut.
  for (const OVLSongSegment& segment : prepareSongSegments(std::move(segments))) {
    double songStart = segment.songStart;
    double movieTime = segment.movieTime;
    if (songStart < 0) {
      movieTime -= songStart;
      songStart = 0;
    }
    if (movieTime < 0) {
      songStart -= movieTime;
      movieTime = 0;
    }
    const long long length = std::llround((segment.songEnd - songStart) * kSampleRate);
    if (length <= 0) continue;
    muxer->placements_.push_back({songStart, std::llround(movieTime * kSampleRate), length});
  }
  if (muxer->placements_.empty()) return fail(kNothingToLay);

  AVFormatContext* format = muxer->movie_->format();
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (int(i) != muxer->videoIn_) format->streams[i]->discard = AVDISCARD_ALL;
  }
  const AVStream* video = format->streams[muxer->videoIn_];
  double videoEnd = muxer->movie_->duration();
  if (video->duration != AV_NOPTS_VALUE && video->duration > 0) {
    videoEnd = double(video->duration) * av_q2d(video->time_base);
  }
  if (std::isfinite(videoEnd) && videoEnd > 0) muxer->endSample_ = std::llround(videoEnd * kSampleRate);
  return muxer;
}

SongMuxer::~SongMuxer() {
  if (output_ != nullptr) {
    avio_closep(&output_->pb);
    avformat_free_context(output_);
  }
  av_frame_free(&frame_);
  avcodec_free_context(&encoder_);
}

bool SongMuxer::openOutput(const std::filesystem::path& path) {
  routeLibraryLog();
  int status = avformat_alloc_output_context2(&output_, nullptr, "mov", nullptr);
  if (status < 0 || output_ == nullptr) {
    failure_ = "no QuickTime muxer";
    return false;
  }
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  const std::string url = "file:" + path.string();
  status = avio_open2(&output_->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &options);
  av_dict_free(&options);
  if (status < 0) {
    failure_ = "creating the file: " + errorText(status);
    return false;
  }

  // The video track as it is: same packets, time base and side data.
  const AVStream* in = movie_->format()->streams[videoIn_];
  AVStream* video = avformat_new_stream(output_, nullptr);
  if (video == nullptr || avcodec_parameters_copy(video->codecpar, in->codecpar) < 0) {
    failure_ = "adding the video track";
    return false;
  }
  // Keep the movie's own codec tag (it names ProRes profiles) where
  // QuickTime knows it; otherwise let the muxer choose.
  unsigned tag = 0;
  const AVCodecTag* const* tags = output_->oformat->codec_tag;
  if (tags != nullptr && in->codecpar->codec_tag != 0 &&
      av_codec_get_id(tags, in->codecpar->codec_tag) != in->codecpar->codec_id &&
      av_codec_get_tag2(tags, in->codecpar->codec_id, &tag)) {
    video->codecpar->codec_tag = 0;
  }
  video->time_base = in->time_base;
  video->avg_frame_rate = in->avg_frame_rate;
  video->r_frame_rate = in->r_frame_rate;
  video->sample_aspect_ratio = in->sample_aspect_ratio;
  video->disposition = in->disposition;
  for (int i = 0; i < in->nb_side_data; ++i) {
    const AVPacketSideData& side = in->side_data[i];
    std::uint8_t* copy = av_stream_new_side_data(video, side.type, side.size);
    if (copy != nullptr) std::memcpy(copy, side.data, side.size);
  }
  videoOut_ = video->index;

  const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
  encoder_ = aac != nullptr ? avcodec_alloc_context3(aac) : nullptr;
  if (encoder_ == nullptr) {
    failure_ = "no AAC encoder";
    return false;
  }
  encoder_->sample_fmt = AV_SAMPLE_FMT_FLTP;
  encoder_->sample_rate = kSampleRate;
  encoder_->bit_rate = kBitRate;
  encoder_->time_base = AVRational{1, kSampleRate};
  av_channel_layout_default(&encoder_->ch_layout, kChannels);
  if (output_->oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  status = avcodec_open2(encoder_, aac, nullptr);
  AVStream* audio = status >= 0 ? avformat_new_stream(output_, nullptr) : nullptr;
  if (audio == nullptr || avcodec_parameters_from_context(audio->codecpar, encoder_) < 0) {
    failure_ = "setting up the AAC encoder: " + errorText(status);
    return false;
  }
  audio->time_base = encoder_->time_base;
  audioOut_ = audio->index;

  frame_ = av_frame_alloc();
  if (frame_ == nullptr) return false;
  frame_->format = AV_SAMPLE_FMT_FLTP;
  frame_->sample_rate = kSampleRate;
  frame_->nb_samples = encoder_->frame_size > 0 ? encoder_->frame_size : 1024;
  av_channel_layout_default(&frame_->ch_layout, kChannels);
  if (av_frame_get_buffer(frame_, 0) < 0) return false;

  status = avformat_write_header(output_, nullptr);
  if (status < 0) {
    failure_ = "starting the movie: " + errorText(status);
    return false;
  }
  return true;
}

SongMuxer::Next SongMuxer::nextVideo(AVPacket* packet) {
  for (;;) {
    movie_->setDeadline(kMovieWaitLimitSeconds);
    const int status = av_read_frame(movie_->format(), packet);
    if (status == AVERROR_EOF) return Next::End;
    if (status < 0) {
      failure_ = "reading the video: " + errorText(status);
      return Next::Failed;
    }
    if (packet->stream_index == videoIn_) return Next::Packet;
    av_packet_unref(packet);
  }
}

void SongMuxer::beginSegment(const Placement& placement) {
  decoded_.clear();
  decodedAt_ = 0;
  segmentLeft_ = 0;
  if (!song_->seek(placement.songStart)) {
    // Past the song's end there is nothing to hear; anything else is lost sound.
    if (!(placement.songStart >= songDuration_)) warnings_.insert(kUnreadSong);
    return;
  }
  segmentLeft_ = placement.length;
  // Rounding to samples can make a segment start a sample before the end of
  // the previous one; it never plays over it.
  dropLeft_ = std::max(0LL, position_ - placement.startSample);
}

std::size_t SongMuxer::produce(float* left, float* right, std::size_t wanted) {
  std::size_t done = 0;
  while (done < wanted) {
    if (segmentLeft_ > 0) {
      if (decodedAt_ * kChannels >= decoded_.size()) {
        decodedAt_ = 0;
        const AudioFileDecoder::Read read = song_->read(decoded_);
        if (read != AudioFileDecoder::Read::Samples) {
          if (read == AudioFileDecoder::Read::Failed) warnings_.insert(kUnreadSong);
          decoded_.clear();
          segmentLeft_ = 0;  // the song ended early: silence follows
        }
        continue;
      }
      const long long available = static_cast<long long>(decoded_.size() / kChannels - decodedAt_);
      if (dropLeft_ > 0) {
        const long long skipped = std::min({dropLeft_, available, segmentLeft_});
        decodedAt_ += std::size_t(skipped);
        dropLeft_ -= skipped;
        segmentLeft_ -= skipped;
        continue;
      }
      const std::size_t count = std::size_t(std::min({available, segmentLeft_, static_cast<long long>(wanted - done)}));
      const float* from = decoded_.data() + decodedAt_ * kChannels;
      for (std::size_t i = 0; i < count; ++i) {
        left[done + i] = from[2 * i];
        right[done + i] = from[2 * i + 1];
      }
      decodedAt_ += count;
      segmentLeft_ -= static_cast<long long>(count);
      position_ += static_cast<long long>(count);
      done += count;
      continue;
    }
    const bool moreSegments = nextPlacement_ < placements_.size();
    const long long target = moreSegments ? placements_[nextPlacement_].startSample : endSample_;
    if (position_ < target) {
      const std::size_t count = std::size_t(std::min(target - position_, static_cast<long long>(wanted - done)));
      std::fill_n(left + done, count, 0.0f);
      std::fill_n(right + done, count, 0.0f);
      position_ += static_cast<long long>(count);
      done += count;
      continue;
    }
    if (!moreSegments) break;
    beginSegment(placements_[nextPlacement_++]);
  }
  return done;
}

SongMuxer::Next SongMuxer::nextAudio(AVPacket* packet) {
  for (;;) {
    int status = avcodec_receive_packet(encoder_, packet);
    if (status == 0) return Next::Packet;
    if (status == AVERROR_EOF) return Next::End;
    if (status != AVERROR(EAGAIN) || encoderDrained_) {
      failure_ = "encoding the song: " + errorText(status);
      return Next::Failed;
    }
    if (av_frame_make_writable(frame_) < 0) return Next::Failed;
    const long long first = position_;
    const std::size_t count = produce(reinterpret_cast<float*>(frame_->data[0]),
                                      reinterpret_cast<float*>(frame_->data[1]), std::size_t(encoder_->frame_size));
    if (count == 0) {
      encoderDrained_ = true;
      status = avcodec_send_frame(encoder_, nullptr);
    } else {
      frame_->nb_samples = int(count);
      frame_->pts = first;
      status = avcodec_send_frame(encoder_, frame_);
    }
    if (status < 0) {
      failure_ = "encoding the song: " + errorText(status);
      return Next::Failed;
    }
  }
}

bool SongMuxer::write(const std::filesystem::path& path, AudioError* error) {
  auto fail = [&](const char* message) {
    if (!failure_.empty()) log::write(log::Level::Error, "audio", "song mux: %s", failure_.c_str());
    if (error != nullptr) *error = AudioError{.message = message};
    return false;
  };
  if (!openOutput(path)) return fail(kCouldNotWrite);

  const AVRational videoIn = movie_->format()->streams[videoIn_]->time_base;
  const AVRational videoOut = output_->streams[videoOut_]->time_base;
  const AVRational audioOut = output_->streams[audioOut_]->time_base;
  AVPacket* video = av_packet_alloc();
  AVPacket* audio = av_packet_alloc();
  if (video == nullptr || audio == nullptr) {
    av_packet_free(&video);
    av_packet_free(&audio);
    return fail(kCouldNotWrite);
  }
  bool haveVideo = false, videoEnded = false, haveAudio = false, audioEnded = false;
  const char* message = nullptr;
  while (message == nullptr) {
    if (!haveVideo && !videoEnded) {
      const Next next = nextVideo(video);
      if (next == Next::Failed) {
        // A recording cut short would replace the whole one: stop instead.
        message = kCouldNotRead;
        break;
      }
      haveVideo = next == Next::Packet;
      videoEnded = next == Next::End;
    }
    if (!haveAudio && !audioEnded) {
      const Next next = nextAudio(audio);
      if (next == Next::Failed) {
        message = kCouldNotWrite;
        break;
      }
      haveAudio = next == Next::Packet;
      audioEnded = next == Next::End;
    }
    if (!haveVideo && !haveAudio) break;

    auto timeOf = [](const AVPacket* packet, AVRational base) {
      const long long stamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
      return stamp == AV_NOPTS_VALUE ? 0.0 : double(stamp) * av_q2d(base);
    };
    const bool videoFirst =
        haveVideo && (!haveAudio || timeOf(video, videoIn) <= timeOf(audio, encoder_->time_base));
    AVPacket* packet = videoFirst ? video : audio;
    if (videoFirst) {
      av_packet_rescale_ts(packet, videoIn, videoOut);
      packet->stream_index = videoOut_;
      haveVideo = false;
    } else {
      av_packet_rescale_ts(packet, encoder_->time_base, audioOut);
      packet->stream_index = audioOut_;
      haveAudio = false;
    }
    packet->pos = -1;
    const int status = av_interleaved_write_frame(output_, packet);
    if (status < 0) {
      failure_ = "writing: " + errorText(status);
      message = kCouldNotWrite;
    }
  }
  av_packet_free(&video);
  av_packet_free(&audio);
  if (message != nullptr) return fail(message);

  int status = av_write_trailer(output_);
  if (status >= 0) status = avio_closep(&output_->pb);
  if (status < 0) {
    failure_ = "finishing the movie: " + errorText(status);
    return fail(kCouldNotWrite);
  }
  return true;
}

}  // namespace orvelune::media::detail
