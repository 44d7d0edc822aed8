// Fuzz target of the media probe: a file handed to the program goes the way
// the preview loads it. A name of a movie type goes to the movie reader
// (FFmpeg, limited to the file protocol and our demuxers); any other name to
// the picture readers chosen by signature, then to the movie reader. What
// opens must give pictures of the size it claims. The input's first byte
// picks the file's name, the rest is the file.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "orvelune/line_structure.h"
#include "orvelune/log.h"
#include "orvelune/media/media_file_kinds.h"
#include "orvelune/media/movie_frame_reader.h"
#include "orvelune/media/movie_problem.h"
#include "orvelune/media/still_image.h"

namespace {

using namespace orvelune;

void require(bool condition) {
  if (!condition) std::abort();
}

constexpr const char* kNames[] = {"clip.mov", "clip.mp4", "sound.wav", "still.tga", "picked.png", "picked"};
constexpr std::size_t kNameCount = sizeof kNames / sizeof kNames[0];

// The library's messages about broken files would fill the system log.
class Dropped : public log::Sink {
 public:
  void entry(log::Level, std::string_view, std::string_view) override {}
};

struct Scratch {
  Scratch() {
    const char* root = std::getenv("ORVELUNE_TEST_TMP");
    folder = std::filesystem::path(root ? root : std::filesystem::temp_directory_path().string()) /
             ("fuzz-media-probe-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    log::setSink(&dropped);
  }
  ~Scratch() {
    log::setSink(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::filesystem::path folder;
  Dropped dropped;
};

// As the preview measures a still: premultiplied BGRA.
void measure(const media::StillImage& image) {
  std::vector<std::uint8_t> bgra(image.rgba.size());
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    const std::uint8_t a = image.rgba[i + 3];
    for (int c = 0; c < 3; ++c) bgra[i + 2 - c] = static_cast<std::uint8_t>(image.rgba[i + c] * a / 255);
    bgra[i + 3] = a;
  }
  measureLines(LinePlaneView{kLineFormatBGRA, bgra.data(), std::size_t(image.width) * 4, int(image.width),
                             int(image.height)});
}

}  // namespace

// Leaks inside a system library we do not build, which LeakSanitizer would
// report on every truncated PNG: OpenImageIO 2.4's PNG reader jumps out of
// libpng's read callback past the error message it was building. Only the
// full allocation stack reaches that frame.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:OpenImageIO_v2_4::PNGInput::PngReadCallback\n";
}
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Scratch scratch;
  if (size == 0) return 0;
  const std::filesystem::path file = scratch.folder / kNames[data[0] % kNameCount];
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }

  if (!media::namesMovieType(file)) {
    const media::StillImageRead still = media::readStillImage(file);
    if (still.recognised) {
      if (still.image) {
        const media::StillImage& image = *still.image;
        require(image.width > 0 && image.height > 0);
        require(image.rgba.size() == std::size_t(image.width) * image.height * 4);
        measure(image);
      } else {
        require(!still.error.empty());
      }
      std::filesystem::remove(file);
      return 0;
    }
  }
  bool hdr = false;
  if (!media::OVLMovieProblem(file, &hdr)) {
    std::string error;
    if (auto reader = media::OVLMovieFrameReader::create(file, &error)) {
      for (int frame = 0; frame < 3; ++frame) {
        const media::PixelBufferRef picture = reader->pixelBufferForTime(frame / reader->frameRate());
        if (picture == nullptr) break;
        require(picture->width() > 0 && picture->height() > 0);
      }
    }
  }
  std::filesystem::remove(file);
  return 0;
}
