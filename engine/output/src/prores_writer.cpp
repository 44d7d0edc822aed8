#include "prores_writer.h"

#include <algorithm>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace orvelune::output {

namespace {

std::string averror(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

Status failure(const char* what, int code) {
  return Status::failure(std::string(what) + ": " + averror(code));
}

}  // namespace

struct ProResWriter::Impl {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  // Held back until the next frame's time gives it a duration.
  AVPacket* pending = nullptr;
  bool hasPending = false;
  bool headerWritten = false;

  ~Impl() {
    av_packet_free(&pending);
    av_packet_free(&packet);
    av_frame_free(&frame);
    sws_freeContext(scaler);
    avcodec_free_context(&codec);
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }
};

ProResWriter::ProResWriter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ProResWriter::~ProResWriter() = default;

std::unique_ptr<ProResWriter> ProResWriter::create(const std::filesystem::path& path, std::uint32_t width,
                                                   std::uint32_t height, Status& status, Refusal& refusal) {
  refusal = Refusal::other;
  // 4:2:2 needs an even width; the movie's sides stay within 4096.
  if (width < 2 || height < 2 || width % 2 || height % 2 || std::max(width, height) > 4096) {
    refusal = Refusal::pictureSize;
    status = Status::failure("unsupported picture size");
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  int rc = avformat_alloc_output_context2(&impl->format, nullptr, "mov", path.c_str());
  if (rc < 0 || !impl->format) {
    status = failure("couldn't make the movie", rc);
    return nullptr;
  }
  const AVCodec* encoder = avcodec_find_encoder_by_name("prores_ks");
  if (!encoder) {
    status = Status::failure("no ProRes encoder");
    return nullptr;
  }
  impl->codec = avcodec_alloc_context3(encoder);
  AVCodecContext* c = impl->codec;
  c->width = int(width);
  c->height = int(height);
  c->pix_fmt = AV_PIX_FMT_YUV422P10LE;
  c->time_base = {1, int(kRecordTimescale)};
  c->sample_aspect_ratio = {1, 1};
  c->color_primaries = AVCOL_PRI_BT709;
  c->color_trc = AVCOL_TRC_BT709;
  c->colorspace = AVCOL_SPC_BT709;
  c->color_range = AVCOL_RANGE_MPEG;
  if (impl->format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  av_opt_set_int(c->priv_data, "profile", 3, 0);  // 422 HQ
  av_opt_set(c->priv_data, "vendor", "apl0", 0);
  if ((rc = avcodec_open2(c, encoder, nullptr)) < 0) {
    refusal = Refusal::pictureSize;
    status = failure("the encoder refused the picture", rc);
    return nullptr;
  }
  impl->stream = avformat_new_stream(impl->format, nullptr);
  if (!impl->stream) {
    status = Status::failure("couldn't add the video track");
    return nullptr;
  }
  impl->stream->time_base = c->time_base;
  avcodec_parameters_from_context(impl->stream->codecpar, c);

  if ((rc = avio_open(&impl->format->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) {
    status = failure("couldn't open the movie file", rc);
    return nullptr;
  }
  AVDictionary* options = nullptr;
  av_dict_set(&options, "video_track_timescale", "90000", 0);
  rc = avformat_write_header(impl->format, &options);
  av_dict_free(&options);
  if (rc < 0) {
    status = failure("couldn't start the movie", rc);
    return nullptr;
  }
  impl->headerWritten = true;

  impl->scaler = sws_getContext(int(width), int(height), AV_PIX_FMT_BGRA, int(width), int(height),
                                AV_PIX_FMT_YUV422P10LE, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT,
                                nullptr, nullptr, nullptr);
  impl->frame = av_frame_alloc();
  impl->packet = av_packet_alloc();
  impl->pending = av_packet_alloc();
  if (!impl->scaler || !impl->frame || !impl->packet || !impl->pending) {
    status = Status::failure("out of memory");
    return nullptr;
  }
  // Full-range BGRA in, video-range Rec. 709 Y'CbCr out.
  const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
  sws_setColorspaceDetails(impl->scaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
  impl->frame->format = AV_PIX_FMT_YUV422P10LE;
  impl->frame->width = int(width);
  impl->frame->height = int(height);
  impl->frame->color_primaries = AVCOL_PRI_BT709;
  impl->frame->color_trc = AVCOL_TRC_BT709;
  impl->frame->colorspace = AVCOL_SPC_BT709;
  impl->frame->color_range = AVCOL_RANGE_MPEG;
  if ((rc = av_frame_get_buffer(impl->frame, 0)) < 0) {
    status = failure("out of memory", rc);
    return nullptr;
  }
  std::unique_ptr<ProResWriter> writer(new ProResWriter(std::move(impl)));
  writer->width_ = width;
  writer->height_ = height;
  refusal = Refusal::none;
  status = Status::success();
  return writer;
}

Status ProResWriter::writePending(std::int64_t nextTicks) {
  Impl& m = *impl_;
  if (!m.hasPending) return Status::success();
  m.hasPending = false;
  m.pending->duration = std::max<std::int64_t>(nextTicks - m.pending->pts, 1);
  av_packet_rescale_ts(m.pending, m.codec->time_base, m.stream->time_base);
  m.pending->stream_index = m.stream->index;
  const int rc = av_interleaved_write_frame(m.format, m.pending);
  av_packet_unref(m.pending);
  return rc < 0 ? failure("couldn't write a frame", rc) : Status::success();
}

Status ProResWriter::drain(bool flushing) {
  Impl& m = *impl_;
  for (;;) {
    const int rc = avcodec_receive_packet(m.codec, m.packet);
    if (rc == AVERROR(EAGAIN) || (flushing && rc == AVERROR_EOF)) return Status::success();
    if (rc < 0) return failure("couldn't encode a frame", rc);
    Status written = writePending(m.packet->pts);
    av_packet_move_ref(m.pending, m.packet);
    m.hasPending = true;
    if (written.failed) return written;
  }
}

Status ProResWriter::append(const std::uint8_t* bgra, std::uint64_t bytesPerRow, std::int64_t ticks) {
  if (failed_ || finished_) return Status::failure("the movie is no longer written");
  Impl& m = *impl_;
  if (failAfter_ >= 0 && appended_ >= failAfter_) {
    failed_ = true;
    return Status::failure("couldn't write a frame: No space left on device");
  }
  int rc = av_frame_make_writable(m.frame);
  if (rc < 0) {
    failed_ = true;
    return failure("out of memory", rc);
  }
  const std::uint8_t* planes[1] = {bgra};
  const int strides[1] = {int(bytesPerRow)};
  sws_scale(m.scaler, planes, strides, 0, int(height_), m.frame->data, m.frame->linesize);
  m.frame->pts = ticks;
  if ((rc = avcodec_send_frame(m.codec, m.frame)) < 0) {
    failed_ = true;
    return failure("couldn't encode a frame", rc);
  }
  Status drained = drain(false);
  if (drained.failed) {
    failed_ = true;
    return drained;
  }
  ++appended_;
  return Status::success();
}

Status ProResWriter::finish(std::int64_t endTicks) {
  if (finished_) return Status::failure("the movie was already finished");
  finished_ = true;
  Impl& m = *impl_;
  Status status;
  // After a failed append the encoder may hold a frame that never made it to
  // the file; only what was written is finished.
  if (!failed_) {
    avcodec_send_frame(m.codec, nullptr);
    status = drain(true);
  }
  if (status.ok()) status = writePending(endTicks);
  const int rc = av_write_trailer(m.format);
  if (status.ok() && rc < 0) status = failure("couldn't finish the movie", rc);
  if (m.format->pb) {
    avio_flush(m.format->pb);
    if (m.format->pb->error < 0 && status.ok()) status = failure("couldn't finish the movie", m.format->pb->error);
    const int closed = avio_closep(&m.format->pb);
    if (closed < 0 && status.ok()) status = failure("couldn't finish the movie", closed);
  }
  return status;
}

}  // namespace orvelune::output
