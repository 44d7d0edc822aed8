/*
 * Turns decoded pictures upright on the CPU. A display transform is matched against a fixed table
 * of quarter turns and mirrors, and the match becomes a converter holding one rotation and two
 * flips. That converter then copies each picture plane by plane into a buffer from a pool it keeps
 * between calls, so the input is never altered. A null converter means there is nothing to apply,
 * while a null picture means a buffer could not be had.
 */
#include "orvelune/media/upright_converter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvelune::media {
namespace {

struct TableRow {
  int a, b, c, d;
  Rotation rotation;
  bool flipHorizontal;
  bool flipVertical;
};

// Flips act on the picture after its rotation. The row 0, 1, 1, 0 is a clockwise turn followed by
// a horizontal flip, which in orientPlane reduces to sx = y, sy = x, a plain transpose.
constexpr TableRow kTransforms[] = {
    {0, 1, -1, 0, Rotation::Clockwise90, false, false},
    {-1, 0, 0, -1, Rotation::Rotate180, false, false},
    {0, -1, 1, 0, Rotation::CounterClockwise90, false, false},
    {-1, 0, 0, 1, Rotation::None, true, false},
    {1, 0, 0, -1, Rotation::None, false, true},
    {0, 1, 1, 0, Rotation::Clockwise90, true, false},
    {0, -1, -1, 0, Rotation::CounterClockwise90, true, false},
};

// Absorbs small rounding in stored matrices: 0.9995 counts as 1, while 0.7071 from a 45 degree
// turn is refused. `rounded` is written only on success.
bool nearInteger(double value, int* rounded) {
  if (!std::isfinite(value)) return false;
  const double r = std::round(value);
  if (std::fabs(value - r) > 0.001) return false;
  *rounded = int(r);
  return true;
}

// Copies one plane of `Element`-sized pixels; the source position of each
// output pixel undoes the flips, then the rotation. Tiles keep both the reads
// and the writes within cache lines.
template <typename Element>
void orientPlane(const std::uint8_t* src, std::size_t srcStride, int srcWidth, int srcHeight, std::uint8_t* dst,
                 std::size_t dstStride, int dstWidth, int dstHeight, Rotation rotation, bool flipH, bool flipV) {
  constexpr int kTile = 32;
  for (int ty = 0; ty < dstHeight; ty += kTile) {
    for (int tx = 0; tx < dstWidth; tx += kTile) {
      const int yEnd = std::min(ty + kTile, dstHeight);
      const int xEnd = std::min(tx + kTile, dstWidth);
      for (int y = ty; y < yEnd; ++y) {
        // Each plane has its own stride on either side, so rows are addressed in bytes before the
        // cast to pixels.
        auto* out = reinterpret_cast<Element*>(dst + std::size_t(y) * dstStride);
        const int yr = flipV ? dstHeight - 1 - y : y;
        for (int x = tx; x < xEnd; ++x) {
          const int xr = flipH ? dstWidth - 1 - x : x;
          int sx = xr, sy = yr;
          switch (rotation) {
            case Rotation::None: break;
            // For a 4 x 3 source the output is 3 x 4, and output pixel (0, 0) reads sx = 0, sy =
            // 2, the bottom left corner, as a clockwise turn needs.
            case Rotation::Clockwise90: sx = yr; sy = srcHeight - 1 - xr; break;
            case Rotation::Rotate180: sx = srcWidth - 1 - xr; sy = srcHeight - 1 - yr; break;
            case Rotation::CounterClockwise90: sx = srcWidth - 1 - yr; sy = xr; break;
          }
          std::memcpy(&out[x], src + std::size_t(sy) * srcStride + std::size_t(sx) * sizeof(Element),
                      sizeof(Element));
        }
      }
    }
  }
}

}  // namespace

std::unique_ptr<OVLUprightConverter> OVLUprightConverter::converterForTransform(const DisplayTransform& t) {
  int a, b, c, d;
  if (!nearInteger(t.a, &a) || !nearInteger(t.b, &b) || !nearInteger(t.c, &c) || !nearInteger(t.d, &d)) {
    return nullptr;
  }
  for (const TableRow& row : kTransforms) {
    if (row.a == a && row.b == b && row.c == c && row.d == d) {
      return std::make_unique<OVLUprightConverter>(row.rotation, row.flipHorizontal, row.flipVertical);
    }
  }
  return nullptr;  // upright already, or a shear or scale we do not undo
}

OVLUprightConverter::OVLUprightConverter(Rotation rotation, bool flipHorizontal, bool flipVertical)
    : rotation_(rotation), flipHorizontal_(flipHorizontal), flipVertical_(flipVertical) {}

PixelBufferRef OVLUprightConverter::copyUprightPixelBuffer(const PixelBuffer& input) {
  // Quarter turns need an output as wide as the input is tall, because orientPlane then uses
  // output columns to pick source rows. Sides that did not match would index outside the source.
  const int width = swapsDimensions() ? input.height() : input.width();
  const int height = swapsDimensions() ? input.width() : input.height();
  if (pool_ == nullptr || pool_->width() != width || pool_->height() != height ||
      pool_->format() != input.format()) {
    pool_ = PixelBufferPool::create(input.format(), width, height);
    if (pool_ == nullptr) return nullptr;
  }
  PixelBufferRef output = pool_->makeBuffer();
  if (output == nullptr) return nullptr;
  for (int p = 0; p < input.planeCount(); ++p) {
    const int size = bytesPerPixel(input.format(), p);
    // A pixel moves as one unit, so interleaved chroma pairs stay together and in order. Every
    // size other than 2 or 4 is moved as 8 bytes, so a format with another pixel size needs its
    // own branch.
    auto orient = size == 2 ? &orientPlane<std::uint16_t>
                  : size == 4 ? &orientPlane<std::uint32_t>
                              : &orientPlane<std::uint64_t>;
    orient(input.planeData(p), input.bytesPerRow(p), input.planeWidth(p), input.planeHeight(p),
           output->planeData(p), output->bytesPerRow(p), output->planeWidth(p), output->planeHeight(p), rotation_,
           flipHorizontal_, flipVertical_);
  }
  output->setColorTags(input.colorTags());
  return output;
}

}  // namespace orvelune::media
