// orvelune-contact-sheet: every built-in look on the test card in one PNG,
// each tile labelled with its preset's name, for developers judging the
// catalogue. Not a user feature.
//
//   orvelune-contact-sheet [--tile WxH] [--frames N] [--columns N]
//                          [--preset NAME]... [--replace] OUTPUT
//     --tile WxH      the size each look renders at (default 320x240)
//     --frames N      frames rendered per look before its tile is taken
//                     (default 30), so that feedback looks have built up
//     --columns N     tiles per row (default 12, fewer for fewer looks)
//     --preset NAME   only these looks, in this order (default all of them)
//     --replace       replace an existing OUTPUT
//
// Progress goes to standard error. A look the engine cannot render gets a
// marked tile, its error one line on standard error and the exit status 1;
// the sheet is written all the same. The path written is printed on
// standard output.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "orvelune/media/export_file.h"
#include "orvelune/presets.h"
#include "still_render.h"
#include "test_card.h"

namespace {

using namespace orvelune;

constexpr int kGap = 4;
constexpr int kDefaultColumns = 12;

void fail(const std::string& message) {
  std::fprintf(stderr, "orvelune-contact-sheet: %s\n", message.c_str());
}

int usage() {
  std::fputs(
      "usage: orvelune-contact-sheet [--tile WxH] [--frames N] [--columns N]\n"
      "                              [--preset NAME]... [--replace] OUTPUT\n",
      stderr);
  return 2;
}

std::uint8_t byte(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

class Sheet {
 public:
  Sheet(int tileWidth, int tileHeight, int columns, int count)
      : tileWidth_(tileWidth),
        tileHeight_(tileHeight),
        labelHeight_(std::max(12, tileHeight / 14)),
        columns_(columns) {
    const int rows = (count + columns - 1) / columns;
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kGap + columns * cellWidth(),
                                          kGap + rows * cellHeight());
    cairo_ = cairo_create(surface_);
    cairo_set_source_rgb(cairo_, 0.12, 0.12, 0.12);
    cairo_paint(cairo_);
    cairo_select_font_face(cairo_, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
  }
  ~Sheet() {
    cairo_destroy(cairo_);
    cairo_surface_destroy(surface_);
  }
  Sheet(const Sheet&) = delete;
  Sheet& operator=(const Sheet&) = delete;

  bool ok() const { return cairo_status(cairo_) == CAIRO_STATUS_SUCCESS; }

  void place(int index, const tools::StillImage& picture, std::string_view label) {
    const auto [x, y] = corner(index);
    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int row = 0; row < tileHeight_; ++row) {
      auto* line = reinterpret_cast<std::uint32_t*>(data + std::size_t(y + row) * stride) + x;
      for (int column = 0; column < tileWidth_; ++column) {
        const float* p = &picture.pixels[(std::size_t(row) * picture.width + column) * 4];
        line[column] = 0xff000000u | std::uint32_t{byte(p[0])} << 16 |
                       std::uint32_t{byte(p[1])} << 8 | byte(p[2]);
      }
    }
    cairo_surface_mark_dirty(surface_);
    write(index, label, false);
  }

  void markFailed(int index, std::string_view label) {
    const auto [x, y] = corner(index);
    cairo_set_source_rgb(cairo_, 0.45, 0.05, 0.05);
    cairo_rectangle(cairo_, x, y, tileWidth_, tileHeight_);
    cairo_fill(cairo_);
    write(index, label, true);
  }

  bool writePng(const std::filesystem::path& path) {
    cairo_surface_flush(surface_);
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
  }

 private:
  int cellWidth() const { return tileWidth_ + kGap; }
  int cellHeight() const { return tileHeight_ + labelHeight_ + kGap; }
  std::pair<int, int> corner(int index) const {
    return {kGap + index % columns_ * cellWidth(), kGap + index / columns_ * cellHeight()};
  }

  // The name under its tile, made smaller until it fits the tile's width.
  void write(int index, std::string_view label, bool failed) {
    const auto [x, y] = corner(index);
    const std::string text = std::string(label) + (failed ? " (failed)" : "");
    double size = labelHeight_ * 0.75;
    cairo_text_extents_t extents;
    for (;;) {
      cairo_set_font_size(cairo_, size);
      cairo_text_extents(cairo_, text.c_str(), &extents);
      if (extents.x_advance <= tileWidth_ - 4 || size < 6) break;
      size *= 0.9;
    }
    if (failed) {
      cairo_set_source_rgb(cairo_, 1.0, 0.45, 0.45);
    } else {
      cairo_set_source_rgb(cairo_, 0.92, 0.92, 0.92);
    }
    cairo_move_to(cairo_, x + 2, y + tileHeight_ + labelHeight_ * 0.78);
    cairo_show_text(cairo_, text.c_str());
  }

  int tileWidth_, tileHeight_, labelHeight_, columns_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cairo_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  std::uint32_t tileWidth = 320, tileHeight = 240;
  int frames = 30, columns = 0;
  bool replace = false;
  std::vector<const DisplayPreset*> presets;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg == "--tile" && value) {
      if (!tools::parseSize(argv[++i], tileWidth, tileHeight)) return usage();
    } else if (arg == "--frames" && value) {
      if (!tools::parseCount(argv[++i], 1, 10000, frames)) return usage();
    } else if (arg == "--columns" && value) {
      if (!tools::parseCount(argv[++i], 1, 1000, columns)) return usage();
    } else if (arg == "--preset" && value) {
      const DisplayPreset* preset = findPreset(argv[++i]);
      if (!preset) {
        fail("unknown preset '" + std::string(argv[i]) + "'");
        return 1;
      }
      presets.push_back(preset);
    } else if (arg == "--replace") {
      replace = true;
    } else if (arg == "--help" || arg == "-h") {
      usage();
      return 0;
    } else if (arg.size() > 1 && arg[0] == '-') {
      fail("unknown option '" + std::string(arg) + "'");
      return usage();
    } else {
      paths.emplace_back(arg);
    }
  }
  if (paths.size() != 1) return usage();
  if (!tools::hasPngExtension(paths[0])) {
    fail("the output must be a .png file");
    return 1;
  }
  if (presets.empty()) {
    for (const DisplayPreset& preset : displayPresets()) presets.push_back(&preset);
  }
  const int count = static_cast<int>(presets.size());
  if (columns == 0) columns = std::min(kDefaultColumns, count);

  // Refused outputs cost no rendering.
  media::ExportFile file;
  if (Status status = file.prepare(paths[0], {}, replace); status.failed) {
    fail(status.message);
    return 1;
  }
  std::string error;
  const auto renderer = tools::StillRenderer::create(error);
  if (!renderer) {
    fail(error);
    return 1;
  }
  const tools::StillImage card{tileWidth, tileHeight, tools::drawTestCard(tileWidth, tileHeight)};
  Sheet sheet(static_cast<int>(tileWidth), static_cast<int>(tileHeight), columns, count);
  if (!sheet.ok()) {
    fail("cannot make a sheet of that size");
    return 1;
  }
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    const DisplayPreset& preset = *presets[std::size_t(i)];
    std::fprintf(stderr, "orvelune-contact-sheet: %d/%d %.*s\n", i + 1, count,
                 static_cast<int>(preset.name.size()), preset.name.data());
    tools::StillImage rendered;
    if (renderer->render(parametersFor(preset), card, frames, rendered, error)) {
      sheet.place(i, rendered, preset.name);
    } else {
      fail(std::string(preset.name) + ": " + error);
      sheet.markFailed(i, preset.name);
      ++failures;
    }
  }
  if (!sheet.writePng(file.workingFile())) {
    fail("cannot write " + file.workingFile().string());
    return 1;
  }
  if (Status status = file.publish(); status.failed) {
    fail(status.message);
    return 1;
  }
  std::printf("%s\n", file.destination().c_str());
  if (failures > 0) fail(std::to_string(failures) + " of " + std::to_string(count) + " looks failed");
  return failures > 0 ? 1 : 0;
}
