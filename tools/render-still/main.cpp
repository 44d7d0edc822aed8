// orvelune-render-still: renders one still picture through a look, for
// developers. Not a user feature.
//
//   orvelune-render-still [--preset NAME] [--set key=value]... [--frames N] [--replace]
//                         [INPUT [OUTPUT]]
//     INPUT   any picture OpenImageIO reads; without it, the test card
//     OUTPUT  a 16-bit RGBA PNG of the input's size; without it, a new file
//             "orvelune-still.png" (or "-2", "-3" …) in the current folder
//     --preset NAME    a built-in look (default "Living Room TV")
//     --set key=value  one parameter of the look, after the preset; values
//                      are numbers, true/false or a choice's option name
//     --frames N       render N frames of the still (default 1) and keep the
//                      last, so that feedback has built up
//     --replace        replace an existing OUTPUT
//   orvelune-render-still --draw-test-card [--size WxH] [--replace] OUTPUT
//     writes the test card (default 1440x1080) as a 16-bit RGBA PNG
//
// The path written is printed on standard output; errors go to standard
// error as one line each.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "orvelune/look.h"
#include "orvelune/media/export_file.h"
#include "orvelune/parameters.h"
#include "orvelune/presets.h"
#include "arguments.h"
#include "still_image.h"
#include "still_render.h"
#include "test_card.h"

namespace {

namespace fs = std::filesystem;
using namespace orvelune;

constexpr std::string_view kProgram = "orvelune-render-still";
constexpr std::uint32_t kCardWidth = 1440, kCardHeight = 1080;

void fail(const std::string& message) {
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(kProgram.size()), kProgram.data(),
               message.c_str());
}

int usage() {
  std::fputs(
      "usage: orvelune-render-still [--preset NAME] [--set key=value]... [--frames N] [--replace]\n"
      "                             [INPUT [OUTPUT]]\n"
      "       orvelune-render-still --draw-test-card [--size WxH] [--replace] OUTPUT\n",
      stderr);
  return 2;
}

struct Options {
  std::string preset = "Living Room TV";
  std::vector<std::string> settings;
  int frames = 1;
  bool replace = false;
  bool drawCard = false;
  std::uint32_t cardWidth = kCardWidth, cardHeight = kCardHeight;
  std::vector<std::string> paths;
};

// One --set: a known key and a value of its kind; values outside the range
// are clamped, with a note.
bool applySetting(CRTParameters& look, std::string_view setting) {
  const auto equals = setting.find('=');
  if (equals == std::string_view::npos) {
    fail("--set needs key=value, not '" + std::string(setting) + "'");
    return false;
  }
  const std::string_view key = setting.substr(0, equals), text = setting.substr(equals + 1);
  const auto id = findParam(key);
  if (!id) {
    fail("unknown parameter '" + std::string(key) + "'");
    return false;
  }
  const ParamDescriptor& row = descriptor(*id);
  double value = 0.0;
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
  if (parsed.ec != std::errc{} || parsed.ptr != text.data() + text.size()) {
    bool known = false;
    if (text == "true" || text == "false") {
      value = text == "true" ? 1.0 : 0.0;
      known = true;
    }
    const auto options = choiceOptions(*id);
    for (std::size_t i = 0; i < options.size() && !known; ++i) {
      if (options[i] == text) {
        value = static_cast<double>(i);
        known = true;
      }
    }
    if (!known) {
      fail("'" + std::string(text) + "' is not a value of " + std::string(key));
      return false;
    }
  }
  setValue(look, *id, value);
  if (getValue(look, *id) != value && (value < row.minimum || value > row.maximum)) {
    std::fprintf(stderr, "%.*s: note: %.*s is kept within %g … %g\n",
                 static_cast<int>(kProgram.size()), kProgram.data(), static_cast<int>(key.size()),
                 key.data(), row.minimum, row.maximum);
  }
  return true;
}

// "orvelune-still.png" in the current folder, or the first numbered name
// that is free: the default output never replaces anything.
fs::path freshOutputName() {
  fs::path name = "orvelune-still.png";
  for (int n = 2; fs::exists(fs::symlink_status(name)); ++n) {
    name = "orvelune-still-" + std::to_string(n) + ".png";
  }
  return name;
}

// The output goes through an export file: prepared before the render, so a
// refused output costs no rendering, written into its working folder, then
// moved into place.
bool prepare(media::ExportFile& file, const fs::path& output, const fs::path& input,
             bool replace) {
  std::vector<fs::path> inputs;
  if (!input.empty()) inputs.push_back(input);
  if (Status status = file.prepare(output, std::move(inputs), replace); status.failed) {
    fail(status.message);
    return false;
  }
  return true;
}

bool publish(media::ExportFile& file, const tools::StillImage& image) {
  std::string error;
  if (!tools::writePng16(file.workingFile(), image, error)) {
    fail(error);
    return false;
  }
  if (Status status = file.publish(); status.failed) {
    fail(status.message);
    return false;
  }
  std::printf("%s\n", file.destination().c_str());
  return true;
}

bool render(const CRTParameters& look, const tools::StillImage& in, int frames,
            tools::StillImage& out) {
  std::string error;
  const auto renderer = tools::StillRenderer::create(error);
  if (!renderer || !renderer->render(look, in, frames, out, error)) {
    fail(error);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--preset") {
      const char* v = value();
      if (!v) return usage();
      options.preset = v;
    } else if (arg == "--set") {
      const char* v = value();
      if (!v) return usage();
      options.settings.emplace_back(v);
    } else if (arg == "--frames") {
      const char* v = value();
      if (!v || !tools::parseCount(v, 1, 10000, options.frames)) return usage();
    } else if (arg == "--replace") {
      options.replace = true;
    } else if (arg == "--draw-test-card") {
      options.drawCard = true;
    } else if (arg == "--size") {
      const char* v = value();
      if (!v || !tools::parseSize(v, options.cardWidth, options.cardHeight)) return usage();
    } else if (arg == "--help" || arg == "-h") {
      usage();
      return 0;
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      fail("unknown option '" + std::string(arg) + "'");
      return usage();
    } else {
      options.paths.emplace_back(arg);
    }
  }

  if (options.drawCard) {
    if (options.paths.size() != 1) return usage();
    const fs::path output = options.paths[0];
    if (!tools::hasPngExtension(output)) {
      fail("the output must be a .png file");
      return 1;
    }
    media::ExportFile file;
    if (!prepare(file, output, {}, options.replace)) return 1;
    const tools::StillImage card{options.cardWidth, options.cardHeight,
                                 tools::drawTestCard(options.cardWidth, options.cardHeight)};
    return publish(file, card) ? 0 : 1;
  }

  if (options.paths.size() > 2) return usage();
  const fs::path input = options.paths.empty() ? fs::path() : fs::path(options.paths[0]);
  const fs::path output = options.paths.size() == 2 ? fs::path(options.paths[1]) : freshOutputName();
  if (!tools::hasPngExtension(output)) {
    fail("the output must be a .png file");
    return 1;
  }
  const DisplayPreset* preset = findPreset(options.preset);
  if (!preset) {
    fail("unknown preset '" + options.preset + "'");
    return 1;
  }
  CRTParameters look = parametersFor(*preset);
  for (const std::string& setting : options.settings) {
    if (!applySetting(look, setting)) return 1;
  }

  tools::StillImage picture;
  if (input.empty()) {
    picture = {kCardWidth, kCardHeight, tools::drawTestCard(kCardWidth, kCardHeight)};
  } else if (std::string error; !tools::readStill(input, picture, error)) {
    fail(error);
    return 1;
  }
  media::ExportFile file;
  if (!prepare(file, output, input, options.replace)) return 1;
  tools::StillImage rendered;
  if (!render(look, picture, options.frames, rendered)) return 1;
  return publish(file, rendered) ? 0 : 1;
}
