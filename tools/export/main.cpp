// orvelune-export: renders a movie through a built-in look into a new movie,
// for developers reviewing exports. Not a user feature.
//
//   orvelune-export [--preset NAME] [--codec CODEC] [--warmup SECONDS]
//                   [--loop-blend SECONDS] [--replace] INPUT OUTPUT
//     --preset NAME   a built-in look (default "Living Room TV")
//     --codec CODEC   prores (422 HQ), prores4444, h264 or hevc; without it
//                     ProRes, or H.264 for an OUTPUT named .mp4 or .m4v, as
//                     the application does; ProRes is written as QuickTime
//     --warmup S      seconds of feedback warm-up before the first frame
//     --loop-blend S  seconds over which the end blends into the first frame
//     --replace       replace an existing OUTPUT
//
// Progress goes to standard error; the path written is printed on standard
// output. Errors are one line each on standard error.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "orvelune/engine/engine.h"
#include "orvelune/exec/queue.h"
#include "orvelune/export/export_session.h"
#include "orvelune/presets.h"
#include "ov_fs/file_names.h"

namespace {

using namespace orvelune;

void fail(const std::string& message) { std::fprintf(stderr, "orvelune-export: %s\n", message.c_str()); }

constexpr const char* kUsage =
    "usage: orvelune-export [--preset NAME] [--codec prores|prores4444|h264|hevc]\n"
    "                       [--warmup SECONDS] [--loop-blend SECONDS] [--replace] INPUT OUTPUT\n";

int usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

bool parseSeconds(std::string_view text, double& seconds) {
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), seconds);
  return parsed.ec == std::errc{} && parsed.ptr == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
  std::string preset = "Living Room TV";
  media::OVLExportCodec codec = media::OVLExportCodec::ProRes422HQ;
  double warmup = 0, loopBlend = 0;
  bool replace = false;
  bool codecGiven = false;
  std::vector<std::filesystem::path> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--preset" && value) {
      preset = argv[++i];
    } else if (arg == "--codec" && value) {
      codecGiven = true;
      const std::string_view name = argv[++i];
      if (name == "prores") {
        codec = media::OVLExportCodec::ProRes422HQ;
      } else if (name == "prores4444") {
        codec = media::OVLExportCodec::ProRes4444;
      } else if (name == "h264") {
        codec = media::OVLExportCodec::H264;
      } else if (name == "hevc") {
        codec = media::OVLExportCodec::HEVC;
      } else {
        fail("unknown codec '" + std::string(name) + "'");
        return usage();
      }
    } else if (arg == "--warmup" && value) {
      if (!parseSeconds(argv[++i], warmup)) return usage();
    } else if (arg == "--loop-blend" && value) {
      if (!parseSeconds(argv[++i], loopBlend)) return usage();
    } else if (arg == "--replace") {
      replace = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      fail("unknown option '" + std::string(arg) + "'");
      return usage();
    } else {
      paths.emplace_back(arg);
    }
  }
  if (paths.size() != 2) return usage();
  if (!codecGiven && ov_fs::named_file(paths[1]) == ov_fs::NamedFile::MPEG4) codec = media::OVLExportCodec::H264;
  const DisplayPreset* look = findPreset(preset);
  if (!look) {
    fail("unknown preset '" + preset + "'");
    return 1;
  }
  if (Error problem; !media::OVLExportSession::validateSourceURL(paths[0], &problem)) {
    fail(problem.message);
    return 1;
  }

  Status status;
  std::shared_ptr<gpu::Engine> engine = gpu::Engine::create(nullptr, status);
  if (!engine) {
    fail(status.message);
    return 1;
  }
  bool finished = false;
  int exitCode = 0;
  media::OVLExportSession::Configuration configuration;
  configuration.engine = engine;
  configuration.look = parametersFor(*look);
  configuration.analyzeAudio = true;
  configuration.source = paths[0];
  configuration.destination = paths[1];
  configuration.codec = codec;
  configuration.progress = [](double progress) { std::fprintf(stderr, "\r%3.0f%%", progress * 100); };
  configuration.completion = [&](const std::optional<Error>& error, const std::vector<std::string>& warnings) {
    std::fputs("\r", stderr);
    for (const std::string& warning : warnings) fail("warning: " + warning);
    if (error) {
      fail(error->message.empty() ? "cancelled" : error->message);
      exitCode = 1;
    } else {
      std::printf("%s\n", paths[1].c_str());
    }
    finished = true;
  };
  auto session = media::OVLExportSession::create(std::move(configuration));
  session->setOverwriteExisting(replace);
  session->setFeedbackWarmupSeconds(warmup);
  session->setLoopBlendSeconds(loopBlend);
  session->start();
  auto& main = static_cast<exec::PumpedMainQueue&>(*exec::mainQueue());
  while (!finished) main.pumpUntil([&] { return finished; }, std::chrono::seconds(1));
  return exitCode;
}
