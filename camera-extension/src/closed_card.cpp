/*
 * Paints the closed card in memory: ground and bars as rectangles, then two lines of text.
 * `drawLine` has HarfBuzz choose and place the glyphs and FreeType turn their outlines into spans,
 * which `drawSpans` lays over the card through the same `blend` the rectangles use. Positions
 * count from the bottom-left corner as in FreeType, while the buffer's rows count from the top, so
 * both paths flip the row. Once the buffer exists, a failure with the font or the text still
 * returns the card as far as it is painted.
 */
#include "closed_card.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace orvelune::camera {

namespace {

// The clipping and row flips below use these constants, not the buffer's own size, so a buffer
// given to the helpers must measure exactly this.
constexpr std::uint32_t kCardWidth = 1920;
constexpr std::uint32_t kCardHeight = 1080;

// Components run from 0 to 1 and are not premultiplied; `blend` multiplies them by alpha.
struct Colour {
  double red, green, blue, alpha = 1;
};

constexpr Colour kBackground{0.04, 0.035, 0.03};
constexpr Colour kBars[7] = {
    {0.45, 0.45, 0.45}, {0.45, 0.45, 0}, {0, 0.45, 0.45}, {0, 0.45, 0}, {0.45, 0, 0.45}, {0.45, 0, 0}, {0, 0, 0.45},
};
// Bottom and height add up to 1080, so the bars reach the top edge. The lower edge falls inside a
// pixel: row 410 spans 669 to 670 and is covered by 0.4.
constexpr double kBarBottom = 669.6;
constexpr double kBarHeight = 410.4;
constexpr Colour kTitleColour{0.93, 0.92, 0.88};
constexpr Colour kSubtitleColour{0.93, 0.92, 0.88, 0.6};
constexpr double kTitleSize = 84;
constexpr double kTitleBaseline = 388.8;
constexpr double kSubtitleSize = 30;
constexpr double kSubtitleBaseline = 291.6;
// The closed card's face: a bold of the interface font at its normal width.
constexpr double kWeight = 700;
constexpr double kWidthAxis = 100;

// Lays `coverage` (0…1) of `colour` over one premultiplied BGRA pixel.
void blend(std::uint8_t* pixel, const Colour& colour, double coverage) {
  const double a = colour.alpha * coverage;
  if (a <= 0) return;
  const double source[4] = {colour.blue, colour.green, colour.red, 1};
  for (int channel = 0; channel < 4; ++channel) {
    // Source over destination, with alpha treated as a fourth colour of value 1. On an opaque
    // pixel alpha stays 255: at a = 0.3 it is 76.5 + 178.5.
    const double value = source[channel] * a * 255 + pixel[channel] * (1 - a);
    pixel[channel] = std::uint8_t(std::clamp(std::lround(value), 0L, 255L));
  }
}

// Length of the part of from…to that lies in the one-unit cell starting at `cellFrom`; a cell
// outside gives a negative difference, clamped to 0.
double overlap(double from, double to, double cellFrom) {
  return std::clamp(std::min(to, cellFrom + 1) - std::max(from, cellFrom), 0.0, 1.0);
}

// A rectangle in card coordinates (origin bottom-left), its edges shaded by
// how much of each pixel they cover.
void fillRect(PixelBuffer& card, double x, double y, double width, double height, const Colour& colour) {
  const int firstColumn = std::max(0, int(std::floor(x)));
  const int lastColumn = std::min(int(kCardWidth) - 1, int(std::ceil(x + width)) - 1);
  // The top edge in card coordinates becomes the first row. For the bars, y = 669.6 and height
  // 410.4 give rows 0 to 410.
  const int firstRow = std::max(0, int(std::floor(kCardHeight - (y + height))));
  const int lastRow = std::min(int(kCardHeight) - 1, int(std::ceil(kCardHeight - y)) - 1);
  std::uint8_t solid[4] = {0, 0, 0, 0};
  blend(solid, colour, 1);
  for (int row = firstRow; row <= lastRow; ++row) {
    const double rowCover = overlap(y, y + height, double(kCardHeight) - 1 - row);
    std::uint8_t* pixels = card.row(std::uint32_t(row));
    for (int column = firstColumn; column <= lastColumn; ++column) {
      const double cover = rowCover * overlap(x, x + width, column);
      // At full cover an opaque colour leaves nothing of the old pixel, so the bytes blended once
      // into `solid` can be copied.
      if (cover >= 1 && colour.alpha >= 1) {
        std::memcpy(pixels + column * 4, solid, 4);
      } else {
        blend(pixels + column * 4, colour, cover);
      }
    }
  }
}

struct FreeTypeDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
  void operator()(FT_Face face) const { FT_Done_Face(face); }
  void operator()(hb_font_t* font) const { hb_font_destroy(font); }
  void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
};
// Takes the handle type, itself a pointer, and strips the pointer for `unique_ptr`; the overloads
// of the deleter then pick the matching release call.
template <typename T>
using Owned = std::unique_ptr<std::remove_pointer_t<T>, FreeTypeDeleter>;

// A face without variation axes makes the query fail and stays as it is. Design coordinates are
// 16.16 fixed point, so weight 700 is 45'875'200. Other axes keep their default, and the clamp
// holds a request within what the font offers: a weight axis ending at 600 would get 600.
void setAxes(FT_Library library, FT_Face face) {
  FT_MM_Var* axes = nullptr;
  if (FT_Get_MM_Var(face, &axes) != 0) return;
  std::vector<FT_Fixed> coordinates(axes->num_axis);
  for (FT_UInt i = 0; i < axes->num_axis; ++i) {
    const FT_Var_Axis& axis = axes->axis[i];
    coordinates[i] = axis.def;
    if (axis.tag == FT_MAKE_TAG('w', 'g', 'h', 't')) coordinates[i] = FT_Fixed(kWeight * 65536);
    if (axis.tag == FT_MAKE_TAG('w', 'd', 't', 'h')) coordinates[i] = FT_Fixed(kWidthAxis * 65536);
    coordinates[i] = std::clamp(coordinates[i], axis.minimum, axis.maximum);
  }
  FT_Set_Var_Design_Coordinates(face, FT_UInt(coordinates.size()), coordinates.data());
  FT_Done_MM_Var(library, axes);
}

struct SpanTarget {
  PixelBuffer* card;
  Colour colour;
};

void drawSpans(int y, int count, const FT_Span* spans, void* user) {
  auto* target = static_cast<SpanTarget*>(user);
  // FreeType's y grows upwards, so y = 0 is row 1079.
  const int row = int(kCardHeight) - 1 - y;
  if (row < 0 || row >= int(kCardHeight)) return;
  std::uint8_t* pixels = target->card->row(std::uint32_t(row));
  for (int i = 0; i < count; ++i) {
    for (int x = spans[i].x; x < spans[i].x + spans[i].len && x < int(kCardWidth); ++x) {
      if (x >= 0) blend(pixels + x * 4, target->colour, spans[i].coverage / 255.0);
    }
  }
}

// One line of `text`, centred by the width of its glyphs' outlines, with its
// baseline at `baseline` (card coordinates).
void drawLine(PixelBuffer& card, FT_Face face, const char* text, double size, double baseline,
              const Colour& colour) {
  // The size is in 1/64 point, and at 72 dpi a point is a pixel: 84 becomes 5376. This has to
  // precede the HarfBuzz font, which takes its scale from the face when it is made.
  if (FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(size * 64)), 72, 72) != 0) return;
  const Owned<hb_font_t*> font(hb_ft_font_create_referenced(face));
  // The same flag as in the glyph loads below, so that the advances fit the unhinted outlines.
  hb_ft_font_set_load_flags(font.get(), FT_LOAD_NO_HINTING);
  const Owned<hb_buffer_t*> buffer(hb_buffer_create());
  hb_buffer_add_utf8(buffer.get(), text, -1, 0, -1);
  hb_buffer_guess_segment_properties(buffer.get());
  hb_shape(font.get(), buffer.get(), nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer.get(), &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);

  // Pen positions in 26.6 units from the line's origin.
  struct Placed {
    unsigned glyph;
    FT_Pos x, y;
  };
  std::vector<Placed> placed;
  FT_Pos penX = 0, penY = 0;
  FT_Pos inkLeft = 0, inkRight = 0;
  bool inked = false;
  for (unsigned i = 0; i < count; ++i) {
    // After shaping, `codepoint` holds a glyph index, not a character. Offsets shift this glyph
    // alone, while advances move the pen for those that follow.
    placed.push_back({glyphs[i].codepoint, penX + positions[i].x_offset, penY + positions[i].y_offset});
    penX += positions[i].x_advance;
    penY += positions[i].y_advance;
    if (FT_Load_Glyph(face, glyphs[i].codepoint, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
    // A space has no points and so no ink, but its advance has already been added above.
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_points == 0) continue;
    FT_BBox box;
    FT_Outline_Get_BBox(&face->glyph->outline, &box);
    const FT_Pos left = placed.back().x + box.xMin, right = placed.back().x + box.xMax;
    inkLeft = inked ? std::min(inkLeft, left) : left;
    inkRight = inked ? std::max(inkRight, right) : right;
    inked = true;
  }
  const double width = double(inkRight - inkLeft) / 64;
  const FT_Pos originX = FT_Pos(std::lround((kCardWidth - width) * 0.5 * 64));
  const FT_Pos originY = FT_Pos(std::lround(baseline * 64));

  SpanTarget target{&card, colour};
  FT_Raster_Params params{};
  // In direct mode the rasteriser passes spans to `drawSpans` instead of filling a bitmap, and the
  // clip box keeps them within the card.
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
  params.gray_spans = drawSpans;
  params.user = &target;
  params.clip_box = {0, 0, FT_Pos(kCardWidth), FT_Pos(kCardHeight)};
  FT_Library library = face->glyph->library;
  for (const Placed& glyph : placed) {
    // The face has a single glyph slot that each load overwrites, so the outlines measured above
    // must be loaded again. Moving the outline in place is fine for the same reason.
    if (FT_Load_Glyph(face, glyph.glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) continue;
    FT_Outline_Translate(&face->glyph->outline, originX + glyph.x, originY + glyph.y);
    FT_Outline_Render(library, &face->glyph->outline, &params);
  }
}

std::filesystem::path programFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program.parent_path();
}

}  // namespace

PixelBufferRef drawClosedCard(const std::filesystem::path& fontFile) {
  const std::shared_ptr<PixelBuffer> card = PixelBuffer::create(kCardWidth, kCardHeight);
  if (card == nullptr) return nullptr;
  fillRect(*card, 0, 0, kCardWidth, kCardHeight, kBackground);
  const double barWidth = double(kCardWidth) / 7;
  // Each bar runs one pixel under the next. The first border lies at 274.29, and without the extra
  // pixel the dark ground would show through column 274, which neither bar fills alone. This
  // relies on painting from left to right.
  for (int i = 0; i < 7; ++i) fillRect(*card, i * barWidth, kBarBottom, barWidth + 1, kBarHeight, kBars[i]);

  FT_Library rawLibrary = nullptr;
  if (FT_Init_FreeType(&rawLibrary) != 0) return card;
  // Declared before the face, so it is released after it; the face must not be released once its
  // library is gone.
  const Owned<FT_Library> library(rawLibrary);
  FT_Face rawFace = nullptr;
  if (fontFile.empty() || FT_New_Face(library.get(), fontFile.c_str(), 0, &rawFace) != 0) {
    std::fprintf(stderr, "orvelune: camera: the closed card's font cannot be read: %s\n", fontFile.c_str());
    return card;
  }
  const Owned<FT_Face> face(rawFace);
  // Must come before `drawLine`, whose glyph shapes and advances depend on the chosen weight and
  // width.
  setAxes(library.get(), face.get());
  drawLine(*card, face.get(), kClosedCardTitle, kTitleSize, kTitleBaseline, kTitleColour);
  drawLine(*card, face.get(), kClosedCardSubtitle, kSubtitleSize, kSubtitleBaseline, kSubtitleColour);
  return card;
}

std::filesystem::path cardFontFile() {
  const std::filesystem::path candidates[] = {
      programFolder() / ".." / "share" / "orvelune" / "Fonts" / "Archivo.ttf",
      std::filesystem::path(ORVELUNE_RESOURCE_DIR) / "Fonts" / "Archivo.ttf",
  };
  for (const std::filesystem::path& candidate : candidates) {
    // With the error argument a path that cannot be examined counts as absent instead of throwing.
    // If neither file exists, the empty path makes `drawClosedCard` leave out the texts.
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate.lexically_normal();
  }
  return {};
}

}  // namespace orvelune::camera
