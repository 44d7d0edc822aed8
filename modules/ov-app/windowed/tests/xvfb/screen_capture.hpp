// What the test's X server shows, read as a person's eyes would: the
// pixels of a rectangle of the screen, grabbed by ffmpeg's X11 input.
#pragma once

#include <cstdint>
#include <vector>

namespace ov::program_test {

// Red, green and blue bytes of each pixel of the rectangle, row by row;
// empty when the grab failed.
std::vector<std::uint8_t> screen_area(int x, int y, int width, int height);
inline std::vector<std::uint8_t> screen_row(int x, int y, int width) { return screen_area(x, y, width, 1); }

}  // namespace ov::program_test
