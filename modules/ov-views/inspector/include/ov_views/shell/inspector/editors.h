// The inspector's editors apart from drawing: which editor is open, the
// drags they keep, and the arithmetic of colours, gradients and qualifier
// windows that the editors' widgets and their tests share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ov_model/model/color_palette.h"
#include "ov_model/model/edit_sources.h"
#include "ov_model/model/qualifier.h"

class QPainter;
class QRectF;

namespace ov_model::model {
class Model;
}

namespace ov_views::shell::inspector::editors {

using Model = ov_model::model::Model;

// The editor shown in the inspector's popover: a colour, a palette or a
// qualifier window.
using Editor = std::variant<ov_model::ColorSource, ov_model::PaletteSource, ov_model::QualifierSource>;

// What the editor's popover is called, to a screen reader: the colour's
// name, "Colorizer palette" or "Synth palette", "Loop key" or "Input key",
// "Window qualifier".
std::string editor_title(const Model& model, const Editor& editor);

// A stop being dragged on a gradient rail and where it was at the press.
struct GradientDrag {
  std::uint64_t id = 0;
  double start = 0;
};

// The handle a qualifier drag moves and the window when it was grabbed.
struct QualifierDrag {
  ov_model::QualifierHandle handle = ov_model::QualifierHandle::Band;
  ov_model::QualifierRange start;
};

// ---- Colours ----

// "#RRGGBB" of a colour in hue degrees, saturation and value.
std::string hex_text(double hue, double saturation, double value);
// A typed 0xRRGGBB as hue, saturation and value; a grey or black keeps
// `current_hue`.
ov_model::Hsv hex_to_hsv(std::uint32_t rgb, double current_hue);

// ---- Palettes ----

std::string gradient_prefix(ov_model::PaletteSource palette);
std::string palette_mode_key(ov_model::PaletteSource palette);
std::uint32_t custom_gradient_mode(ov_model::PaletteSource palette);
// The mode parameter's value truncated; 0 when the key is missing.
std::int32_t palette_mode(const Model& model, ov_model::PaletteSource palette);
// The palette's gradient as the working values hold it: two to four stops.
ov_model::ColorGradient read_gradient(const Model& model, ov_model::PaletteSource palette);
// "3 colors" in custom-gradient mode, else the mode's option text.
std::string palette_summary(const Model& model, ov_model::PaletteSource palette);
// The palette as the row's preview strip samples it.
ov_model::ColorPalette palette_description(const Model& model, ov_model::PaletteSource palette);
// The colour the preview strip shows at brightness t.
ov_model::Rgb palette_preview(const Model& model, ov_model::PaletteSource palette, double t);
// The stop whose marker is within 12 px of x on the 240 px rail; the nearer
// of two, the earlier one on a tie.
std::optional<std::uint64_t> pick_stop(const ov_model::ColorGradient& gradient, double x);
// "Mono", "Neon", "Warm" or "Pastel"; any other name gives black to white.
ov_model::ColorGradient preset_gradient(std::string_view name);
// The gradient with stop `id` moved to `position` clamped to 0 … 1.
ov_model::ColorGradient with_stop_at(ov_model::ColorGradient gradient, std::uint64_t id, double position);

// ---- Qualifier windows ----

// The window as a flat full range: what mode 0 draws.
ov_model::QualifierRange full_range();
double handle_position(const ov_model::QualifierRange& range, ov_model::QualifierHandle handle);
// Where a position is drawn on the 0 … 1 axis: wrapped on a hue circle,
// else clamped.
double display_position(const ov_model::QualifierRange& range, double position);
// The handle a press at (x, y) grabs; y counts from 0 at the bottom.
ov_model::QualifierHandle grab_handle(const ov_model::QualifierRange& range, double x, double y);
// The modes a source offers: All and Luma, and Color for the feedback key.
std::vector<std::uint32_t> qualifier_modes(const ov_model::QualifierSource& source);
// The row's summary: "All", "0.20–0.80", "Outside · Color · 120°".
std::string qualifier_summary(const Model& model, const ov_model::QualifierSource& source);
// "WINDOW", or "INPUT KEY" / "LOOP KEY" for the feedback key.
std::string qualifier_title(const Model& model, const ov_model::QualifierSource& source);

// Paints the background and the weight curve of `range` into `bounds`.
void paint_qualifier_graph(QPainter& painter, const QRectF& bounds, const ov_model::QualifierRange& range);

// ---- Ringing bands ----

// Band 1, then 2 and 3 while their presence value is above 0.
std::vector<std::uint64_t> ringing_bands(const Model& model);
// The selected band when it is present, else 1.
std::uint64_t shown_band(const Model& model, std::uint64_t selected);
// The 18 fields of a band, in order.
const std::vector<std::string>& ringing_fields();

}  // namespace ov_views::shell::inspector::editors
