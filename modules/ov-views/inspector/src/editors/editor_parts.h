// The editors' builders: each renders its elements by id into a scope of
// the panel, reading the model and sending what the user does through the
// editor actions.
#pragma once

#include <QLabel>
#include <QPainter>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "box.h"
#include "ov_ui/deck/edit_group.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/rack/panel_button.h"
#include "ov_ui/surface/surface.h"
#include "ov_views/shell/inspector/controls.h"
#include "ov_views/shell/inspector/editor_actions.h"

namespace ov_views::shell::inspector::editors {

struct Context {
  Controls& view;
  ControlsState& state;
  const std::optional<ov_ui::deck::EditGroup>& edit_group;
  bool dark = false;
};

// A fixed-size widget that paints through a callback.
class Canvas final : public QWidget {
 public:
  using Painter = std::function<void(QPainter&, const QRectF&)>;
  Canvas() { setAttribute(Qt::WA_TransparentForMouseEvents); }
  void set(float width, float height, Painter painter) {
    setFixedSize(int(std::ceil(width)), int(std::ceil(height)));
    painter_ = std::move(painter);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!painter_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter_(painter, QRectF(rect()));
  }

 private:
  Painter painter_;
};

// A line of text that wraps within the width it is given.
inline QLabel& wrapped_text(ov_ui::ElementScope& scope, const std::string& id, const QString& text,
                            const ov_ui::deck::DeckFont& font, const QColor& color) {
  auto& label = scope.child<QLabel>(id);
  label.setObjectName(QString::fromStdString(id));
  label.setWordWrap(true);
  ov_ui::deck::deck_font(label, font);
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, color);
  label.setPalette(palette);
  label.setText(text);
  return label;
}

// Takes the free width of a row, pushing what follows to its end.
inline void spacer(ov_ui::ElementScope& scope, int n) {
  scope.child<QWidget>("spacer/" + std::to_string(n)).setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// Surfaces feed their events to `listener`.
std::shared_ptr<ov_ui::surface::SurfaceCallback> listen(std::function<void(const SurfaceEvent&)> listener);

// Colour of a hue at full saturation and value.
QColor hue_color(double hue);
QColor hsv_color(double hue, double saturation, double value);

// A panel button of the editors: plays the control sound and runs `action`;
// `lit` present shows an on/off state.
ov_ui::rack::PanelButton& editor_button(ov_ui::ElementScope& scope, ControlsState* state, const std::string& id,
                                        const QString& label, std::optional<bool> lit, bool disabled,
                                        std::function<void()> action);

// How a parameter's typed entry shows its value: times `scale`, followed by
// `unit`, as `display` while closed.
struct EntryFace {
  double scale = 1;
  QString unit;
  QString display;
  float width = 76;
  float height = 20;
  float font_size = 12;
};
// A typed entry of one parameter, off while the parameter is inactive;
// `commit` hears each committed value, already divided by the scale.
void parameter_entry(const Context& c, ov_ui::ElementScope& scope, const std::string& id, const QString& label,
                     ov_schema::ParamId param, const EntryFace& face, std::function<void(double)> commit);

// ---- Builders ----
// Without its entry where the caller shows the key's entry itself.
void scalar_rail(const Context& c, ov_ui::ElementScope& scope, const std::string& key, bool with_entry = true);
void color_fields(const Context& c, ov_ui::ElementScope& scope, const ov_model::ColorSource& source);
// The colour button the grid shows in place of a colour's three controls.
void color_row(const Context& c, ov_ui::ElementScope& scope, const ov_model::ColorSource& source);
void palette_row(const Context& c, ov_ui::ElementScope& scope, ov_model::PaletteSource palette);
void palette_editor(const Context& c, ov_ui::ElementScope& scope, ov_model::PaletteSource palette);
void qualifier_row(const Context& c, ov_ui::ElementScope& scope, const ov_model::QualifierSource& source);
void qualifier_editor(const Context& c, ov_ui::ElementScope& scope, const ov_model::QualifierSource& source);
void drift(const Context& c, ov_ui::ElementScope& scope);
void source_b_slot(const Context& c, ov_ui::ElementScope& scope);
void ringing(const Context& c, ov_ui::ElementScope& scope);
void ringing_hue(const Context& c, ov_ui::ElementScope& scope, std::uint64_t band, const std::string& field,
                 const std::string& label);
// The popover of the open editor; nothing while none is open.
void editor_panel(const Context& c, ov_ui::ElementScope& overlays);
// Where the editor that `opener` opens is to open, in window pixels: where
// the pointer pressed it, else (a key, a screen reader) at `opener` itself,
// the middle of its leading edge.
Point opener_anchor(const QWidget& opener);

}  // namespace ov_views::shell::inspector::editors
