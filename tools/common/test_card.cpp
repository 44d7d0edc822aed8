/*
 * Computes the card pixel by pixel, with no picture file behind it. Each pixel first takes its
 * background colour from its relative position, then the marks may replace it, the first matching
 * one winning. Line and mark sizes follow the height, so the card keeps its look at different
 * resolutions.
 */
#include "test_card.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvelune::tools {

namespace {

using Colour = std::array<float, 3>;

constexpr Colour kBars[7] = {{0.75f, 0.75f, 0.75f}, {0.75f, 0.75f, 0.0f}, {0.0f, 0.75f, 0.75f},
                             {0.0f, 0.75f, 0.0f},   {0.75f, 0.0f, 0.75f}, {0.75f, 0.0f, 0.0f},
                             {0.0f, 0.0f, 0.75f}};
// Under the bars, each one's complement or black, as on studio bar charts.
constexpr Colour kCastellations[7] = {{0.0f, 0.0f, 0.75f}, {0.0f, 0.0f, 0.0f},
                                      {0.75f, 0.0f, 0.75f}, {0.0f, 0.0f, 0.0f},
                                      {0.0f, 0.75f, 0.75f}, {0.0f, 0.0f, 0.0f},
                                      {0.75f, 0.75f, 0.75f}};
// Corner marks: red top left, green top right, blue bottom left, white
// bottom right.
constexpr Colour kCorners[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};

Colour background(double x, double y, double width, double height) {
  const double u = x / width, v = y / height;
  // The cap keeps the index inside the table even if u reaches 1; the zone below is capped
  // likewise.
  const int column = std::min(static_cast<int>(u * 7.0), 6);
  if (v < 0.55) return kBars[column];
  if (v < 0.65) return kCastellations[column];
  if (v < 0.8) {
    // Eleven steps from black to white: at u = 0.5, floor(5.5) gives 5 and a level of 0.5.
    const float level = static_cast<float>(std::min(std::floor(u * 11.0), 10.0) / 10.0);
    return {level, level, level};
  }
  // Frequency bursts: six zones of black and white stripes, from two
  // cycles per zone up to one cycle every two pixels.
  const int zone = std::min(static_cast<int>(u * 6.0), 5);
  const double zoneWidth = width / 6.0;
  // The 0 marks the last zone, whose count depends on the width.
  constexpr double kCycles[6] = {2, 4, 8, 16, 32, 0};
  // At width 1920 the last zone is 320 pixels wide and gets 160 cycles. Its first pixel centre has
  // phase 0.25 and is light, the next 0.75 and is dark.
  const double cycles = kCycles[zone] > 0 ? kCycles[zone] : zoneWidth / 2.0;
  const double phase = (x - zone * zoneWidth) / zoneWidth * cycles;
  const float level = std::fmod(phase, 1.0) < 0.5 ? 0.9f : 0.1f;
  return {level, level, level};
}

}  // namespace

std::vector<float> drawTestCard(std::uint32_t width, std::uint32_t height) {
  std::vector<float> pixels(std::size_t{width} * height * 4);
  const double w = width, h = height;
  const double line = std::max(2.0, std::round(h / 240.0));
  const double mark = std::max(4.0, std::round(h / 12.0));
  const double radius = 0.4 * h;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Sampling at pixel centres keeps the card symmetric and u and v below 1.
      const double px = x + 0.5, py = y + 0.5;
      Colour c = background(px, py, w, h);
      const bool left = px < mark, right = px > w - mark, top = py < mark, bottom = py > h - mark;
      // Tested before the edge, which would otherwise paint white over the outer part of the
      // corner marks.
      if ((left || right) && (top || bottom)) {
        // Bottom adds 2 and right adds 1, so bottom right is 3, the white entry.
        c = kCorners[(bottom ? 2 : 0) + (right ? 1 : 0)];
      } else if (px < line || py < line || px > w - line || py > h - line) {
        c = {1, 1, 1};  // the frame's edge
      } else if (std::abs(std::hypot(px - w / 2, py - h / 2) - radius) < line / 2) {
        c = {1, 1, 1};
      } else if (std::abs(px - w / 2) < line / 2 && std::abs(py - h / 2) < mark / 2) {
        c = {1, 1, 1};  // centre cross
      } else if (std::abs(py - h / 2) < line / 2 && std::abs(px - w / 2) < mark / 2) {
        c = {1, 1, 1};
      }
      float* p = &pixels[(std::size_t{y} * width + x) * 4];
      p[0] = c[0];
      p[1] = c[1];
      p[2] = c[2];
      p[3] = 1.0f;
    }
  }
  return pixels;
}

}  // namespace orvelune::tools
