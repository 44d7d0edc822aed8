// Decodes a generated 1080p H.264 clip through the movie reader (decode and
// conversion to x420) and compares frames per second with the ffmpeg command
// decoding the same clip, once without conversion and once into the same
// 10-bit layout.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../support/ffmpeg_timing.h"
#include "orvelune/media/movie_frame_reader.h"

namespace {

// Also sets the clip's length, as kFrames / kRate seconds.
constexpr int kFrames = 250;  // 10 s at 25 fps
// The ffmpeg command below spells the rate out again as r=25; the two must agree.
constexpr double kRate = 25;

}  // namespace

int main() {
  namespace fs = std::filesystem;
  // The process id keeps two runs at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("orvelune-bench-media-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path clip = folder / "clip1080.mp4";
  const std::string make = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=s=1920x1080:r=25:d=" +
                           std::to_string(kFrames / kRate) +
                           " -c:v libx264 -preset veryfast -pix_fmt yuv420p -colorspace bt709 '" + clip.string() + "'";
  if (std::system(make.c_str()) != 0) {
    std::fprintf(stderr, "bench-media: ffmpeg could not make the clip\n");
    return 1;
  }

  std::string error;
  auto reader = orvelune::media::OVLMovieFrameReader::create(clip, &error);
  if (reader == nullptr) {
    std::fprintf(stderr, "bench-media: %s\n", error.c_str());
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  int decoded = 0;
  for (int i = 0; i < kFrames; ++i) {
    // Times are asked for in rising order, frame 50 at 2.0 s for example. A null result is not
    // counted, which lowers both the rate and the exit check.
    if (reader->pixelBufferForTime(i / kRate) != nullptr) ++decoded;
  }
  const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::string input = "-i '" + clip.string() + "' ";
  // Comes back as -1 when ffmpeg reports no time; the lines that depend on it are then left out.
  const double plain = orvelune::bench::ffmpegSeconds(input + "-f null -");
  const double p010 = orvelune::bench::ffmpegSeconds(input + "-pix_fmt p010le -f null -");

  std::printf("1080p25 H.264, %d frames (%d decoded, %zu restarts)\n", kFrames, decoded, reader->restartCount());
  std::printf("  movie reader (decode + x420):     %7.1f fps\n", decoded / ours);
  if (plain > 0) std::printf("  ffmpeg -f null (decode only):     %7.1f fps\n", kFrames / plain);
  if (p010 > 0) std::printf("  ffmpeg -pix_fmt p010le -f null:   %7.1f fps\n", kFrames / p010);
  // Above 1 the reader is faster: 200 against 400 frames per second prints 0.50.
  if (plain > 0) std::printf("  reader / ffmpeg decode-only:      %7.2f\n", (decoded / ours) / (kFrames / plain));
  fs::remove_all(folder);
  // A single missing frame makes the run fail, whatever the speed.
  return decoded == kFrames ? 0 : 1;
}
