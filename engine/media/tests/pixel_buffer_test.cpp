/*
 * Checks how PixelBuffer lays out its planes and which formats and sizes it refuses, then how
 * PixelBufferPool reuses buffers. A buffer goes back to its pool when its last reference is
 * dropped, from whichever thread that happens on, and the pool keeps it only while it has fewer
 * idle ones than its limit. Buffers still held stay usable after the pool is gone.
 */
#include "orvelune/media/pixel_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace orvelune::media {
namespace {

// What a 5 × 3 buffer should report. bytes0 and bytes1 are the bytes per pixel in each plane, and
// zeros fill the second plane's fields where the format has one plane.
struct LayoutCase {
  PixelFormat format;
  int planes;
  int plane1Width, plane1Height;  // for a 5 × 3 picture
  int bytes0, bytes1;
};

TEST(PixelBuffer, LayoutsOfEachFormat) {
  const LayoutCase cases[] = {
      {PixelFormat::BGRA8, 1, 0, 0, 4, 0},
      {PixelFormat::RGBA16Float, 1, 0, 0, 8, 0},
      {PixelFormat::RGBA16, 1, 0, 0, 8, 0},
      {PixelFormat::YCbCr420Video10, 2, 3, 2, 2, 4},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(std::uint32_t(c.format));
    auto buffer = PixelBuffer::create(c.format, 5, 3);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->planeCount(), c.planes);
    EXPECT_EQ(buffer->planeWidth(0), 5);
    EXPECT_EQ(buffer->planeHeight(0), 3);
    // A lower bound, since rows may be padded: 5 pixels of 8 bytes need at least 40.
    EXPECT_GE(buffer->bytesPerRow(0), std::size_t(5 * c.bytes0));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer->planeData(0)) % 64, 0u);
    // Chroma has half the size in both directions, rounded up so that odd edges are covered: 5 × 3
    // luma gives 3 × 2 chroma.
    if (c.planes == 2) {
      EXPECT_EQ(buffer->planeWidth(1), c.plane1Width);
      EXPECT_EQ(buffer->planeHeight(1), c.plane1Height);
      EXPECT_GE(buffer->bytesPerRow(1), std::size_t(c.plane1Width * c.bytes1));
      // The planes must not overlap: the last chroma row ends inside the allocation
      // only if it starts after the last luma row.
      EXPECT_GE(buffer->planeData(1), buffer->row(0, 2) + 5 * c.bytes0);
    }
    // Every byte of every row is writable (the sanitizer build checks).
    for (int p = 0; p < c.planes; ++p) {
      for (int y = 0; y < buffer->planeHeight(p); ++y) {
        // Fills the whole row length, padding included.
        std::fill_n(buffer->row(p, y), buffer->bytesPerRow(p), std::uint8_t(0xAB));
      }
    }
  }
}

TEST(PixelBuffer, RefusesUnknownFormatsAndSizes) {
  const struct {
    PixelFormat format;
    int width, height;
  } cases[] = {
      {PixelFormat(fourCC("2vuy")), 4, 4},
      {PixelFormat(fourCC("x422")), 4, 4},
      {PixelFormat(fourCC("420v")), 4, 4},
      {PixelFormat::BGRA8, 0, 4},
      {PixelFormat::BGRA8, 4, -1},
      {PixelFormat::BGRA8, kMaxPixelBufferDimension + 1, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PixelBuffer::create(c.format, c.width, c.height), nullptr) << c.width << "x" << c.height;
  }
  // The first character lands in the highest byte: B is 0x42, G 0x47, R 0x52, A 0x41.
  EXPECT_EQ(fourCC("BGRA"), 0x42475241u);
}

TEST(PixelBufferPool, RecyclesReleasedBuffersUpToItsIdleLimit) {
  auto pool = PixelBufferPool::create(PixelFormat::BGRA8, 8, 8, 2);
  ASSERT_NE(pool, nullptr);
  std::vector<PixelBufferRef> out;
  std::vector<const PixelBuffer*> addresses;
  for (int i = 0; i < 3; ++i) {
    out.push_back(pool->makeBuffer());
    // Kept only to compare identity. One of these buffers will not be kept by the pool, so the
    // pointers must not be followed later.
    addresses.push_back(out.back().get());
  }
  out[0]->setColorTags(kRec709Tags);
  out.clear();
  EXPECT_EQ(pool->idleCount(), 2u);  // the third one returned found the pool full

  PixelBufferRef again = pool->makeBuffer();
  // Either idle buffer will do; which one the pool hands out first is not fixed here.
  EXPECT_TRUE(again.get() == addresses[0] || again.get() == addresses[1]);
  EXPECT_EQ(again->colorTags(), ColorTags{});  // tags do not leak between users
  EXPECT_EQ(pool->idleCount(), 1u);
}

TEST(PixelBufferPool, BuffersOutliveThePoolAndReturnFromOtherThreads) {
  auto pool = PixelBufferPool::create(PixelFormat::YCbCr420Video10, 16, 16);
  PixelBufferRef kept = pool->makeBuffer();
  std::vector<PixelBufferRef> many;
  // With the one kept above, 17 buffers are out at once. No idle limit was given, so the default
  // must hold the count to 4 or fewer.
  for (int i = 0; i < 16; ++i) many.push_back(pool->makeBuffer());
  std::thread releaser([moved = std::move(many)]() mutable { moved.clear(); });
  releaser.join();
  EXPECT_LE(pool->idleCount(), 4u);
  pool.reset();
  // A 16 × 16 picture has 8 chroma rows, so row 7 is the last and the write reaches the end of the
  // second plane.
  kept->row(1, 7)[0] = 1;  // still usable, freed when released
  kept.reset();
}

TEST(PixelBufferPool, RefusesWhatABufferWouldRefuse) {
  EXPECT_EQ(PixelBufferPool::create(PixelFormat(fourCC("2vuy")), 8, 8), nullptr);
  EXPECT_EQ(PixelBufferPool::create(PixelFormat::BGRA8, 0, 8), nullptr);
}

}  // namespace
}  // namespace orvelune::media
