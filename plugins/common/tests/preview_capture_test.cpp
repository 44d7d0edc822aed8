// The preview capture: sizes, the 0.3-second interval, generations, and the
// row order of host pictures.
#include "orvelune/plugin/preview_capture.h"

#include <gtest/gtest.h>

namespace orvelune::plugin {
namespace {

// `image` points into `pixels`. Returning or moving a Picture keeps the vector's buffer and so the
// pointer; a copy's `image` would still point at the original's pixels.
struct Picture {
  std::vector<float> pixels;
  gpu::HostImage image;
};

// W × H pixels whose red is the row number counted from the top.
Picture picture(std::uint32_t w, std::uint32_t h, bool bottomUp) {
  Picture p;
  p.pixels.resize(std::size_t{w} * h * 4);
  for (std::uint32_t row = 0; row < h; ++row) {
    // In a bottom-up picture of 3 rows, the first row in memory gets 2 and the last gets 0, so red
    // names the same visible row in both orders.
    const float top = static_cast<float>(bottomUp ? h - 1 - row : row);
    for (std::uint32_t x = 0; x < w; ++x) {
      float* px = &p.pixels[(std::size_t{row} * w + x) * 4];
      px[0] = top;
      // Green holds the column, which lets a test check horizontal sampling separately from rows.
      px[1] = static_cast<float>(x);
    }
  }
  p.image = {p.pixels.data(), std::int64_t{w} * 16, w, h, bottomUp};
  return p;
}

TEST(LookPreviewCapture, PreviewSizes) {
  struct Case {
    std::uint32_t w, h, pw, ph;
  } cases[] = {{3840, 2160, 768, 432}, {1920, 1080, 768, 432}, {500, 300, 500, 300}, {10000, 2, 768, 1}, {2, 10000, 1, 768}};
  // The longer side is limited to 768 and smaller pictures keep their size. 3840 x 2160 shrinks by
  // five to 768 x 432; 10000 x 2 would be 0.15 rows high and is held at 1.
  for (const Case& c : cases) {
    EXPECT_EQ(lookPreviewSize(c.w, c.h), std::make_pair(c.pw, c.ph)) << c.w << "x" << c.h;
  }
}

TEST(LookPreviewCapture, CopiesTopRowFirstByNearestPixel) {
  for (bool bottomUp : {false, true}) {
    // 1000 x 10 shrinks to 768 wide and 7.68 high, which is expected as 8 rows.
    Picture p = picture(1000, 10, bottomUp);
    const auto frame = copyLookPreviewFrame(p.image, {12, 25.0}, nullptr);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, 768u);
    EXPECT_EQ(frame->height, 8u);
    EXPECT_EQ(frame->clock.frame, 12);
    EXPECT_EQ(frame->encoding, 0);
    for (std::uint32_t i = 0; i < frame->height; ++i) {
      // Integer division picks the source row: output rows 0 to 7 read rows 0, 1, 2, 3, 5, 6, 7
      // and 8. The same values hold for both orders because the copy is top row first.
      EXPECT_EQ(frame->pixels[std::size_t{i} * 768 * 4], static_cast<float>(i * 10 / 8)) << i;
    }
    // Column 100 reads source column 100 * 1000 / 768 = 130; the offset of 1 selects green.
    EXPECT_EQ(frame->pixels[(100 * 4) + 1], static_cast<float>(100 * 1000 / 768));
  }
  // Negative strides address row 0 at the highest address.
  Picture p = picture(4, 3, false);
  gpu::HostImage flipped = p.image;
  std::vector<float> reversed(p.pixels.size());
  // Stores the three rows in reverse; 16 is the floats in a row of 4 pixels.
  for (int row = 0; row < 3; ++row) std::copy_n(&p.pixels[row * 16], 16, &reversed[(2 - row) * 16]);
  // Points at the last stored row, which holds picture row 0; a stride of -64 bytes then steps
  // back one row at a time.
  flipped.data = &reversed[2 * 16];
  flipped.rowBytes = -64;
  EXPECT_EQ(copyLookPreviewFrame(flipped, {}, nullptr)->pixels, p.pixels);

  Picture narrow = picture(4, 3, false);
  // Four RGBA float pixels need 64 bytes, so a 63-byte row is too short and the copy is refused.
  narrow.image.rowBytes = 63;
  EXPECT_FALSE(copyLookPreviewFrame(narrow.image, {}, nullptr));
  narrow.image.rowBytes = -64;
  // Starting at the last row keeps all three rows inside the buffer when the stride is negative. A
  // stride of -64 is long enough, as its size counts and not its sign.
  narrow.image.data = &narrow.pixels[2 * 16];
  EXPECT_TRUE(copyLookPreviewFrame(narrow.image, {}, nullptr));
  EXPECT_FALSE(copyLookPreviewFrame(gpu::HostImage{}, {}, nullptr));
}

TEST(LookPreviewCapture, CapturesAtMostEveryThreeTenthsOfASecondWhileActive) {
  // Nanoseconds, read by reference: adding to `now` moves the capture's clock, so the test never
  // sleeps.
  std::int64_t now = 1'000'000'000;
  LookPreviewCapture capture([&] { return now; });
  Picture p = picture(8, 6, false);
  capture.captureHost(p.image, {1, 24.0}, nullptr);
  EXPECT_FALSE(capture.latest()) << "inactive";

  capture.setActive(true);
  capture.captureHost(p.image, {1, 24.0}, nullptr);
  ASSERT_TRUE(capture.latest());
  EXPECT_EQ(capture.latest()->clock.frame, 1);
  now += 200'000'000;
  capture.captureHost(p.image, {2, 24.0}, nullptr);
  EXPECT_EQ(capture.latest()->clock.frame, 1);
  // Exactly 0.3 seconds since frame 1 was taken, and frame 3 is captured: the limit itself counts
  // as elapsed.
  now += 100'000'000;  // 0.3 s after the start
  capture.captureHost(p.image, {3, 24.0}, nullptr);
  EXPECT_EQ(capture.latest()->clock.frame, 3);

  // An unusable picture uses up the interval too.
  gpu::HostImage broken = p.image;
  // Eight pixels need 128 bytes a row, so 8 makes the picture unusable.
  broken.rowBytes = 8;
  now += 400'000'000;
  capture.captureHost(broken, {4, 24.0}, nullptr);
  // The clock has not moved since the broken picture, so frame 5 falls inside the interval that
  // one began.
  capture.captureHost(p.image, {5, 24.0}, nullptr);
  EXPECT_EQ(capture.latest()->clock.frame, 3);

  // Deactivated, the last frame stays; cleared, it goes and the next
  // render captures at once.
  capture.setActive(false);
  EXPECT_TRUE(capture.latest());
  capture.setActive(true);
  capture.clear();
  EXPECT_FALSE(capture.latest());
  // `now` is still the time of the broken picture, so this capture succeeds only because the
  // interval was forgotten too.
  capture.captureHost(p.image, {6, 24.0}, nullptr);
  EXPECT_EQ(capture.latest()->clock.frame, 6);
}

TEST(LookPreviewCapture, AFinishedCaptureOfAnOlderGenerationIsDropped) {
  LookPreviewCapture::State state;
  state.busy = true;
  state.generation = 2;
  auto frame = std::make_shared<LookPreviewFrame>();
  // Generation 1 is older than the state's 2: the frame is dropped, yet `busy` is still cleared.
  state.finish(frame, 1);
  EXPECT_FALSE(state.latestFrame);
  EXPECT_FALSE(state.busy);
  state.busy = true;
  state.finish(frame, 2);
  EXPECT_EQ(state.latestFrame, frame);
  // A capture that ends without a frame leaves the last good one in place, even in the current
  // generation.
  state.finish(nullptr, 2);
  EXPECT_EQ(state.latestFrame, frame);
}

}  // namespace
}  // namespace orvelune::plugin
