/*
 * Turns a decoded AVFrame into a 10-bit 4:2:0 video range picture in the Rec. 709 matrix. Frames
 * already in that matrix and range are widened or copied directly when their layout allows it, and
 * the rest go through swscale. The buffer pool and the scaler are kept between calls and replaced
 * when the picture's size changes, the scaler also when its format does. Since convert changes
 * both, one converter must not run on two threads at once.
 */
#include "x420_converter.h"

#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace orvelune::media::detail {
namespace {

// The Y'CbCr matrix a frame was encoded with; untagged pictures follow the
// usual convention of HD and up in 709, smaller ones in 601.
int sourceMatrix(const AVFrame& frame) {
  switch (frame.colorspace) {
    case AVCOL_SPC_BT709: return SWS_CS_ITU709;
    case AVCOL_SPC_FCC: return SWS_CS_FCC;
    case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M: return SWS_CS_ITU601;
    default: return frame.height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
  }
}

// The YUVJ formats mean full range by themselves, even where the frame's range tag is unset.
bool fullRange(const AVFrame& frame) {
  const auto format = AVPixelFormat(frame.format);
  return frame.color_range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P ||
         format == AV_PIX_FMT_YUVJ444P;
}

// 8-bit 4:2:0 video range in 709 needs no arithmetic: each sample moves to
// the high byte and the chroma planes interleave.
void widenYuv420p(const AVFrame& frame, PixelBuffer& out) {
  const int lumaWidth = out.planeWidth(0), lumaHeight = out.planeHeight(0);
  const int chromaWidth = out.planeWidth(1), chromaHeight = out.planeHeight(1);
  for (int y = 0; y < lumaHeight; ++y) {
    const std::uint8_t* src = frame.data[0] + std::ptrdiff_t(y) * frame.linesize[0];
    auto* dst = reinterpret_cast<std::uint16_t*>(out.row(0, y));
    // The 8-bit black level 16 becomes 4096, which is the 10-bit level 64 held in the top ten bits
    // of the sample.
    for (int x = 0; x < lumaWidth; ++x) dst[x] = std::uint16_t(src[x] << 8);
  }
  for (int y = 0; y < chromaHeight; ++y) {
    const std::uint8_t* cb = frame.data[1] + std::ptrdiff_t(y) * frame.linesize[1];
    const std::uint8_t* cr = frame.data[2] + std::ptrdiff_t(y) * frame.linesize[2];
    auto* dst = reinterpret_cast<std::uint16_t*>(out.row(1, y));
    // chromaWidth counts Cb and Cr pairs, so each step writes two samples.
    for (int x = 0; x < chromaWidth; ++x) {
      dst[2 * x] = std::uint16_t(cb[x] << 8);
      dst[2 * x + 1] = std::uint16_t(cr[x] << 8);
    }
  }
}

void copyP010(const AVFrame& frame, PixelBuffer& out) {
  for (int p = 0; p < 2; ++p) {
    // Only the visible part of a row is copied, as the frame's line size and the buffer's stride
    // can differ in padding.
    const std::size_t bytes = std::size_t(out.planeWidth(p)) * bytesPerPixel(out.format(), p);
    for (int y = 0; y < out.planeHeight(p); ++y) {
      std::memcpy(out.row(p, y), frame.data[p] + std::ptrdiff_t(y) * frame.linesize[p], bytes);
    }
  }
}

}  // namespace

X420Converter::~X420Converter() { sws_freeContext(scaler_); }

PixelBufferRef X420Converter::convert(const AVFrame& frame) {
  if (pool_ == nullptr || pool_->width() != frame.width || pool_->height() != frame.height) {
    // Idle buffers beyond what the frames ahead and on their way take
    // again are memory for nothing: a 4K one is 25 MB.
    const bool large = std::int64_t{frame.width} * frame.height > kLargePicturePixels;
    pool_ = PixelBufferPool::create(PixelFormat::YCbCr420Video10, frame.width, frame.height, large ? 3 : 8);
    if (pool_ == nullptr) return nullptr;
  }
  PixelBufferRef out = pool_->makeBuffer();
  if (out == nullptr) return nullptr;
  // Set before the path is chosen, so all three paths return the same tags.
  out->setColorTags(kRec709Tags);

  const auto format = AVPixelFormat(frame.format);
  const int matrix = sourceMatrix(frame);
  const bool full = fullRange(frame);
  if (matrix == SWS_CS_ITU709 && !full && format == AV_PIX_FMT_YUV420P) {
    widenYuv420p(frame, *out);
    return out;
  }
  if (matrix == SWS_CS_ITU709 && !full && format == AV_PIX_FMT_P010LE) {
    copyP010(frame, *out);
    return out;
  }

  // swscale returns the same context while the parameters match and otherwise frees it and makes
  // another, so the result must replace scaler_ even when it is null.
  scaler_ = sws_getCachedContext(scaler_, frame.width, frame.height, format, frame.width, frame.height,
                                 AV_PIX_FMT_P010LE, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr,
                                 nullptr, nullptr);
  if (scaler_ == nullptr) return nullptr;
  // RGB sources have no Y'CbCr matrix of their own, so the default coefficients stand in for the
  // one sourceMatrix guessed from the height.
  const bool rgb = (av_pix_fmt_desc_get(format)->flags & AV_PIX_FMT_FLAG_RGB) != 0;
  // Set for each frame, because matrix and range can change while size and format, which the
  // cached context is matched on, stay the same. The output range 0 is video range, and 1 << 16 is
  // 1.0 in fixed point, leaving contrast and saturation as they are.
  sws_setColorspaceDetails(scaler_, sws_getCoefficients(rgb ? SWS_CS_DEFAULT : matrix), full ? 1 : 0,
                           sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
  std::uint8_t* dst[4] = {out->planeData(0), out->planeData(1), nullptr, nullptr};
  int dstStride[4] = {int(out->bytesPerRow(0)), int(out->bytesPerRow(1)), 0, 0};
  // swscale returns the number of rows written, so a partly scaled picture is dropped along with
  // an outright error.
  if (sws_scale(scaler_, frame.data, frame.linesize, 0, frame.height, dst, dstStride) != out->planeHeight(0)) {
    return nullptr;
  }
  return out;
}

}  // namespace orvelune::media::detail
