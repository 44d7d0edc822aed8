// Thumbnail jobs across the interface: what a request may ask for, PNG
// pictures delivered once, cancellation, silence after destroy, and the
// choice of the source picture.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host.h"
#include "host_fixture.h"
#include "orvelune/media/png_data.h"
#include "orvelune/parameter_schema.h"
#include "orvelune/presets.h"

namespace orvelune::capi::testing {
namespace {

using namespace std::chrono_literals;
using Rgb = std::array<int, 3>;

// Index order is upper left, upper right, lower left, lower right; `quarterAt` adds 2 for the
// lower half and 1 for the right one.
constexpr Rgb kQuarters[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

// Finds the colour by halves, with the middle row and column belonging to the lower and right one.
// In 16x12, (14, 1) is right of 8 and above 6: index 0 + 1, green.
Rgb quarterAt(int x, int y, int width, int height) {
  return kQuarters[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
}

// A PNG of red, green / blue, white quarters.
std::vector<std::uint8_t> quarteredPng(int width, int height) {
  // The width is widened first so the byte count is worked out in size_t and not in int.
  std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb rgb = quarterAt(x, y, width, height);
      std::uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
      p[0] = std::uint8_t(rgb[0]), p[1] = std::uint8_t(rgb[1]), p[2] = std::uint8_t(rgb[2]), p[3] = 255;
    }
  }
  return *media::encodePng(rgba.data(), width, height, std::size_t(width) * 4, media::ByteOrder::RGBA);
}

// What one callback brought: the status and each entry's PNG (empty for a
// NULL entry).
struct Delivery {
  int calls = 0;
  ov_status status = 99;
  std::vector<std::vector<std::uint8_t>> pngs;
  // Kept apart from `pngs`, where a NULL entry and an entry of length zero would look the same.
  std::vector<bool> present;
};

// Each call replaces the lists and adds to the count, so the lists show the last call and `calls`
// shows repeats. With a count of zero both lists end up empty.
void record(void* ctx, ov_status status, const ov_thumbnail_image* images, uint64_t count) {
  auto& delivery = *static_cast<Delivery*>(ctx);
  ++delivery.calls;
  delivery.status = status;
  delivery.pngs.clear();
  delivery.present.clear();
  for (uint64_t i = 0; i < count; ++i) {
    EXPECT_EQ(images[i].size, sizeof(ov_thumbnail_image));
    delivery.present.push_back(images[i].data != nullptr);
    // Copies the bytes, so the tests can look at them after the callback has returned without
    // relying on the images' memory.
    delivery.pngs.emplace_back(images[i].data, images[i].data + images[i].length);
  }
}

class ThumbnailTest : public HostTest {
 protected:
  // Lays the values of one preset end to end `count` times, the flat layout a request takes: 3
  // sets give 3 * OV_PARAM_COUNT doubles.
  std::vector<double> sets(std::size_t count) const {
    const std::vector<double> neutral = OVLValuesFromParameters(parametersFor("Clean Slate"));
    std::vector<double> all;
    for (std::size_t i = 0; i < count; ++i) all.insert(all.end(), neutral.begin(), neutral.end());
    return all;
  }
  ov_thumbnail_request* render(const std::vector<double>& values, std::uint32_t width, std::uint32_t height,
                               Delivery& delivery, bool currentFrame = false) {
    ov_thumbnail_request* request = nullptr;
    const auto start = currentFrame ? ov_host_render_current_frame : ov_host_render_thumbnails;
    // The number of sets follows from the length of `values`, which has to be a whole multiple of
    // OV_PARAM_COUNT, as the division drops a remainder.
    EXPECT_EQ(start(host, values.data(), values.size() / OV_PARAM_COUNT, OV_PARAM_COUNT, width, height, record,
                    &delivery, &request),
              OV_STATUS_OK)
        << lastError();
    return request;
  }
  bool delivered(const Delivery& delivery) {
    return mainQueue().pumpUntil([&] { return delivery.calls > 0; }, 60s);
  }
  void useSourcePng(int width, int height) {
    const auto png = quarteredPng(width, height);
    ASSERT_EQ(ov_host_set_thumbnail_source_png(host, png.data(), png.size()), OV_STATUS_OK) << lastError();
  }
};

// Walks the limits from just outside: 7 and 4097 for either side, 0 and 4097 sets. Both entry
// points must refuse alike, with a message, a cleared request and no callback.
TEST_F(ThumbnailTest, RequestsOutsideTheLimitsStartNothing) {
  const std::vector<double> one = sets(1);
  std::vector<double> nan = sets(3);
  // The very last value of three sets, so a check that stopped after the first set would miss it.
  nan.back() = std::numeric_limits<double>::quiet_NaN();
  // Real storage for all 4097 sets, so the count is the only thing wrong with that request.
  const std::vector<double> largest = sets(4097);
  Delivery delivery;
  ov_thumbnail_request* out = nullptr;
  struct Case {
    const char* name;
    ov_host_handle* host;
    const double* values;
    std::uint64_t sets, perSet;
    std::uint32_t width, height;
    ov_thumbnail_fn fn;
    ov_thumbnail_request** out;
    const char* message;
  } cases[] = {
      {"no host", nullptr, one.data(), 1, OV_PARAM_COUNT, 8, 8, record, &out, "invalid thumbnail request"},
      {"no values", host, nullptr, 1, OV_PARAM_COUNT, 8, 8, record, &out, "invalid thumbnail request"},
      {"no callback", host, one.data(), 1, OV_PARAM_COUNT, 8, 8, nullptr, &out, "invalid thumbnail request"},
      {"no out", host, one.data(), 1, OV_PARAM_COUNT, 8, 8, record, nullptr, "invalid thumbnail request"},
      {"no sets", host, one.data(), 0, OV_PARAM_COUNT, 8, 8, record, &out, "invalid thumbnail request"},
      {"4097 sets", host, largest.data(), 4097, OV_PARAM_COUNT, 8, 8, record, &out, "invalid thumbnail request"},
      {"708 values a set", host, one.data(), 1, 708, 8, 8, record, &out, "invalid thumbnail request"},
      {"width 7", host, one.data(), 1, OV_PARAM_COUNT, 7, 8, record, &out, "invalid thumbnail request"},
      {"width 4097", host, one.data(), 1, OV_PARAM_COUNT, 4097, 8, record, &out, "invalid thumbnail request"},
      {"height 7", host, one.data(), 1, OV_PARAM_COUNT, 8, 7, record, &out, "invalid thumbnail request"},
      {"height 4097", host, one.data(), 1, OV_PARAM_COUNT, 8, 4097, record, &out, "invalid thumbnail request"},
      {"a NaN in the last set", host, nan.data(), 3, OV_PARAM_COUNT, 8, 8, record, &out, "nonfinite thumbnail value"},
  };
  for (const auto start : {ov_host_render_thumbnails, ov_host_render_current_frame}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Made non-null again for each case, so that null afterwards can only come from the call.
      // The pointer is never followed.
      out = reinterpret_cast<ov_thumbnail_request*>(&delivery);
      EXPECT_EQ(start(c.host, c.values, c.sets, c.perSet, c.width, c.height, c.fn, &delivery, c.out),
                OV_STATUS_INVALID_ARGUMENT);
      EXPECT_EQ(lastError(), c.message);
      if (c.out != nullptr) {
        EXPECT_EQ(out, nullptr);
      }
    }
  }
  pump();
  EXPECT_EQ(delivery.calls, 0);
}

// Accepts the limits themselves, 4096 sets at 4096x4096. Both destroyed requests are given the
// same `delivery`, so its count of zero at the end speaks for the two of them.
TEST_F(ThumbnailTest, TheLargestRequestIsAcceptedAndADestroyedRequestNeverCallsBack) {
  const std::vector<double> largest = sets(4096);
  Delivery delivery;
  ov_thumbnail_request* request = nullptr;
  ASSERT_EQ(ov_host_render_thumbnails(host, largest.data(), 4096, OV_PARAM_COUNT, 4096, 4096, record, &delivery,
                                      &request),
            OV_STATUS_OK)
      << lastError();
  ov_thumbnail_request_destroy(request);

  // One that is being rendered when it goes.
  useSourcePng(32, 24);
  ov_thumbnail_request* rendering = render(sets(2), 16, 12, delivery);
  ov_thumbnail_request_destroy(rendering);
  ov_thumbnail_request_destroy(nullptr);
  // A later job renders on the same queue, after it.
  Delivery later;
  ov_thumbnail_request* next = render(sets(1), 16, 12, later);
  ASSERT_TRUE(delivered(later));
  // Pumps a little longer, for a callback that arrives behind the later job's.
  pump(100ms);
  EXPECT_EQ(delivery.calls, 0);
  ov_thumbnail_request_destroy(next);
}

TEST_F(ThumbnailTest, PicturesArriveAsUprightPngsOfTheRequestedSizeOnce) {
  useSourcePng(32, 24);
  Delivery delivery;
  ov_thumbnail_request* request = render(sets(2), 16, 12, delivery);
  ASSERT_TRUE(delivered(delivery));
  // Waiting stops at the first callback; the extra time lets a repeated one show in the count.
  pump(50ms);
  EXPECT_EQ(delivery.calls, 1);
  EXPECT_EQ(delivery.status, OV_STATUS_OK);
  ASSERT_EQ(delivery.pngs.size(), 2u);
  for (const auto& png : delivery.pngs) {
    const media::PixelBufferRef picture = media::decodePng(png.data(), png.size());
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width(), 16);
    ASSERT_EQ(picture->height(), 12);
    // One pixel in from each corner of 16x12, well away from the borders between quarters at x = 8
    // and y = 6, where scaling may mix colours. A picture upside down would show blue at (1, 1) in
    // place of red.
    for (const auto& [x, y] : {std::pair{1, 1}, {14, 1}, {1, 10}, {14, 10}}) {
      const std::uint8_t* p = picture->row(0, y) + x * 4;
      const Rgb rgb{p[2], p[1], p[0]};
      const Rgb want = quarterAt(x, y, 16, 12);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(rgb[c], want[c], 3) << x << "," << y;
    }
  }
  ov_thumbnail_request_destroy(request);
}

TEST_F(ThumbnailTest, SetsTheRendererLeftWithoutAPictureArriveEmpty) {
  // No current frame: the renderer gives back nothing for any set.
  Delivery delivery;
  // No picture is not a failure: the status stays OK and there is one NULL entry per set, unlike a
  // cancelled job, which brings no entries.
  ov_thumbnail_request* request = render(sets(3), 8, 8, delivery, true);
  EXPECT_EQ(delivery.calls, 0);  // never from inside the call
  ASSERT_TRUE(delivered(delivery));
  EXPECT_EQ(delivery.status, OV_STATUS_OK);
  EXPECT_EQ(delivery.present, (std::vector<bool>{false, false, false}));
  for (const auto& png : delivery.pngs) EXPECT_TRUE(png.empty());
  ov_thumbnail_request_destroy(request);
}

TEST_F(ThumbnailTest, AnOvertakenLibraryJobReportsCancelledOnceWithNoPictures) {
  useSourcePng(16, 16);
  Delivery first, second;
  ov_thumbnail_request* a = render(sets(3), 8, 8, first);
  // The main queue is not pumped between the two, so the second request comes in before the first
  // can deliver.
  ov_thumbnail_request* b = render(sets(1), 8, 8, second);
  ASSERT_TRUE(delivered(first) && delivered(second));
  pump(50ms);
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(first.status, OV_STATUS_CANCELLED);
  EXPECT_TRUE(first.pngs.empty());
  EXPECT_EQ(second.status, OV_STATUS_OK);
  EXPECT_EQ(second.pngs.size(), 1u);
  ov_thumbnail_request_destroy(a);
  ov_thumbnail_request_destroy(b);
}

// The request is destroyed in the middle of its own callback. `self.request` is filled by the call
// itself, which works because the callback comes only once the main queue is pumped, after the
// call has returned.
TEST_F(ThumbnailTest, ARequestMayDestroyItselfInItsCallback) {
  struct Self {
    ov_thumbnail_request* request = nullptr;
    int calls = 0;
  } self;
  const std::vector<double> values = sets(1);
  ASSERT_EQ(ov_host_render_current_frame(
                host, values.data(), 1, OV_PARAM_COUNT, 8, 8,
                [](void* ctx, ov_status, const ov_thumbnail_image*, uint64_t) {
                  auto& s = *static_cast<Self*>(ctx);
                  ++s.calls;
                  ov_thumbnail_request_destroy(s.request);
                },
                &self, &self.request),
            OV_STATUS_OK);
  ASSERT_TRUE(mainQueue().pumpUntil([&] { return self.calls > 0; }, 10s));
  // No destroy at the end: the callback has already done it.
  pump();
  EXPECT_EQ(self.calls, 1);
}

TEST_F(ThumbnailTest, TheThumbnailSourceIsAPngPictureOrTheCurrentFrame) {
  // A counter that shows whether the source was set: refused calls leave it at 0, the picture
  // makes it 1 and the return to the current frame 2.
  const auto epoch = [&] { return host->thumbnailSource->epoch; };
  const auto png = quarteredPng(8, 8);
  const std::string garbage = "not a picture at all";
  struct Case {
    const char* name;
    ov_host_handle* host;
    const std::uint8_t* bytes;
    std::uint64_t length;
    // Missing input is INVALID_ARGUMENT, bytes that do not decode are UNAVAILABLE.
    ov_status status;
    const char* message;
  } cases[] = {
      {"no host", nullptr, png.data(), png.size(), OV_STATUS_INVALID_ARGUMENT, "host or PNG is empty"},
      {"no bytes", host, nullptr, 4, OV_STATUS_INVALID_ARGUMENT, "host or PNG is empty"},
      {"no length", host, png.data(), 0, OV_STATUS_INVALID_ARGUMENT, "host or PNG is empty"},
      {"not a picture", host, reinterpret_cast<const std::uint8_t*>(garbage.data()), garbage.size(),
       OV_STATUS_UNAVAILABLE, "thumbnail source image cannot be decoded"},
      {"a truncated PNG", host, png.data(), png.size() / 2, OV_STATUS_UNAVAILABLE,
       "thumbnail source image cannot be decoded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ov_host_set_thumbnail_source_png(c.host, c.bytes, c.length), c.status);
    EXPECT_EQ(lastError(), c.message);
    EXPECT_EQ(epoch(), 0u);
    EXPECT_FALSE(host->renderer->thumbnailSource());
  }
  ASSERT_EQ(ov_host_set_thumbnail_source_png(host, png.data(), png.size()), OV_STATUS_OK);
  EXPECT_EQ(epoch(), 1u);
  ASSERT_TRUE(host->renderer->thumbnailSource());
  EXPECT_EQ(host->renderer->device()->textureInfo(host->renderer->thumbnailSource()->texture())->width, 8u);

  EXPECT_EQ(ov_host_use_current_thumbnail_frame(host), OV_STATUS_OK);
  EXPECT_EQ(epoch(), 2u);
  // The current frame is the absence of a stored picture, so the source goes back to empty.
  EXPECT_FALSE(host->renderer->thumbnailSource());
  EXPECT_EQ(ov_host_use_current_thumbnail_frame(nullptr), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "host is NULL");
}

}  // namespace
}  // namespace orvelune::capi::testing
