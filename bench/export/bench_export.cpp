// The export's speed: a generated 5 s 1920 × 1080 clip at 25 fps through a
// light look ("Clean Slate" unless named) into H.264 and into ProRes 422 HQ,
// as frames per second of the whole export. The encoder's own share is
// measured by having the ffmpeg command decode the same clip and encode its
// frames with the export's settings, less the time it needs to decode alone.
//
//   bench-export [--preset NAME]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "../support/ffmpeg_timing.h"
#include "orvelune/engine/engine.h"
#include "orvelune/exec/queue.h"
#include "orvelune/export/export_session.h"
#include "orvelune/presets.h"

namespace {

namespace fs = std::filesystem;
using namespace orvelune;

// Sets the clip's length as well as the fps figures: main passes 125 / 25.0 to ffmpeg as
// d=5.000000. The rate of 25 is written out again in the command and the printed header, so a new
// rate must change there too.
constexpr int kFrames = 125;  // 5 s at 25 fps
constexpr const char* kSize = "1920x1080";

struct Result {
  // In seconds. It stays at -1 when an export leaves no file behind, and main counts a value of 0
  // or less as a failure.
  double seconds = -1;
  double sessionFps = 0;
};

// Runs one export to its end and blocks the caller meanwhile. The clock starts after the session
// is created, so its construction is not in the time, while the wait for the completion is.
Result exportOnce(const std::shared_ptr<gpu::Engine>& engine, const CRTParameters& look, const fs::path& clip,
                  const fs::path& destination, media::OVLExportCodec codec) {
  Result result;
  bool finished = false;
  media::OVLExportSession::Configuration configuration;
  configuration.engine = engine;
  configuration.look = look;
  configuration.source = clip;
  configuration.destination = destination;
  configuration.codec = codec;
  configuration.progress = [](double) {};
  // Captures finished and result by reference, so exportOnce must not return before this has run.
  // As finished is a plain bool, the completion has to run on the pumping thread, not on a worker.
  configuration.completion = [&](const std::optional<Error>& error, const std::vector<std::string>&) {
    if (error) std::fprintf(stderr, "bench-export: %s\n", error->message.c_str());
    finished = true;
    if (error) result.seconds = -1;
  };
  auto session = media::OVLExportSession::create(std::move(configuration));
  const auto start = std::chrono::steady_clock::now();
  session->start();
  // The cast is unchecked: this program relies on the main queue being the pumped kind, which
  // moves forward when this thread pumps it.
  auto& main = static_cast<exec::PumpedMainQueue&>(*exec::mainQueue());
  while (!finished) main.pumpUntil([&] { return finished; }, std::chrono::seconds(1));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (result.seconds == -1 && !fs::exists(destination)) return result;
  result.seconds = seconds;
  result.sessionFps = session->framesPerSecond();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  std::string preset = "Clean Slate";
  for (int i = 1; i < argc; ++i) {
    // Steps over the value it takes, so a repeated --preset lets the last one win. A --preset with
    // nothing after it is ignored, as are unknown arguments.
    if (std::string_view(argv[i]) == "--preset" && i + 1 < argc) preset = argv[++i];
  }
  const DisplayPreset* look = findPreset(preset);
  if (!look) {
    std::fprintf(stderr, "bench-export: unknown preset '%s'\n", preset.c_str());
    return 2;
  }
  // The process id keeps two runs at the same time out of each other's files.
  const fs::path folder = fs::temp_directory_path() / ("orvelune-bench-export-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path clip = folder / "clip1080.mp4";
  const std::string make = std::string("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=s=") +
                           kSize + ":r=25:d=" + std::to_string(kFrames / 25.0) +
                           " -c:v libx264 -preset veryfast -pix_fmt yuv420p -colorspace bt709 '" + clip.string() + "'";
  if (std::system(make.c_str()) != 0) {
    std::fprintf(stderr, "bench-export: ffmpeg could not make the clip\n");
    return 1;
  }
  Status status;
  std::shared_ptr<gpu::Engine> engine = gpu::Engine::create(nullptr, status);
  if (!engine) {
    std::fprintf(stderr, "bench-export: %s\n", status.message.c_str());
    return 1;
  }
  // Decodes the clip and throws the frames away. This is the baseline subtracted from the
  // decode-and-encode run further down; the checks there and below take a value of 0 or less as no
  // measurement.
  const double decodeOnly = bench::ffmpegSeconds("-i '" + clip.string() + "' -f null -");
  std::printf("%s 25 fps, %d frames through \"%s\" on %s\n", kSize, kFrames, preset.c_str(),
              engine->device()->info().name.c_str());
  if (decodeOnly > 0) std::printf("  ffmpeg decoding the clip alone:          %7.1f fps\n", kFrames / decodeOnly);

  struct Codec {
    const char* name;
    media::OVLExportCodec codec;
    const char* extension;
    // Placed between the input and the quoted output path, so it must hold output options and
    // nothing that names a file. To keep the comparison fair, it has to follow the settings the
    // export uses for the same codec. For H.264, -g 50 allows up to 2 s between keyframes at 25
    // fps.
    const char* ffmpegSettings;
  } codecs[] = {
      {"H.264 High", media::OVLExportCodec::H264, ".mp4",
       "-c:v libx264 -profile:v high -b:v 10368000 -g 50 -pix_fmt yuv420p -f mp4"},
      {"ProRes 422 HQ", media::OVLExportCodec::ProRes422HQ, ".mov",
       "-c:v prores_ks -profile:v 3 -pix_fmt yuv422p10le -f mov"},
  };
  int failures = 0;
  for (const Codec& codec : codecs) {
    const fs::path destination = folder / (std::string("export") + codec.extension);
    const Result result = exportOnce(engine, parametersFor(*look), clip, destination, codec.codec);
    // A failed codec is skipped and the next still runs; the failure shows in the exit code.
    // Whatever the failed export left goes with the folder at the end.
    if (result.seconds <= 0) {
      ++failures;
      continue;
    }
    // Writes ffmpeg.mp4 or ffmpeg.mov beside export.mp4 or export.mov, so the two outputs never
    // share a name.
    const double encode = bench::ffmpegSeconds("-i '" + clip.string() + "' " + codec.ffmpegSettings + " '" +
                                               (folder / (std::string("ffmpeg") + codec.extension)).string() + "'");
    std::printf("%s\n", codec.name);
    std::printf("  export (start to file in place):         %7.1f fps (%.2f s)\n", kFrames / result.seconds,
                result.seconds);
    std::printf("  export, rendering and writing only:      %7.1f fps\n", result.sessionFps);
    if (encode > 0) {
      std::printf("  ffmpeg decoding and encoding the clip:   %7.1f fps\n", kFrames / encode);
      // The difference is a divisor below, so it must be above zero; timing noise could otherwise
      // give a zero or negative encoder time. With 3 s to decode and encode, 0.5 s to decode and a
      // 5 s export, the encoder takes 2.5 s: 50 fps and 50% of the export.
      if (decodeOnly > 0 && encode > decodeOnly) {
        const double encoder = encode - decodeOnly;
        std::printf("  the encoder alone:                       %7.1f fps, %.0f%% of the export's time\n",
                    kFrames / encoder, 100 * encoder / result.seconds);
      }
    }
    fs::remove(destination);
  }
  fs::remove_all(folder);
  // Exit codes: 0 when both exports succeed, 1 when the clip, the engine or an export fails, 2 for
  // an unknown preset.
  return failures == 0 ? 0 : 1;
}
