/*
 * Turns text into filled cairo paths. Typeface opens a face with FreeType, lets HarfBuzz shape
 * strings with it and reports advances, bounds and metrics in font units; TextLine scales these to
 * its size, places the glyphs once and fills their outlines when drawn. The mutex of a Typeface
 * guards the FreeType face, because loading a glyph overwrites the face's single glyph slot.
 */
#include "typeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H
#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>

namespace orvelune::idle {

struct Typeface::Handles {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  hb_font_t* font = nullptr;
  double unitsPerHb = 1;       // font units per HarfBuzz position unit
  double unitsPerOutline = 1;  // font units per outline coordinate (26.6 pixels)

  // The HarfBuzz font holds a reference to the face, and the face belongs to the library, hence
  // this order. The null checks serve an open() that gave up halfway.
  ~Handles() {
    if (font != nullptr) hb_font_destroy(font);
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

namespace {

// Unhinted outlines keep their shape at any scale. HarfBuzz gets the same flags, so its advances
// match the outlines drawn.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

void applyAxes(FT_Library library, FT_Face face, const std::vector<AxisValue>& axes) {
  if (axes.empty() || !FT_HAS_MULTIPLE_MASTERS(face)) return;
  FT_MM_Var* variations = nullptr;
  if (FT_Get_MM_Var(face, &variations) != 0) return;
  std::vector<FT_Fixed> coordinates(variations->num_axis);
  for (FT_UInt i = 0; i < variations->num_axis; ++i) {
    const FT_Var_Axis& axis = variations->axis[i];
    // FreeType expects a value for each axis in the font's own order, so axes nobody asked for
    // take their default.
    coordinates[i] = axis.def;
    for (const AxisValue& wanted : axes) {
      if (wanted.tag != axis.tag) continue;
      // Axis values are 16.16 fixed point: 850 becomes 55705600. Values outside the font's range
      // move to its nearest end.
      const auto fixed = FT_Fixed(std::lround(wanted.value * 65536.0));
      coordinates[i] = std::clamp(fixed, axis.minimum, axis.maximum);
    }
  }
  FT_Set_Var_Design_Coordinates(face, FT_UInt(coordinates.size()), coordinates.data());
  FT_Done_MM_Var(library, variations);
}

// Walks a FreeType outline into a cairo path, quadratic arcs as cubics.
struct PathSink {
  cairo_t* cairo;
  double x;
  double y;
  double scale;  // user units per outline coordinate
  FT_Vector last{};
  bool open = false;

  double ux(FT_Pos v) const { return x + double(v) * scale; }
  double uy(FT_Pos v) const { return y + double(v) * scale; }

  static PathSink& of(void* user) { return *static_cast<PathSink*>(user); }
  static int moveTo(const FT_Vector* to, void* user) {
    PathSink& s = of(user);
    // FreeType reports no end of a contour, so the next start closes the one before; appendOutline
    // closes the last. Returning 0 lets the decomposition go on.
    if (s.open) cairo_close_path(s.cairo);
    cairo_move_to(s.cairo, s.ux(to->x), s.uy(to->y));
    s.last = *to;
    s.open = true;
    return 0;
  }
  static int lineTo(const FT_Vector* to, void* user) {
    PathSink& s = of(user);
    cairo_line_to(s.cairo, s.ux(to->x), s.uy(to->y));
    s.last = *to;
    return 0;
  }
  static int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    PathSink& s = of(user);
    const double x0 = double(s.last.x), y0 = double(s.last.y);
    const double cx = double(control->x), cy = double(control->y);
    const double x3 = double(to->x), y3 = double(to->y);
    const auto at = [&](double vx, double vy, double* outX, double* outY) {
      *outX = s.x + vx * s.scale;
      *outY = s.y + vy * s.scale;
    };
    double ax, ay, bx, by, ex, ey;
    // Raises the quadratic curve to the same curve as a cubic, whose control points lie two thirds
    // of the way from each end to the old one. On one axis, start 0, control 6 and end 12 give 4
    // and 8. This needs the current point, which is why each callback updates `last`.
    at(x0 + 2.0 / 3.0 * (cx - x0), y0 + 2.0 / 3.0 * (cy - y0), &ax, &ay);
    at(x3 + 2.0 / 3.0 * (cx - x3), y3 + 2.0 / 3.0 * (cy - y3), &bx, &by);
    at(x3, y3, &ex, &ey);
    cairo_curve_to(s.cairo, ax, ay, bx, by, ex, ey);
    s.last = *to;
    return 0;
  }
  static int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    PathSink& s = of(user);
    cairo_curve_to(s.cairo, s.ux(c1->x), s.uy(c1->y), s.ux(c2->x), s.uy(c2->y), s.ux(to->x), s.uy(to->y));
    s.last = *to;
    return 0;
  }
};

}  // namespace

// Null on any failure that leaves the face unusable; what was created by then is released by the
// Handles destructor. Variation and size are set before the HarfBuzz font is made, since it takes
// its scale and advances from the face.
std::shared_ptr<const Typeface> Typeface::open(const std::filesystem::path& file, unsigned faceIndex,
                                               const std::vector<AxisValue>& axes) {
  std::shared_ptr<Typeface> typeface(new Typeface);
  typeface->handles_ = std::make_unique<Handles>();
  Handles& h = *typeface->handles_;
  if (FT_Init_FreeType(&h.library) != 0) return nullptr;
  if (FT_New_Face(h.library, file.c_str(), FT_Long(faceIndex), &h.face) != 0) return nullptr;
  if (!FT_IS_SCALABLE(h.face) || h.face->units_per_EM == 0) return nullptr;
  applyAxes(h.library, h.face, axes);
  // One pixel per font unit: outlines and advances come in 1/64 units, far
  // finer than anything drawn.
  const FT_UShort upem = h.face->units_per_EM;
  // At 72 dpi a point is a pixel, so a face of 1000 units per em is set to 1000 pixels and one
  // outline coordinate is 1/64 font unit.
  if (FT_Set_Char_Size(h.face, 0, FT_F26Dot6(upem) * 64, 72, 72) != 0) return nullptr;
  typeface->unitsPerEm_ = upem;
  h.unitsPerOutline = double(upem) / (double(h.face->size->metrics.y_ppem) * 64.0);

  h.font = hb_ft_font_create_referenced(h.face);
  if (h.font == nullptr) return nullptr;
  hb_ft_font_set_load_flags(h.font, kLoadFlags);
  // HarfBuzz has to be told to read the face again after changes to its settings.
  hb_ft_font_changed(h.font);
  int scaleX = 0, scaleY = 0;
  hb_font_get_scale(h.font, &scaleX, &scaleY);
  if (scaleX <= 0) return nullptr;
  h.unitsPerHb = double(upem) / double(scaleX);

  FaceMetrics& m = typeface->metrics_;
  hb_font_extents_t extents{};
  if (hb_font_get_h_extents(h.font, &extents) != 0) {
    m.ascender = extents.ascender * h.unitsPerHb;
    m.descender = extents.descender * h.unitsPerHb;
    m.lineGap = extents.line_gap * h.unitsPerHb;
  }
  hb_position_t capHeight = 0;
  if (hb_ot_metrics_get_position(h.font, HB_OT_METRICS_TAG_CAP_HEIGHT, &capHeight) != 0 && capHeight > 0) {
    m.capHeight = capHeight * h.unitsPerHb;
  } else {
    // Fonts without the table entry: the top of the capital H.
    hb_codepoint_t glyph = 0;
    if (hb_font_get_nominal_glyph(h.font, 'H', &glyph) != 0) {
      // glyphBounds takes the mutex itself and uses unitsPerOutline, so that must be set by now
      // and the lock not held.
      if (const std::optional<Rect> box = typeface->glyphBounds(glyph)) m.capHeight = box->y + box->height;
    }
  }
  return typeface;
}

Typeface::~Typeface() = default;

std::vector<ShapedGlyph> Typeface::shape(std::string_view utf8, bool pairKerning) const {
  std::lock_guard lock(mutex_);
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, utf8.data(), int(utf8.size()), 0, int(utf8.size()));
  hb_buffer_guess_segment_properties(buffer);
  std::vector<hb_feature_t> features;
  // Letter-spaced text goes without kerning and ligatures, so the added spacing stays even and a
  // ligature cannot swallow a gap.
  if (!pairKerning) {
    for (const char* name : {"kern", "liga", "clig"}) {
      features.push_back({hb_tag_from_string(name, 4), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END});
    }
  }
  hb_shape(handles_->font, buffer, features.data(), unsigned(features.size()));
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
  std::vector<ShapedGlyph> glyphs(count);
  const double k = handles_->unitsPerHb;
  for (unsigned i = 0; i < count; ++i) {
    // After shaping, `codepoint` holds a glyph index, not a character. The values are copied
    // because both arrays belong to the buffer destroyed below.
    glyphs[i] = {info[i].codepoint, position[i].x_advance * k, position[i].x_offset * k, position[i].y_offset * k};
  }
  hb_buffer_destroy(buffer);
  return glyphs;
}

std::optional<Rect> Typeface::glyphBounds(std::uint32_t glyph) const {
  std::lock_guard lock(mutex_);
  FT_Face face = handles_->face;
  // A space has no outline points and therefore no bounds, though it still has an advance.
  if (FT_Load_Glyph(face, glyph, kLoadFlags) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE ||
      face->glyph->outline.n_points == 0) {
    return std::nullopt;
  }
  FT_BBox box{};
  FT_Outline_Get_BBox(&face->glyph->outline, &box);
  const double k = handles_->unitsPerOutline;
  return Rect{box.xMin * k, box.yMin * k, double(box.xMax - box.xMin) * k, double(box.yMax - box.yMin) * k};
}

// Only adds to the current path; the caller starts the path and fills it.
void Typeface::appendOutline(cairo_t* cairo, std::uint32_t glyph, double x, double y, double scale) const {
  std::lock_guard lock(mutex_);
  FT_Face face = handles_->face;
  if (FT_Load_Glyph(face, glyph, kLoadFlags) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return;
  static const FT_Outline_Funcs funcs{&PathSink::moveTo, &PathSink::lineTo, &PathSink::conicTo, &PathSink::cubicTo,
                                      0, 0};
  PathSink sink{cairo, x, y, scale * handles_->unitsPerOutline};
  FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
  if (sink.open) cairo_close_path(cairo);
}

// Without a face the line stays empty, measures 0 and draws nothing. No `kerning` value means the
// font's own kerning; any value, 0.0 included, turns that off and is added after each glyph.
TextLine::TextLine(Font font, std::string_view utf8, std::optional<double> kerning) : font_(std::move(font)) {
  if (font_.face == nullptr) return;
  const Typeface& face = *font_.face;
  const double scale = font_.size / face.unitsPerEm();
  const double spacing = kerning.value_or(0.0);
  double pen = 0;
  bool any = false;
  double left = 0, bottom = 0, right = 0, top = 0;
  for (const ShapedGlyph& g : face.shape(utf8, !kerning.has_value())) {
    const Placed placed{g.glyph, pen + g.xOffset * scale, g.yOffset * scale};
    glyphs_.push_back(placed);
    if (const std::optional<Rect> box = face.glyphBounds(g.glyph)) {
      const double x0 = placed.x + box->x * scale, y0 = placed.y + box->y * scale;
      const double x1 = x0 + box->width * scale, y1 = y0 + box->height * scale;
      // The first box is taken as it is; merging it with the initial zeros would stretch the
      // bounds to the origin.
      left = any ? std::min(left, x0) : x0;
      bottom = any ? std::min(bottom, y0) : y0;
      right = any ? std::max(right, x1) : x1;
      top = any ? std::max(top, y1) : y1;
      any = true;
    }
    pen += g.advance * scale + spacing;
  }
  // Takes off the spacing after the last glyph: three advances of 10 with spacing 4 move the pen
  // to 42, and the width is 38.
  width_ = glyphs_.empty() ? 0 : pen - spacing;
  if (any) bounds_ = {left, bottom, right - left, top - bottom};
}

double TextLine::capHeight() const {
  return font_.face ? font_.face->metrics().capHeight * font_.size / font_.face->unitsPerEm() : 0;
}

double TextLine::lineHeight() const {
  if (!font_.face) return 0;
  const FaceMetrics& m = font_.face->metrics();
  // The descender is negative below the baseline, so subtracting it adds height. With 900, -250
  // and a gap of 50 at 1000 units per em, size 14 gives 16.8.
  return (m.ascender - m.descender + m.lineGap) * font_.size / font_.face->unitsPerEm();
}

double TextLine::descent() const {
  return font_.face ? -font_.face->metrics().descender * font_.size / font_.face->unitsPerEm() : 0;
}

void TextLine::draw(cairo_t* cairo, double x, double baseline, const Rgba& colour) const {
  if (!font_.face || glyphs_.empty()) return;
  const double scale = font_.size / font_.face->unitsPerEm();
  cairo_save(cairo);
  cairo_new_path(cairo);
  // The glyphs form one path and are filled once, so a translucent colour does not darken where
  // they overlap. The winding rule keeps overlapping contours of the same direction solid.
  for (const Placed& g : glyphs_) font_.face->appendOutline(cairo, g.glyph, x + g.x, baseline + g.y, scale);
  cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_WINDING);
  setSource(cairo, colour);
  cairo_fill(cairo);
  cairo_restore(cairo);
}

void setSource(cairo_t* cairo, const Rgba& colour) {
  // Rounds to the 256 levels of an 8-bit channel: 0.35 becomes 89/255.
  const auto level = [](double c) { return std::round(std::clamp(c, 0.0, 1.0) * 255.0) / 255.0; };
  cairo_set_source_rgba(cairo, level(colour.red), level(colour.green), level(colour.blue), level(colour.alpha));
}

std::size_t codePointCount(std::string_view utf8) {
  // Counts the bytes that do not continue a UTF-8 sequence, so the three bytes of U+25B6 count
  // once.
  return std::size_t(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (std::uint8_t(c) & 0xC0) != 0x80; }));
}

}  // namespace orvelune::idle
