/*
 * Grabs one frame of the X display by having ffmpeg write raw pixels to a temporary file, which is
 * then read into memory and deleted.
 */
#include "screen_capture.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "program_under_test.hpp"

namespace ov::program_test {

std::vector<std::uint8_t> screen_area(int x, int y, int width, int height) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || width <= 0 || height <= 0) return {};
  // The process id keeps test programs running at once from overwriting each other's grab.
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("orvelune-grab-" + std::to_string(::getpid()) + ".rgb");
  const std::string command = "ffmpeg -loglevel error -y -f x11grab -draw_mouse 0 -video_size " + std::to_string(width) +
                              "x" + std::to_string(height) + " -i '" + display + "+" + std::to_string(x) + "," +
                              std::to_string(y) + "' -frames:v 1 -f rawvideo -pix_fmt rgb24 '" + out.string() + "'";
  if (!run(command)) return {};
  const std::string bytes = read(out);
  std::filesystem::remove(out);
  // Raw rgb24 has no header or padding, so 64 by 48 must give exactly 9216 bytes; a partial frame
  // counts as a failed grab.
  if (bytes.size() != std::size_t(width) * std::size_t(height) * 3) return {};
  return {bytes.begin(), bytes.end()};
}

}  // namespace ov::program_test
