/*
 * Opens movie files through FFmpeg and turns their video into timed samples. MediaInput owns the
 * container and lets blocking reads be stopped by a deadline or a cancel flag. VideoDecoder sits
 * on top: packets go from the input to the codec, decoded frames wait in ready_ with their times,
 * and next() converts the front one. restartAt() positions the decoder and must be followed by
 * next() for the frames from there on. Failures are kept as sentence endings that a caller puts
 * its own beginning to.
 */
#include "orvelune/media/media_input.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <limits>
#include <string_view>
#include <thread>

#include "orvelune/media/library_log.h"
#include "x420_converter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
}

namespace orvelune::media::detail {

// Compared with FFmpeg's demuxer names; a file whose content matches another demuxer doesn't open.
const char* const kDemuxerWhitelist =
    "mov,matroska,avi,mpegts,mpeg,flv,asf,mxf,ogg,wav,aiff,mp3,aac,flac,w64,caf";

namespace {

// Decoders refuse pictures larger than the pixel buffers can hold.
constexpr long long kMaxPixels = 8192LL * 8192LL;
// A run of undecodable packets this long ends the stream instead of spinning.
constexpr int kMaxConsecutiveErrors = 64;

// Fits FFmpeg's text to the end of a sentence: "No such file or directory" becomes "no such file
// or directory."
std::string errorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  std::string reason = text;
  if (!reason.empty()) reason[0] = char(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason + ".";
}

// Separates a file that can't be reached, whose reason is worth showing, from one whose content
// isn't a movie.
bool systemError(int code) {
  return code == AVERROR(ENOENT) || code == AVERROR(EACCES) || code == AVERROR(EPERM) || code == AVERROR(EIO) ||
         code == AVERROR(EISDIR) || code == AVERROR(ENOMEM) || code == AVERROR(EMFILE) || code == AVERROR(ELOOP);
}

}  // namespace

// Monotonic, so setting the system's date neither trips a deadline nor moves playback.
double hostSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// FFmpeg polls this during blocking work and gives up when it returns 1. Only the deadline sets
// timedOut_, which lets callers tell a timeout from a cancel or a damaged file.
int MediaInput::interrupted(void* opaque) {
  auto* self = static_cast<MediaInput*>(opaque);
  if (self->cancel_ != nullptr && *self->cancel_) return 1;
  const double deadline = self->deadline_;
  if (deadline > 0 && hostSeconds() > deadline) {
    self->timedOut_ = true;
    return 1;
  }
  return 0;
}

// Starts a fresh limit and forgets an earlier timeout, so deadlinePassed() speaks only of the work
// since the last call. Zero or less means no limit.
void MediaInput::setDeadline(double limitSeconds) {
  timedOut_ = false;
  deadline_ = limitSeconds > 0 ? hostSeconds() + limitSeconds : 0.0;
}

bool MediaInput::deadlinePassed() const { return timedOut_; }

std::unique_ptr<MediaInput> MediaInput::open(const std::filesystem::path& path, double limitSeconds,
                                             OpenError* error, const std::atomic<bool>* cancel) {
  auto fail = [&](OpenFailure failure, std::string reason = {}) -> std::unique_ptr<MediaInput> {
    if (error != nullptr) *error = OpenError{failure, std::move(reason)};
    return nullptr;
  };
  // Only plain files: a FIFO or device would block or never end.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return fail(OpenFailure::Unreadable, errorText(AVERROR(errno)));
  if (!S_ISREG(info.st_mode)) return fail(OpenFailure::NotAMovie);

  std::unique_ptr<MediaInput> input(new MediaInput());
  input->cancel_ = cancel;
  AVFormatContext* format = avformat_alloc_context();
  if (format == nullptr) return fail(OpenFailure::Unreadable, errorText(AVERROR(ENOMEM)));
  format->interrupt_callback.callback = &MediaInput::interrupted;
  // The context keeps this raw pointer, which stays valid because the MediaInput lives on the heap
  // and closes the context in its destructor.
  format->interrupt_callback.opaque = input.get();
  // FFmpeg frees both strings with the context, so they must come from its own allocator.
  format->protocol_whitelist = av_strdup("file");
  format->format_whitelist = av_strdup(kDemuxerWhitelist);
  input->setDeadline(limitSeconds);

  // The explicit protocol keeps a name with a colon from choosing another one.
  const std::string url = "file:" + std::filesystem::absolute(path).string();
  routeLibraryLog();
  int status = avformat_open_input(&format, url.c_str(), nullptr, nullptr);
  if (status < 0) {  // avformat_open_input frees the context on failure
    if (input->timedOut_) return fail(OpenFailure::TimedOut);
    if (systemError(status)) return fail(OpenFailure::Unreadable, errorText(status));
    return fail(OpenFailure::NotAMovie);
  }
  // From here the destructor closes the context, so the failure paths below need no cleanup.
  input->format_ = format;
  status = avformat_find_stream_info(format, nullptr);
  if (status < 0) {
    if (input->timedOut_) return fail(OpenFailure::TimedOut);
    return fail(OpenFailure::NotAMovie);
  }
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream* stream = format->streams[i];
    const AVMediaType type = stream->codecpar->codec_type;
    // Cover art in sound files is a picture, not a video track.
    if (type == AVMEDIA_TYPE_VIDEO && input->videoStream_ < 0 && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
      input->videoStream_ = int(i);
    }
    if (type == AVMEDIA_TYPE_AUDIO) input->hasAudio_ = true;
  }
  // Ends the opening limit; otherwise later reads would be stopped by a deadline meant for this
  // call.
  input->setDeadline(0);
  return input;
}

MediaInput::~MediaInput() { avformat_close_input(&format_); }

// The container's value counts in microseconds, so 2500000 gives 2.5 seconds. Without one the
// video stream's own duration serves, and NaN means unknown.
double MediaInput::duration() const {
  if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0) return double(format_->duration) / AV_TIME_BASE;
  if (videoStream_ >= 0) {
    const AVStream* stream = format_->streams[videoStream_];
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) return double(stream->duration) * av_q2d(stream->time_base);
  }
  return std::numeric_limits<double>::quiet_NaN();
}

// The demuxer's name is a list of aliases, hence the search for "mov" within it.
bool MediaInput::indexesSamples() const {
  return format_->pb != nullptr && std::string_view(format_->iformat->name).find("mov") != std::string_view::npos;
}

// Finds where a file that was cut short stops having data. The first index entry that reaches past
// the file's size marks the end: in a file of 1000 bytes, a sample of 200 bytes at position 900
// ends at 1100, so the movie ends at that sample's time. Infinity means no limit was found.
double MediaInput::dataEnd(int index) const {
  constexpr double kAll = std::numeric_limits<double>::infinity();
  if (index < 0 || !indexesSamples()) return kAll;
  AVStream* stream = format_->streams[index];
  const std::int64_t size = avio_size(format_->pb);
  if (size <= 0) return kAll;
  const std::int64_t origin = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  const int count = avformat_index_get_entries_count(stream);
  for (int i = 0; i < count; ++i) {
    const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
    if (entry != nullptr && entry->pos + entry->size > size)
      return std::max(double(entry->timestamp - origin) * av_q2d(stream->time_base), 0.0);
  }
  return kAll;
}

// --- VideoDecoder -----------------------------------------------------------

namespace {

// Two threads decode up to 1080p far faster than it plays, and one more for
// each further 1080p's worth of pixels keeps larger movies ahead. A thread a
// core instead wakes all of them for every frame, and on a software GPU each
// burst takes cores from the render threads, which all wait for the slowest:
// the live picture came up to a quarter slower a frame.
int playbackThreads(int width, int height) {
  constexpr double kFullHd = 1920.0 * 1080.0;
  const double pixels = std::max(1.0, double(width) * double(height));
  const int wanted = 1 + int(std::ceil(pixels / kFullHd));
  const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
  return std::clamp(wanted, 2, std::max(2, cores));
}

}  // namespace

std::unique_ptr<VideoDecoder> VideoDecoder::open(const std::filesystem::path& path, double limitSeconds,
                                                 std::string* error, const std::atomic<bool>* cancel,
                                                 int threads) {
  auto fail = [&](std::string message) -> std::unique_ptr<VideoDecoder> {
    if (error != nullptr) *error = std::move(message);
    return nullptr;
  };
  OpenError openError;
  std::unique_ptr<VideoDecoder> decoder(new VideoDecoder());
  decoder->input_ = MediaInput::open(path, limitSeconds, &openError, cancel);
  if (decoder->input_ == nullptr) {
    switch (openError.failure) {
      case OpenFailure::TimedOut: return fail("it took too long to read.");
      case OpenFailure::Unreadable: return fail(openError.reason);
      case OpenFailure::NotAMovie: return fail("it isn't a movie Orvelune can read.");
    }
  }
  // Negative when the file has sound only, or sound with cover art.
  const int index = decoder->input_->videoStream();
  if (index < 0) return fail("it has no video track.");
  AVStream* stream = decoder->input_->format()->streams[index];
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (codec == nullptr) return fail("its video format isn't supported.");
  decoder->codec_ = avcodec_alloc_context3(codec);
  decoder->packet_ = av_packet_alloc();
  if (decoder->codec_ == nullptr || decoder->packet_ == nullptr) return fail(errorText(AVERROR(ENOMEM)));
  if (avcodec_parameters_to_context(decoder->codec_, stream->codecpar) < 0) return fail("its video format isn't supported.");
  // Threads and the pixel limit have to be set before avcodec_open2(), which reads them while it
  // sets the decoder up.
  decoder->codec_->thread_count =
      threads == kPlaybackThreads ? playbackThreads(stream->codecpar->width, stream->codecpar->height) : threads;
  decoder->codec_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
  decoder->codec_->pkt_timebase = stream->time_base;
  av_opt_set_int(decoder->codec_, "max_pixels", kMaxPixels, 0);
  if (avcodec_open2(decoder->codec_, codec, nullptr) < 0) return fail("its video format isn't supported.");

  decoder->timeBase_ = av_q2d(stream->time_base);
  // Streams may start at a stamp other than zero; subtracting it makes times count from the first
  // frame.
  decoder->origin_ = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  const AVRational rate = stream->avg_frame_rate;
  decoder->rate_ = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
  // The order of the arguments matters: std::min returns its first one when the comparison fails,
  // so an unknown duration stays NaN instead of becoming infinite.
  decoder->duration_ = std::min(decoder->input_->duration(), decoder->input_->dataEnd(index));
  // The size is checked before nine entries are read. A quarter turn stored as 0, 65536, -65536, 0
  // becomes 0, 1, -1, 0.
  std::size_t size = 0;
  if (const auto* matrix = reinterpret_cast<const std::int32_t*>(
          av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size));
      matrix != nullptr && size >= 9 * sizeof(std::int32_t)) {
    // The 16.16 entries follow the movie header's order: a b u / c d v / x y w.
    decoder->transform_ = {matrix[0] / 65536.0, matrix[1] / 65536.0, matrix[3] / 65536.0, matrix[4] / 65536.0};
  }
  decoder->converter_ = std::make_unique<X420Converter>();
  return decoder;
}

VideoDecoder::~VideoDecoder() {
  clearReady();
  av_packet_free(&packet_);
  avcodec_free_context(&codec_);
}

// The queue owns its frames as raw pointers, so each is freed before the entries go.
void VideoDecoder::clearReady() {
  for (Decoded& decoded : ready_) av_frame_free(&decoded.frame);
  ready_.clear();
}

int VideoDecoder::width() const { return codec_->width; }
int VideoDecoder::height() const { return codec_->height; }

// Must see the frames in the order they are decoded, since a frame without a stamp is placed one
// frame length after the previous one: at 25 frames a second, 0.04 later. With an unknown rate the
// step is one second, and the first frame after a seek gets 0.
double VideoDecoder::frameTime(const AVFrame* frame) {
  const long long stamp = frame->best_effort_timestamp;
  double time;
  if (stamp == AV_NOPTS_VALUE) {
    time = lastTime_ < 0 ? 0.0 : lastTime_ + 1.0 / std::max(rate_, 1.0);
  } else {
    time = double(stamp - origin_) * timeBase_;
  }
  lastTime_ = time;
  return time;
}

// Asks the codec for a frame first and feeds it one more packet only when it wants input. Both the
// time limit and the error count start anew with each call. False means the end or a failure;
// error_ tells which.
bool VideoDecoder::decodeInto(AVFrame* frame) {
  int errors = 0;
  input_->setDeadline(kMovieWaitLimitSeconds);
  for (;;) {
    int status = avcodec_receive_frame(codec_, frame);
    if (status == 0) return true;
    if (status == AVERROR_EOF) return false;
    if (status != AVERROR(EAGAIN)) {
      if (++errors > kMaxConsecutiveErrors) {
        error_ = "its video couldn't be decoded.";
        return false;
      }
      continue;
    }
    if (demuxEnded_) return false;
    status = av_read_frame(input_->format(), packet_);
    if (status < 0) {
      if (input_->deadlinePassed()) {
        error_ = "it took too long to read.";
        return false;
      }
      // Damage ends the reading but not the decoding: frames the codec already holds still come
      // out before the end is reported.
      if (status != AVERROR_EOF) error_ = "it is damaged: " + errorText(status);
      demuxEnded_ = true;
      avcodec_send_packet(codec_, nullptr);  // drain what the decoder holds
      continue;
    }
    // Packets of other streams, such as sound, are read and dropped.
    if (packet_->stream_index == input_->videoStream()) {
      status = avcodec_send_packet(codec_, packet_);
      if (status < 0 && status != AVERROR(EAGAIN) && ++errors > kMaxConsecutiveErrors) {
        av_packet_unref(packet_);
        error_ = "its video couldn't be decoded.";
        return false;
      }
    }
    av_packet_unref(packet_);
  }
}

bool VideoDecoder::decodeOne() {
  AVFrame* frame = av_frame_alloc();
  if (frame == nullptr) return false;
  if (!decodeInto(frame)) {
    av_frame_free(&frame);
    return false;
  }
  ready_.push_back({frame, frameTime(frame)});
  return true;
}

// Moves to a key frame at or before the wanted time, as far as the index knows. With a time base
// of 1/1024 and an origin of 512, 2 seconds becomes stamp 512 + 2048 = 2560.
bool VideoDecoder::seekBackTo(double seconds) {
  clearReady();
  input_->setDeadline(kMovieWaitLimitSeconds);
  const AVStream* stream = input_->format()->streams[input_->videoStream()];
  const long long target = origin_ + (long long)std::floor(std::max(seconds, 0.0) / timeBase_);
  int status = av_seek_frame(input_->format(), input_->videoStream(), target, AVSEEK_FLAG_BACKWARD);
  // Some files refuse a backward seek to their start; the second call accepts any position around
  // it.
  if (status < 0 && seconds <= 0) {
    const long long start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    status = avformat_seek_file(input_->format(), input_->videoStream(), INT64_MIN, start, INT64_MAX, 0);
  }
  // Needed after a move, or frames from the old position would come out first.
  avcodec_flush_buffers(codec_);
  demuxEnded_ = false;
  lastTime_ = -1;
  if (status < 0) {
    error_ = input_->deadlinePassed() ? "it took too long to read." : "it couldn't be read from the wanted time.";
    return false;
  }
  return true;
}

// Leaves the frame showing at `seconds` at the front of ready_, or returns false when there is
// none. For 10 seconds the seek points tried are 10, 9, 5 and 0.
bool VideoDecoder::restartAt(double seconds) {
  error_.clear();
  if (!std::isfinite(seconds)) seconds = 0;
  seconds = std::max(seconds, 0.0);
  constexpr double kTolerance = 0.000001;
  // Seeking lands on a key frame found by decode order, which can lie after
  // the wanted frame; step further back until the first frame is not after it.
  const double margins[] = {0.0, 1.0, 5.0, -1.0};
  for (double margin : margins) {
    const double from = margin < 0 ? 0.0 : std::max(seconds - margin, 0.0);
    if (!seekBackTo(from)) return false;
    if (!decodeOne()) {
      if (input_->deadlinePassed() || from <= 0) return false;
      continue;  // nothing at or after the seek point; try earlier
    }
    if (ready_.front().time <= seconds + kTolerance || from <= 0) break;
  }
  // Drop frames replaced before `seconds`; the first one after it stays queued.
  bool ended = false;
  // Frames at 0, 0.04, 0.08 and 0.12 with 0.1 wanted: each new frame that isn't after 0.1 pushes
  // out the one before, so the queue ends as 0.08 and 0.12.
  while (ready_.back().time <= seconds + kTolerance) {
    if (!decodeOne()) {
      ended = true;
      break;
    }
    if (ready_.back().time <= seconds + kTolerance) {
      av_frame_free(&ready_.front().frame);
      ready_.pop_front();
    }
  }
  if (input_->deadlinePassed()) {
    clearReady();
    return false;
  }
  // A start after the last frame has ended finds nothing, like reading a
  // range that begins past the end of the movie.
  if (ended && ready_.size() == 1) {
    // The last frame shows until the movie's end, or for one frame length when the duration is
    // unknown or not after its start.
    const double end = std::isfinite(duration_) && duration_ > ready_.front().time
                           ? duration_
                           : ready_.front().time + 1.0 / std::max(rate_, 1.0);
    if (seconds >= end) clearReady();
  }
  return !ready_.empty();
}

// Takes what restartAt() queued before decoding more. Null means the end or a failure, and the
// decoder's error text tells them apart.
SampleRef VideoDecoder::next() {
  if (ready_.empty() && !decodeOne()) return nullptr;
  Decoded decoded = ready_.front();
  ready_.pop_front();
  auto sample = std::make_shared<Sample>();
  sample->time = decoded.time;
  sample->image = converter_->convert(*decoded.frame);
  av_frame_free(&decoded.frame);
  if (sample->image == nullptr) {
    error_ = "its frames couldn't be converted.";
    return nullptr;
  }
  return sample;
}

}  // namespace orvelune::media::detail
