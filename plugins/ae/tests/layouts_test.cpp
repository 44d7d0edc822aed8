// Host-memory pictures in and out of the working layout: channel order,
// scales and clamps of each layout, rows in either direction, where an
// output lies inside its source, and what a failed render leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "ae_host.h"
#include "host_layouts.h"
#include "smart_render.h"

namespace orvelune::ae {
namespace {

using testing::World;

// The two fields must describe the same memory: a World is built from the format, while pack and
// unpack go by the layout alone.
struct Layout {
  HostLayout layout;
  PF_PixelFormat format;
};
constexpr Layout kLayouts[] = {{HostLayout::Argb8, PF_PixelFormat_ARGB32},
                               {HostLayout::Argb16, PF_PixelFormat_ARGB64},
                               {HostLayout::Argb32f, PF_PixelFormat_ARGB128},
                               {HostLayout::Bgra32f, PF_PixelFormat_BGRA128}};

TEST(HostLayouts, PackingClampsIntegersAndCarriesFloats) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    HostLayout layout;
    PF_PixelFormat format;
    float value;
    // What must be stored. In 8 bits 0.5 becomes 127.5 and is kept as 128; in 16 bits 1.0 is
    // 32768, so 0.5 is 16384. A finite value that is too large stops at the maximum (1.7 gives
    // 255), but infinity gives 0, as nan does.
    double raw;
  } cases[] = {
      {HostLayout::Argb8, PF_PixelFormat_ARGB32, 1.7f, 255},    {HostLayout::Argb8, PF_PixelFormat_ARGB32, -0.2f, 0},
      {HostLayout::Argb8, PF_PixelFormat_ARGB32, nan, 0},       {HostLayout::Argb8, PF_PixelFormat_ARGB32, inf, 0},
      {HostLayout::Argb8, PF_PixelFormat_ARGB32, 0.5f, 128},    {HostLayout::Argb16, PF_PixelFormat_ARGB64, 1.0f, 32768},
      {HostLayout::Argb16, PF_PixelFormat_ARGB64, 0.5f, 16384}, {HostLayout::Argb16, PF_PixelFormat_ARGB64, -inf, 0},
      {HostLayout::Argb32f, PF_PixelFormat_ARGB128, -0.25f, -0.25}, {HostLayout::Bgra32f, PF_PixelFormat_BGRA128, 3.5f, 3.5},
  };
  for (const Case& c : cases) {
    World out(1, 1, c.format);
    // The value takes a turn in each of the four channels, so alpha is held to the same clamps as
    // colour. The pixel is filled anew each time, or values from earlier turns would stay in it.
    for (int channel = 0; channel < 4; ++channel) {
      float pixel[4] = {0.1f, 0.2f, 0.3f, 0.4f};
      pixel[channel] = c.value;
      pack(pixel, c.layout, out.def);
      EXPECT_EQ(out.raw(0, 0, channel), c.raw) << int(c.layout) << " " << c.value << " channel " << channel;
    }
  }
}

TEST(HostLayouts, UnpackingScalesWithoutClamping) {
  struct Case {
    PF_PixelFormat format;
    HostLayout layout;
    // Index in the working order: red, green, blue, alpha. Red (0) lies at slot 1 in the ARGB
    // formats and at slot 2 in BGRA; alpha (3) lies at slot 0 and slot 3.
    int channel;
    double raw;  // written as the world's own value
    // 65535 in 16 bits comes out as about 1.99997, since the scale is 32768 and values over 1 are
    // let through.
    float value;
  } cases[] = {
      {PF_PixelFormat_ARGB32, HostLayout::Argb8, 0, 255, 1.0f},
      {PF_PixelFormat_ARGB64, HostLayout::Argb16, 1, 32768, 1.0f},
      {PF_PixelFormat_ARGB64, HostLayout::Argb16, 3, 65535, 65535.0f / 32768.0f},
      {PF_PixelFormat_ARGB128, HostLayout::Argb32f, 2, -1.5, -1.5f},
      {PF_PixelFormat_BGRA128, HostLayout::Bgra32f, 0, 7.0, 7.0f},
  };
  for (const Case& c : cases) {
    World in(1, 1, c.format);
    // The bytes are set by hand, without pack, so an error that pack and unpack had in common
    // would still show. A single pixel needs no row offset: it starts at data.
    auto* bytes = static_cast<unsigned char*>(in.def.data);
    // The channel's place in memory: alpha first, or blue first for BGRA.
    const int slot = c.format == PF_PixelFormat_BGRA128 ? (c.channel == 3 ? 3 : 2 - c.channel) : (c.channel + 1) % 4;
    if (c.format == PF_PixelFormat_ARGB32) {
      bytes[slot] = static_cast<unsigned char>(c.raw);
    } else if (c.format == PF_PixelFormat_ARGB64) {
      const auto v = static_cast<std::uint16_t>(c.raw);
      std::memcpy(bytes + slot * 2, &v, 2);
    } else {
      const auto v = static_cast<float>(c.raw);
      std::memcpy(bytes + slot * 4, &v, 4);
    }
    float pixel[4] = {};
    unpack(in.def, c.layout, pixel);
    EXPECT_FLOAT_EQ(pixel[c.channel], c.value) << int(c.layout);
  }
}

TEST(HostLayouts, RowsRunEitherWayAndRoundTrip) {
  const auto pixels = testing::madePixels(5, 3, 0);
  for (const Layout& l : kLayouts) {
    for (bool negative : {false, true}) {
      World in(5, 3, l.format, 12, negative);
      testing::fill(in, pixels);
      // unpack gets a bare pointer and no size, so the buffer must already have room for the whole
      // picture.
      std::vector<float> working(pixels.size());
      unpack(in.def, l.layout, working.data());
      // The output's rows run the opposite way from the source's in both passes, so a plain copy
      // of the memory would turn the picture upside down.
      World out(5, 3, l.format, 4, !negative);
      pack(working.data(), l.layout, out.def);
      for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
          for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(out.raw(x, y, c), in.raw(x, y, c)) << int(l.layout) << negative << " " << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(HostLayouts, WhereTheOutputLies) {
  struct Case {
    // Source origin and size, then the output's, with both origins in the same coordinates. The
    // output's place is the difference: for a source at -5 and an output at 0 it is 5, and 5 + 59
    // = 64 just fits, whereas 50 + 20 = 70 reaches past 64 and fails.
    A_long sx, sy, sw, sh, ox, oy, ow, oh;
    // Both are false when the output covers the source exactly: that is no failure, and no
    // viewport is needed.
    bool viewport, failed;
    gpu::Viewport expected;
  } cases[] = {
      {0, 0, 64, 48, 0, 0, 64, 48, false, false, {}},
      {0, 0, 64, 48, 10, 4, 20, 30, true, false, {64, 48, 10, 4}},
      {-5, -5, 64, 48, 0, 0, 59, 43, true, false, {64, 48, 5, 5}},
      {0, 0, 64, 48, 50, 0, 20, 10, false, true, {}},
      {0, 0, 64, 48, -1, 0, 10, 10, false, true, {}},
      {0, 0, 64, 48, 0, 0, 64, 49, false, true, {}},
  };
  for (const Case& c : cases) {
    PF_LayerDef source{}, output{};
    source.origin_x = c.sx;
    source.origin_y = c.sy;
    source.width = c.sw;
    source.height = c.sh;
    output.origin_x = c.ox;
    output.origin_y = c.oy;
    output.width = c.ow;
    output.height = c.oh;
    Status status;
    const auto viewport = viewportOf(source, output, status);
    EXPECT_EQ(viewport.has_value(), c.viewport) << c.ox << "," << c.oy;
    EXPECT_EQ(status.failed, c.failed) << c.ox << "," << c.oy;
    if (c.failed) {
      EXPECT_EQ(status.message, "output reaches past the layer");
    }
    if (viewport) {
      EXPECT_EQ(viewport->fullWidth, c.expected.fullWidth);
      EXPECT_EQ(viewport->fullHeight, c.expected.fullHeight);
      EXPECT_EQ(viewport->x, c.expected.x);
      EXPECT_EQ(viewport->y, c.expected.y);
    }
  }
}

TEST(HostLayouts, AFailedRenderLeavesTheSourceOrTransparency) {
  const auto pixels = testing::madePixels(4, 4, 2);
  for (const Layout& l : kLayouts) {
    World source(4, 4, l.format, 8, true);
    testing::fill(source, pixels);
    World same(4, 4, l.format);
    fallbackOutput(&source.def, l.layout, same.def);
    // One column narrower than the source. The fallback then gives zeros in all four channels, not
    // a cropped copy.
    World smaller(3, 4, l.format, 4);
    fallbackOutput(&source.def, l.layout, smaller.def);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        for (int c = 0; c < 4; ++c) {
          EXPECT_EQ(same.raw(x, y, c), source.raw(x, y, c)) << int(l.layout);
          if (x < 3) {
            EXPECT_EQ(smaller.raw(x, y, c), 0.0) << int(l.layout);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace orvelune::ae
