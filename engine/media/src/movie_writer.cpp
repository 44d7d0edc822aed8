/*
 * Encodes rendered pictures and sound into a QuickTime or MPEG-4 file through FFmpeg. Tracks are
 * added first, start writes the header, appends feed the encoders, and finish drains them and
 * writes the trailer, while cancel closes the file early. Pictures pass through a scaler, an
 * encoder and a queue that waits for durations; sound passes through a sample FIFO and an AAC
 * encoder, or arrives already encoded. Both end in writePacket, where one mutex guards the muxer
 * as well as progress and errors. The progress of each track lets waitUntilReady hold back the one
 * that runs too far ahead.
 */
#include "orvelune/media/movie_writer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <map>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "orvelune/media/library_log.h"
#include "orvelune/media/media_input.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace orvelune::media {

namespace {

// 19 is the weakest nice value on Linux, so encoder threads give way to normally scheduled work.
constexpr int kLowestPriority = 19;

std::string averror(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

Status failure(const std::string& what, int code) { return Status::failure(what + ": " + averror(code)); }

AVPixelFormat inputFormat(PixelFormat pixels) {
  return pixels == PixelFormat::RGBA16 ? AV_PIX_FMT_RGBA64LE : AV_PIX_FMT_BGRA;
}

// The scaler converts to this format and the encoder is opened with it, so the two must agree. The
// ProRes formats are 10-bit, with 4:2:2 chroma or with full chroma and alpha; the other two codecs
// use 8-bit 4:2:0.
AVPixelFormat encodedFormat(MovieVideoCodec codec) {
  switch (codec) {
    case MovieVideoCodec::ProRes422HQ: return AV_PIX_FMT_YUV422P10LE;
    case MovieVideoCodec::ProRes4444: return AV_PIX_FMT_YUVA444P10LE;
    case MovieVideoCodec::H264High:
    case MovieVideoCodec::HEVC: return AV_PIX_FMT_YUV420P;
  }
  return AV_PIX_FMT_NONE;
}

const char* encoderName(MovieVideoCodec codec) {
  switch (codec) {
    case MovieVideoCodec::ProRes422HQ:
    case MovieVideoCodec::ProRes4444: return "prores_ks";
    case MovieVideoCodec::H264High: return "libx264";
    case MovieVideoCodec::HEVC: return "libx265";
  }
  return "";
}

}  // namespace

// Owns the FFmpeg objects, so dropping the writer releases them at whatever stage it is. The
// encoder fields aren't guarded by the mutex: after setup, the video ones belong to appendVideo
// and finish, the sound ones to the sound appends, markFinished and finish, so calls on one track
// must not overlap.
struct MovieWriter::Impl {
  AVFormatContext* format = nullptr;
  MovieContainer container = MovieContainer::QuickTime;
  bool headerWritten = false;
  bool finished = false;
  bool cancelled = false;
  Status error;

  // Video.
  MovieVideoSettings video;
  AVCodecContext* videoCodec = nullptr;
  int videoStream = -1;
  SwsContext* scaler = nullptr;
  AVFrame* frame = nullptr;
  std::int64_t sessionStart = 0;  // video ticks
  // Encoded packets wait here until the next picture's time gives them a
  // duration; they leave in decode order.
  std::deque<AVPacket*> held;
  // Keyed by time because an encoder that reorders returns packets in another order than the
  // pictures went in.
  std::map<std::int64_t, std::int64_t> durations;  // by presentation time
  std::int64_t lastPts = 0;
  bool haveLast = false;

  // Sound: encoded, or passed through.
  AVCodecContext* audioCodec = nullptr;
  int audioStream = -1;
  AVRational passthroughTimeBase{0, 1};
  AVAudioFifo* fifo = nullptr;
  AVFrame* audioFrame = nullptr;
  std::vector<std::vector<float>> planes;
  // Counted in samples, since the sound encoder's time base is one over the sample rate.
  std::int64_t nextAudioPts = 0;
  bool audioPlaced = false;
  bool audioFlushed = false;

  // How far each track has come, seconds of the movie.
  double progress[2] = {0, 0};
  bool trackFinished[2] = {false, false};

  ~Impl() {
    for (AVPacket* packet : held) av_packet_free(&packet);
    av_frame_free(&frame);
    av_frame_free(&audioFrame);
    if (fifo) av_audio_fifo_free(fifo);
    sws_freeContext(scaler);
    avcodec_free_context(&videoCodec);
    avcodec_free_context(&audioCodec);
    if (format) {
      // avformat_free_context doesn't close the file, so that happens first. A writer dropped
      // without finish leaves a file with no trailer.
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }
};

MovieWriter::MovieWriter() : impl_(std::make_unique<Impl>()) {}
MovieWriter::~MovieWriter() = default;

std::unique_ptr<MovieWriter> MovieWriter::create(const std::filesystem::path& path, MovieContainer container,
                                                 Status& status) {
  std::unique_ptr<MovieWriter> writer(new MovieWriter());
  Impl& m = *writer->impl_;
  m.container = container;
  const char* muxer = container == MovieContainer::MPEG4 ? "mp4" : "mov";
  routeLibraryLog();
  int rc = avformat_alloc_output_context2(&m.format, nullptr, muxer, nullptr);
  if (rc < 0 || !m.format) {
    status = failure("couldn't make the movie", rc);
    return nullptr;
  }
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  // The explicit protocol keeps a name with a colon from choosing another one.
  const std::string url = "file:" + path.string();
  // Opening for writing creates the file or empties an existing one, so old content at this path
  // is gone before any track is added.
  rc = avio_open2(&m.format->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &options);
  av_dict_free(&options);
  if (rc < 0) {
    status = failure("couldn't open the movie file", rc);
    return nullptr;
  }
  status = Status::success();
  return writer;
}

// Sets up the encoder, the stream, the scaler and the one frame that appendVideo reuses. The
// stream's parameters are copied only after the encoder is open, because opening produces the
// header data that the container has to store.
Status MovieWriter::addVideo(const MovieVideoSettings& settings) {
  Impl& m = *impl_;
  if (m.headerWritten || m.videoStream >= 0) return Status::failure("the video track is already set up");
  if (settings.timescale <= 0) return Status::failure("invalid time scale");
  const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName(settings.codec));
  if (!encoder) return Status::failure(std::string("no ") + encoderName(settings.codec) + " encoder");
  m.video = settings;
  m.videoCodec = avcodec_alloc_context3(encoder);
  if (!m.videoCodec) return Status::failure("out of memory");
  AVCodecContext* c = m.videoCodec;
  c->width = settings.width;
  c->height = settings.height;
  c->pix_fmt = encodedFormat(settings.codec);
  // One encoder tick is one tick of the caller's timescale, so appendVideo only has to subtract
  // the session start.
  c->time_base = {1, settings.timescale};
  if (settings.frameRate > 0) c->framerate = av_d2q(settings.frameRate, 1 << 20);
  c->sample_aspect_ratio = {1, 1};
  c->color_primaries = AVColorPrimaries(settings.color.primaries);
  c->color_trc = AVColorTransferCharacteristic(settings.color.transfer);
  c->colorspace = AVColorSpace(settings.color.matrix);
  c->color_range = AVCOL_RANGE_MPEG;
  c->thread_count = 0;
  // mp4 and mov keep the codec's setup data in the file's header, so the encoder has to supply it
  // once up front instead of repeating it in the key frames.
  if (m.format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const bool large = std::int64_t{settings.width} * settings.height > kLargePicturePixels;
  switch (settings.codec) {
    case MovieVideoCodec::ProRes422HQ:
    case MovieVideoCodec::ProRes4444:
      av_opt_set_int(c->priv_data, "profile", settings.codec == MovieVideoCodec::ProRes422HQ ? 3 : 4, 0);
      av_opt_set(c->priv_data, "vendor", "apl0", 0);
      // Slices only: frame threads would hold pictures back from the file.
      c->thread_type = FF_THREAD_SLICE;
      break;
    case MovieVideoCodec::H264High:
    case MovieVideoCodec::HEVC:
      c->bit_rate = settings.averageBitRate;
      if (settings.maxKeyFrameIntervalSeconds > 0 && settings.frameRate > 0) {
        // Rounded down to stay within the interval: 2 seconds at 29.97 fps is 59.94, giving 59
        // frames. An interval shorter than one frame becomes 1, which makes each picture a key
        // frame.
        c->gop_size = std::max(1, int(std::floor(settings.maxKeyFrameIntervalSeconds * settings.frameRate)));
      }
      if (settings.codec == MovieVideoCodec::H264High) {
        av_opt_set(c->priv_data, "profile", "high", 0);
        // At the rate asked for, a look's grain is kept as well as by the
        // default's deeper search (0.15-0.3 dB less, about 45 dB from the
        // picture), which took twice the processor time.
        av_opt_set(c->priv_data, "preset", "faster", 0);
        // Every thread and every frame looked ahead holds pictures of its
        // own, a gigabyte and more at 4K with a thread a core; the renderer
        // is far slower than even a few threads.
        av_opt_set(c->priv_data, "x264-params",
                   large ? "log=-1:threads=2:rc-lookahead=5" : "log=-1:threads=4", 0);
      } else {
        av_opt_set(c->priv_data, "x265-params",
                   large ? "log-level=error:frame-threads=1:pools=4:rc-lookahead=5:lookahead-slices=0"
                         : "log-level=error:frame-threads=2:pools=4",
                   0);
        // The sample entry players on every platform accept, in either container.
        c->codec_tag = MKTAG('h', 'v', 'c', '1');
      }
      break;
  }
  int rc = 0;
  bool opened = false;
  if (settings.lowPriorityEncoder) {
    // The encoder starts its threads as it opens, and they inherit the
    // opening thread's priority; a thread of its own leaves the caller's be.
    try {
      // Joined at once, so rc and opened are set before they are read and the captured references
      // stay valid.
      std::thread([&] {
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kLowestPriority);
        rc = avcodec_open2(c, encoder, nullptr);
        opened = true;
      }).join();
    } catch (const std::system_error&) {
      // No thread to spare: the encoder keeps the caller's priority.
    }
  }
  // opened says that the attempt was made, not that it succeeded. A refusal on the low-priority
  // thread goes straight to the rc check and isn't tried twice.
  if (!opened) rc = avcodec_open2(c, encoder, nullptr);
  if (rc < 0) return failure("the encoder refused the picture", rc);
  AVStream* stream = avformat_new_stream(m.format, nullptr);
  if (!stream) return Status::failure("couldn't add the video track");
  stream->time_base = c->time_base;
  if (settings.frameRate > 0) stream->avg_frame_rate = c->framerate;
  if ((rc = avcodec_parameters_from_context(stream->codecpar, c)) < 0) return failure("couldn't add the video track", rc);
  m.videoStream = stream->index;

  const AVPixelFormat from = inputFormat(settings.pixels);
  m.scaler = sws_getContext(settings.width, settings.height, from, settings.width, settings.height, c->pix_fmt,
                            SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
  m.frame = av_frame_alloc();
  if (!m.scaler || !m.frame) return Status::failure("out of memory");
  // Full-range RGB in, video-range Rec. 709 Y'CbCr out.
  const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
  sws_setColorspaceDetails(m.scaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
  m.frame->format = c->pix_fmt;
  m.frame->width = settings.width;
  m.frame->height = settings.height;
  m.frame->color_primaries = c->color_primaries;
  m.frame->color_trc = c->color_trc;
  m.frame->colorspace = c->colorspace;
  m.frame->color_range = AVCOL_RANGE_MPEG;
  if ((rc = av_frame_get_buffer(m.frame, 0)) < 0) return failure("out of memory", rc);
  return Status::success();
}

Status MovieWriter::addAudio(const MovieAudioSettings& settings) {
  Impl& m = *impl_;
  if (m.headerWritten || m.audioStream >= 0) return Status::failure("the sound track is already set up");
  const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!aac) return Status::failure("no AAC encoder");
  m.audioCodec = avcodec_alloc_context3(aac);
  if (!m.audioCodec) return Status::failure("out of memory");
  AVCodecContext* c = m.audioCodec;
  c->sample_fmt = AV_SAMPLE_FMT_FLTP;
  c->sample_rate = settings.sampleRate;
  c->bit_rate = settings.bitRate;
  c->time_base = {1, settings.sampleRate};
  av_channel_layout_default(&c->ch_layout, settings.channels);
  if (m.format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int rc = avcodec_open2(c, aac, nullptr);
  if (rc < 0) return failure("the AAC encoder refused the sound", rc);
  AVStream* stream = avformat_new_stream(m.format, nullptr);
  if (!stream || avcodec_parameters_from_context(stream->codecpar, c) < 0) {
    return Status::failure("couldn't add the sound track");
  }
  stream->time_base = c->time_base;
  m.audioStream = stream->index;
  // frame_size is known only once the encoder is open. Room for four frames, 4096 samples at 1024
  // each, is just a start: av_audio_fifo_write enlarges the FIFO when a block needs more.
  m.fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, settings.channels, std::max(c->frame_size, 1024) * 4);
  m.audioFrame = av_frame_alloc();
  if (!m.fifo || !m.audioFrame) return Status::failure("out of memory");
  m.planes.resize(std::size_t(settings.channels));
  return Status::success();
}

// The query can also answer with a negative code, meaning that it doesn't know, so only an exact 1
// counts as yes.
bool MovieWriter::canPassThrough(const AVCodecParameters& parameters) const {
  return avformat_query_codec(impl_->format->oformat, parameters.codec_id, FF_COMPLIANCE_NORMAL) == 1;
}

// Copies the parameters and opens no encoder. audioCodec staying null is what later separates the
// two kinds of sound: appendAudioSamples needs it set, appendAudioPacket refuses when it is, and
// the flushes in markFinished and finish are skipped without it.
Status MovieWriter::addAudioPassthrough(const AVCodecParameters& parameters, int timeBaseNumerator,
                                        int timeBaseDenominator) {
  Impl& m = *impl_;
  if (m.headerWritten || m.audioStream >= 0) return Status::failure("the sound track is already set up");
  if (!canPassThrough(parameters) || timeBaseNumerator <= 0 || timeBaseDenominator <= 0) {
    return Status::failure("the container can't carry this sound");
  }
  AVStream* stream = avformat_new_stream(m.format, nullptr);
  if (!stream || avcodec_parameters_copy(stream->codecpar, &parameters) < 0) {
    return Status::failure("couldn't add the sound track");
  }
  // The source's own tag may name its old container's flavour; the muxer picks.
  stream->codecpar->codec_tag = 0;
  m.passthroughTimeBase = {timeBaseNumerator, timeBaseDenominator};
  stream->time_base = m.passthroughTimeBase;
  m.audioStream = stream->index;
  return Status::success();
}

bool MovieWriter::hasAudio() const { return impl_->audioStream >= 0; }

// Writes the header, after which no track can be added. The session start, in video ticks, becomes
// time zero of the movie: with a start of 600, a picture at 620 is stored at 20.
Status MovieWriter::start(std::int64_t sessionStartTicks) {
  Impl& m = *impl_;
  if (m.headerWritten) return Status::failure("the movie was already started");
  if (m.videoStream < 0) return Status::failure("the movie has no video track");
  m.sessionStart = sessionStartTicks;
  AVDictionary* options = nullptr;
  // Asks the muxer to use the caller's ticks for the track, so that picture times needn't be
  // rounded on their way into the file.
  av_dict_set_int(&options, "video_track_timescale", m.video.timescale, 0);
  const int rc = avformat_write_header(m.format, &options);
  av_dict_free(&options);
  if (rc < 0) return fail(failure("couldn't start the movie", rc));
  // The muxer may have chosen its own time bases.
  m.headerWritten = true;
  std::lock_guard lock(mutex_);
  // Without a sound track, video would otherwise be held back waiting for progress that never
  // comes.
  m.trackFinished[int(Track::Audio)] = m.audioStream < 0;
  return Status::success();
}

// Keeps only the first failure for error(), but hands the given status back to the caller. Once
// failed_ is set, appends return the stored error, and the notice wakes a thread in
// waitUntilReady. The mutex is taken here, so callers must not hold it.
Status MovieWriter::fail(Status status) {
  std::lock_guard lock(mutex_);
  if (!impl_->error.failed) impl_->error = status;
  failed_ = true;
  progressed_.notify_all();
  return status;
}

Status MovieWriter::error() const {
  std::lock_guard lock(mutex_);
  return impl_->error;
}

void MovieWriter::advanced(Track track, double seconds) {
  std::lock_guard lock(mutex_);
  double& progress = impl_->progress[int(track)];
  // The maximum keeps progress from going backwards when a packet ends earlier than the one before
  // it.
  progress = std::max(progress, seconds);
  progressed_.notify_all();
}

// Flushes encoded sound before setting the flag, so the FIFO's remainder and the encoder's last
// packets reach the file. The flush comes before the lock because writePacket and fail take the
// same mutex. Once the flag is set, the other track may run ahead without limit.
void MovieWriter::markFinished(Track track) {
  if (track == Track::Audio && impl_->audioCodec && !failed_ && impl_->headerWritten) {
    const Status flushed = encodeAudio(true);
    if (flushed.failed) fail(flushed);
  }
  std::lock_guard lock(mutex_);
  impl_->trackFinished[int(track)] = true;
  progressed_.notify_all();
}

// A track may lead the other by at most kInterleaveSeconds, which limits how much of one the muxer
// must queue while it waits for the other. The difference is signed, so a track that lags has a
// negative lead. False can mean either too early or over for good; waitUntilReady tells the two
// apart.
bool MovieWriter::isReadyForMoreMediaData(Track track) const {
  std::lock_guard lock(mutex_);
  const Impl& m = *impl_;
  if (failed_ || !m.headerWritten || m.finished || m.cancelled || m.trackFinished[int(track)]) return false;
  const int other = track == Track::Video ? int(Track::Audio) : int(Track::Video);
  if (m.trackFinished[other]) return true;
  return m.progress[int(track)] - m.progress[other] <= kInterleaveSeconds;
}

// Returns false when waiting has no point: after a failure or cancellation, or when the track or
// the movie is done. The readiness test takes and releases the mutex before it is locked here, so
// a notice falling in between is missed; the timeout makes up for that too.
bool MovieWriter::waitUntilReady(Track track, const std::atomic<bool>& cancel) const {
  for (;;) {
    if (isReadyForMoreMediaData(track)) return true;
    std::unique_lock lock(mutex_);
    const Impl& m = *impl_;
    if (failed_ || cancel || !m.headerWritten || m.finished || m.cancelled || m.trackFinished[int(track)]) {
      return false;
    }
    // Cancellation arrives without a notice: look again now and then.
    progressed_.wait_for(lock, std::chrono::milliseconds(20));
  }
}

// Uses up the packet's data whether or not it succeeds: av_interleaved_write_frame takes over the
// reference, and the cancelled branch releases it likewise. An AVPacket that was allocated is
// still the caller's to free. Testing cancelled under the mutex keeps the muxer from writing after
// cancel has closed the file.
Status MovieWriter::writePacket(AVPacket* packet, int stream) {
  packet->stream_index = stream;
  packet->pos = -1;
  std::lock_guard lock(mutex_);
  if (impl_->cancelled) {
    av_packet_unref(packet);
    return Status::failure("the movie is no longer written");
  }
  const int rc = av_interleaved_write_frame(impl_->format, packet);
  return rc < 0 ? failure("couldn't write to the movie", rc) : Status::success();
}

// Moves the packets that are ready into held without writing them. EAGAIN is the normal way out,
// as the encoder wants another picture; end of stream is accepted only when finish has flushed it.
Status MovieWriter::drainVideo(bool flushing) {
  Impl& m = *impl_;
  for (;;) {
    AVPacket* packet = av_packet_alloc();
    if (!packet) return Status::failure("out of memory");
    const int rc = avcodec_receive_packet(m.videoCodec, packet);
    if (rc < 0) {
      av_packet_free(&packet);
      if (rc == AVERROR(EAGAIN) || (flushing && rc == AVERROR_EOF)) return Status::success();
      return failure("couldn't encode a frame", rc);
    }
    m.held.push_back(packet);
  }
}

// Writes from the front until a packet's duration isn't known. With pictures at 0, 20 and 40
// ticks, the first two get 20 each once the third is appended, while the third waits. Stopping
// there, rather than skipping ahead, keeps decode order. When finishing, the last picture gets
// endDuration and any other without an entry gets 1.
Status MovieWriter::writeHeldVideo(bool finishing, std::int64_t endDuration) {
  Impl& m = *impl_;
  const AVRational to = m.format->streams[m.videoStream]->time_base;
  while (!m.held.empty()) {
    AVPacket* packet = m.held.front();
    const auto known = m.durations.find(packet->pts);
    std::int64_t duration;
    if (known != m.durations.end()) {
      duration = known->second;
    } else if (finishing) {
      duration = packet->pts == m.lastPts ? endDuration : 1;
    } else {
      break;
    }
    if (known != m.durations.end()) m.durations.erase(known);
    m.held.pop_front();
    packet->duration = std::max<std::int64_t>(duration, 1);
    // Converts pts, dts and duration together, so the duration has to be set before this.
    av_packet_rescale_ts(packet, m.videoCodec->time_base, to);
    Status written = writePacket(packet, m.videoStream);
    av_packet_free(&packet);
    if (written.failed) return written;
  }
  return Status::success();
}

Status MovieWriter::appendVideo(const std::uint8_t* pixels, std::uint64_t bytesPerRow, std::int64_t ticks) {
  Impl& m = *impl_;
  if (failed_) return error();
  if (!m.headerWritten || m.finished || m.cancelled) return Status::failure("the movie is no longer written");
  // A negative failAfter_ turns this off. At 3, three pictures are accepted and the fourth append
  // fails with a disk-full message.
  if (failAfter_ >= 0 && appendedFrames_ >= failAfter_) {
    return fail(Status::failure("couldn't write a frame: No space left on device"));
  }
  const std::int64_t pts = ticks - m.sessionStart;
  if (pts < 0) return Status::success();  // before the session: not part of the movie
  // Equal times are refused too, since the difference becomes a duration and the time is the key
  // in durations.
  if (m.haveLast && pts <= m.lastPts) return fail(Status::failure("frame times must increase"));
  // The encoder may still hold a reference to the previous picture's buffer. In that case the
  // frame gets a new one here, so scaling doesn't overwrite a picture that is still being encoded.
  int rc = av_frame_make_writable(m.frame);
  if (rc < 0) return fail(failure("out of memory", rc));
  const std::uint8_t* planes[1] = {pixels};
  const int strides[1] = {int(bytesPerRow)};
  sws_scale(m.scaler, planes, strides, 0, m.video.height, m.frame->data, m.frame->linesize);
  m.frame->pts = pts;
  // Recorded before the encoder is drained, so the previous picture's packet can leave within this
  // same call.
  if (m.haveLast) m.durations[m.lastPts] = pts - m.lastPts;
  m.lastPts = pts;
  m.haveLast = true;
  if ((rc = avcodec_send_frame(m.videoCodec, m.frame)) < 0) return fail(failure("couldn't encode a frame", rc));
  Status status = drainVideo(false);
  if (status.ok()) status = writeHeldVideo(false, 0);
  if (status.failed) return fail(status);
  ++appendedFrames_;
  advanced(Track::Video, double(pts) / m.video.timescale);
  return Status::success();
}

// Sends full encoder frames and leaves the rest in the FIFO: 2500 samples at 1024 a frame make two
// frames and keep 452. Flushing sends that rest as a short last frame, followed by a null frame
// that ends the stream. audioFlushed lets the null frame through once, so a second flush after
// markFinished adds nothing.
Status MovieWriter::encodeAudio(bool flushing) {
  Impl& m = *impl_;
  AVCodecContext* c = m.audioCodec;
  const int frameSize = c->frame_size > 0 ? c->frame_size : 1024;
  auto receive = [&]() -> Status {
    for (;;) {
      AVPacket* packet = av_packet_alloc();
      if (!packet) return Status::failure("out of memory");
      const int rc = avcodec_receive_packet(c, packet);
      if (rc < 0) {
        av_packet_free(&packet);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return Status::success();
        return failure("couldn't encode the sound", rc);
      }
      av_packet_rescale_ts(packet, c->time_base, m.format->streams[m.audioStream]->time_base);
      Status written = writePacket(packet, m.audioStream);
      av_packet_free(&packet);
      if (written.failed) return written;
    }
  };
  while (av_audio_fifo_size(m.fifo) >= frameSize || (flushing && av_audio_fifo_size(m.fifo) > 0)) {
    const int count = std::min(frameSize, av_audio_fifo_size(m.fifo));
    // The buffer is released and allocated anew for each frame, since the encoder may still refer
    // to the last one.
    av_frame_unref(m.audioFrame);
    m.audioFrame->format = AV_SAMPLE_FMT_FLTP;
    m.audioFrame->sample_rate = c->sample_rate;
    m.audioFrame->nb_samples = count;
    av_channel_layout_copy(&m.audioFrame->ch_layout, &c->ch_layout);
    int rc = av_frame_get_buffer(m.audioFrame, 0);
    if (rc < 0) return failure("out of memory", rc);
    av_audio_fifo_read(m.fifo, reinterpret_cast<void**>(m.audioFrame->data), count);
    m.audioFrame->pts = m.nextAudioPts;
    m.nextAudioPts += count;
    if ((rc = avcodec_send_frame(c, m.audioFrame)) < 0) return failure("couldn't encode the sound", rc);
    if (Status status = receive(); status.failed) return status;
  }
  if (flushing && !m.audioFlushed) {
    m.audioFlushed = true;
    avcodec_send_frame(c, nullptr);
    return receive();
  }
  return Status::success();
}

// Only the first block that is kept is placed by its time; later ones follow it sample by sample,
// whatever seconds says.
Status MovieWriter::appendAudioSamples(const float* interleaved, std::size_t frames, double seconds) {
  Impl& m = *impl_;
  if (failed_) return error();
  if (!m.audioCodec || !m.headerWritten || m.cancelled || m.audioFlushed) {
    return Status::failure("the movie takes no sound samples");
  }
  const int channels = m.audioCodec->ch_layout.nb_channels;
  const int rate = m.audioCodec->sample_rate;
  std::size_t skip = 0;
  // With the movie starting at 1 second and sound at 48 kHz, a first block at 0.9 skips 4800
  // samples and begins at 0, while one at 1.5 begins at sample 24000. A block wholly before the
  // start leaves audioPlaced false, so the next one is measured afresh.
  if (!m.audioPlaced) {
    double at = seconds - double(m.sessionStart) / m.video.timescale;
    if (!std::isfinite(at)) at = 0;
    if (at < 0) {
      // Sound from before the movie's first frame is not heard.
      skip = std::size_t(std::llround(-at * rate));
      if (skip >= frames) return Status::success();
      at = 0;
    }
    m.nextAudioPts = std::llround(at * rate);
    m.audioPlaced = true;
  }
  const std::size_t count = frames - skip;
  void* data[AV_NUM_DATA_POINTERS] = {};
  for (int k = 0; k < channels; ++k) {
    std::vector<float>& plane = m.planes[std::size_t(k)];
    plane.resize(count);
    for (std::size_t i = 0; i < count; ++i) plane[i] = interleaved[(skip + i) * std::size_t(channels) + std::size_t(k)];
    data[k] = plane.data();
  }
  if (av_audio_fifo_write(m.fifo, data, int(count)) < int(count)) return fail(Status::failure("out of memory"));
  Status status = encodeAudio(false);
  if (status.failed) return fail(status);
  // Samples still in the FIFO count as delivered; otherwise progress would trail what the caller
  // has handed over.
  advanced(Track::Audio, double(m.nextAudioPts + av_audio_fifo_size(m.fifo)) / rate);
  return Status::success();
}

Status MovieWriter::appendAudioPacket(AVPacket& packet) {
  Impl& m = *impl_;
  if (failed_) return error();
  if (m.audioCodec || m.audioStream < 0 || !m.headerWritten || m.cancelled) {
    av_packet_unref(&packet);
    return Status::failure("the movie takes no sound packets");
  }
  const AVRational from = m.passthroughTimeBase;
  const std::int64_t start =
      av_rescale_q(m.sessionStart, AVRational{1, m.video.timescale}, from);
  if (packet.pts == AV_NOPTS_VALUE) packet.pts = packet.dts;
  if (packet.pts == AV_NOPTS_VALUE) {
    av_packet_unref(&packet);
    return Status::success();  // a packet without a time cannot be placed
  }
  // A packet ending at the start stays: it primes the decoder for the first
  // one heard (AAC's encoder delay).
  if (packet.pts + std::max<std::int64_t>(packet.duration, 0) < start) {
    av_packet_unref(&packet);
    return Status::success();
  }
  packet.pts -= start;
  if (packet.dts != AV_NOPTS_VALUE) packet.dts -= start;
  // Worked out while the times are still in the source's time base, and before writePacket gives
  // the packet's contents away.
  const double end = double(packet.pts + std::max<std::int64_t>(packet.duration, 0)) * av_q2d(from);
  av_packet_rescale_ts(&packet, from, m.format->streams[m.audioStream]->time_base);
  Status written = writePacket(&packet, m.audioStream);
  if (written.failed) return fail(written);
  advanced(Track::Audio, end);
  return Status::success();
}

// Drains the encoders, writes the held pictures, then the trailer, and closes the file. The
// encoders are used without the lock, so appends must have returned before this is called. The
// trailer is attempted even after an error, since it carries the index that players need.
Status MovieWriter::finish(std::int64_t endTicks) {
  Impl& m = *impl_;
  if (m.finished) return Status::failure("the movie was already finished");
  if (!m.headerWritten || m.cancelled) return Status::failure("the movie is no longer written");
  m.finished = true;
  const bool failedBefore = failed_;
  Status status;
  // After a failed append the encoder may hold a frame that never made it to
  // the file; only what was written is finished.
  if (!failedBefore) {
    if (m.audioCodec && !m.audioFlushed) status = encodeAudio(true);
    if (status.ok()) {
      avcodec_send_frame(m.videoCodec, nullptr);
      status = drainVideo(true);
    }
  }
  // The last picture has no successor to set its length. With a session start of 0, a last picture
  // at 2980 and an end of 3000 it lasts 20 ticks; with no end given it lasts one nominal frame, 24
  // ticks at timescale 600 and 25 fps.
  std::int64_t endDuration = 1;
  if (endTicks > 0) {
    endDuration = endTicks - m.sessionStart - m.lastPts;
  } else if (m.video.frameRate > 0) {
    endDuration = std::llround(m.video.timescale / m.video.frameRate);
  }
  if (status.ok()) status = writeHeldVideo(true, std::max<std::int64_t>(endDuration, 1));
  {
    std::lock_guard lock(mutex_);
    const int rc = av_write_trailer(m.format);
    if (status.ok() && rc < 0) status = failure("couldn't finish the movie", rc);
    if (m.format->pb) {
      // Output is buffered, so a write error may show only here or on closing. The first error
      // found is the one reported.
      avio_flush(m.format->pb);
      if (m.format->pb->error < 0 && status.ok()) status = failure("couldn't finish the movie", m.format->pb->error);
      const int closed = avio_closep(&m.format->pb);
      if (closed < 0 && status.ok()) status = failure("couldn't finish the movie", closed);
    }
    progressed_.notify_all();
  }
  if (status.failed && !failedBefore) fail(status);
  return status;
}

// Closes the file without a trailer and leaves it on disk. The flag and the close share one lock,
// so writePacket finds either an open file or the flag set. Once finish has marked the movie
// finished, this does nothing.
void MovieWriter::cancel() {
  std::lock_guard lock(mutex_);
  Impl& m = *impl_;
  if (m.cancelled || m.finished) return;
  m.cancelled = true;
  if (m.format && m.format->pb) avio_closep(&m.format->pb);
  progressed_.notify_all();
}

}  // namespace orvelune::media
