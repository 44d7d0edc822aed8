// The controls the gallery shows. A kit control joins with one call:
//   gallery.add("Knob", [](bool black) { return new ov_ui::deck::Knob(...); });
// Controls read the finish when they render; the gallery builds each column
// under its finish.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "gallery.h"
#include "entry_samples.h"
#include "key_samples.h"
#include "overlay_samples.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/glyph.h"
#include "ov_ui/deck/knob.h"
#include "ov_ui/deck/knob_face.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/segment_display.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/hint/hint_panel.h"
#include "ov_ui/surface/surface.h"
#include "ov_ui/text_input/text_input.h"

namespace ov_gallery {
namespace {

using namespace ov_ui::deck;
using namespace ov_ui::deck::surfaces;
using namespace ov_ui::deck::lights;
using ov_ui::segment_display::SegmentDisplay;

// The legend colour of the finish that is current at the moment of the call. text() passes it on
// as a plain value, so a label has to be built while its own column's finish is set; built any
// earlier, it would carry the other column's ink.
QColor ink() { return legend_ink(Theme::current()); }

// Lays `widgets` out in `host` (a new plain widget unless given): a row
// centres them across, a column lets them take its width.
template <class Layout>
QWidget* strip(std::initializer_list<QWidget*> widgets, int spacing, QWidget* host, Qt::Alignment alignment) {
  // A host passed in must not have a layout yet: Qt lets a widget have one layout and refuses a
  // second.
  if (!host) host = new QWidget;
  auto* layout = new Layout(host);
  // The margins are cleared here, so a caller that wants some sets them through host->layout()
  // after this returns, as vfd_sample() and segment_sample() do. Set beforehand, they would be
  // lost.
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  // Adding a widget to the layout of a host also makes the host its parent, so whoever owns the
  // returned host owns the whole strip.
  for (QWidget* widget : widgets) layout->addWidget(widget, 0, alignment);
  return host;
}
QWidget* row(std::initializer_list<QWidget*> widgets, int spacing = 8, QWidget* host = nullptr) {
  // With an alignment, each widget keeps its own size within its cell instead of being stretched
  // to fill it.
  return strip<QHBoxLayout>(widgets, spacing, host, Qt::AlignLeft | Qt::AlignVCenter);
}
QWidget* column(std::initializer_list<QWidget*> widgets, int spacing = 4, QWidget* host = nullptr) {
  // The empty alignment is what makes widgets fill the column's width. Fixing the width of the
  // returned host therefore sizes the children too, as section_header_sample() and
  // printed_box_sample() rely on.
  return strip<QVBoxLayout>(widgets, spacing, host, {});
}

// A label in the current ink. The defaults mean no tracking and a lowest scale of 1, which leaves
// no room to shrink; deck_text_sample() passes 0.6 to allow it.
DeckText* text(const QString& shown, DeckFont font, float tracking = 0, float min_scale = 1) {
  return new DeckText({shown, font, ink(), tracking, min_scale, std::nullopt});
}

// Returns its argument so that it can wrap a `new` inside a list of widgets. The static type
// becomes QWidget, so a caller that needs the subclass has to keep its own pointer.
QWidget* sized(QWidget* widget, int width, int height) {
  widget->setFixedSize(width, height);
  return widget;
}

QWidget* deck_text_sample() {
  // The lowest scale of 0.6 lets the 10.5 px label go down to 6.3 px. The 70 px limit is put on
  // the row around it, so the label gets its width from the layout, as it would on a panel.
  auto* squeezed = text("SHRINKS TO FIT", {10.5f, 650, 115, false}, 0.8f, 0.6f);
  auto* narrow = row({squeezed});
  narrow->setFixedWidth(70);
  // The two tabular times differ in their digits, yet should end at the same place, because each
  // digit takes equal room. The third repeats 11:11.1 with proportional digits, where the narrow
  // ones pull together. The times are one above the other so that this can be seen.
  return column({
      text("SECTION LEGEND", {8.5f, 650, 115, false}, 1.8f),
      text("Regular label 10.5 px", {10.5f, 400, 100, false}),
      row({text("12:34.5", {10.5f, 600, 100, true}), text("tabular", {8.5f, 400, 100, false})}),
      row({text("11:11.1", {10.5f, 600, 100, true}), text("tabular", {8.5f, 400, 100, false})}),
      row({text("11:11.1", {10.5f, 600, 100, false}), text("proportional", {8.5f, 400, 100, false})}),
      narrow,
  });
}

// Colour bars where the main deck has its preview.
class PreviewStandIn final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue};
    // Kept as a fraction so that seven bars fill any width: at 200 px a step is about 28.57 px,
    // where whole pixels would leave 4 px bare at the right.
    const double step = width() / 7.0;
    // Each bar runs 1 px into the next, which is then painted over it, so no gap shows at the
    // fractional edges. At 200 px the first ends at 29.57 and the second starts at 28.57. The last
    // bar's extra pixel falls outside the widget and is clipped.
    for (int i = 0; i < 7; ++i) painter.fillRect(QRectF(i * step, 0, step + 1, height()), bars[i]);
  }
};

QWidget* faceplate_sample() {
  // A plate with a hole in its middle, framed by the glass's bezel: what
  // lies beneath (colour bars here, the preview on the deck) shows through.
  auto* host = sized(new PreviewStandIn, 200, 60);
  // The plate is created before the bezel because later siblings are stacked on top. In the other
  // order the plate would cover the bezel.
  auto* plate = new Faceplate(host);
  plate->setGeometry(0, 0, 200, 60);
  auto* bezel = new SmokedGlass({3, true}, host);
  // The bezel is larger than the hole by the lip margin on each side, so its inner area falls on
  // the hole: 80 by 30 at (60, 15). That is the middle of the 200 by 60 host, with 60 px left and
  // right and 15 px above and below.
  bezel->setGeometry(60 - SmokedGlass::kLipMargin, 15 - SmokedGlass::kLipMargin, 80 + 2 * SmokedGlass::kLipMargin,
                     30 + 2 * SmokedGlass::kLipMargin);
  // The hole is given in window coordinates and as a callback, since the host is not yet in the
  // gallery page here and its final place is unknown. Mapping at the time of the call picks up
  // whatever position the layout has given it. Keep (60, 15) and 80 by 30 in step with the bezel
  // above.
  plate->set([plate] {
    return std::optional<QRectF>(QRectF(plate->mapTo(plate->window(), QPointF(60, 15)), QSizeF(80, 30)));
  });
  return host;
}

QWidget* inset_sample() {
  auto* panel = new InsetPanel({5});
  auto* layout = new QHBoxLayout(panel);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->addWidget(text("INSET PANEL", {8.5f, 650, 115, false}, 1.8f));
  // With 6 px margins above and below, the fixed 32 px leave 20 px for the legend.
  panel->setFixedSize(200, 32);
  return panel;
}

QWidget* glass_sample() {
  auto* glass = new SmokedGlass({4, false});
  deck_font(*glass, {10.5f, 600, 70, false});
  auto* layout = new QVBoxLayout(glass);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->setSpacing(4);
  layout->addWidget(new SectionHeader({QString("2 in use"), "On glass, lit", true, false}));
  layout->addWidget(new SectionHeader({std::nullopt, "On glass", false, false}));
  // This layout has no host of its own. addLayout() below nests it in the glass's layout, and its
  // widgets then become children of the glass.
  auto* line = new QHBoxLayout;
  line->setSpacing(8);
  line->addWidget(new Led({display_cyan(), 1, 7, true}));
  line->addWidget(new VfdText({"SIGNAL  -12.0", 13, 1, 600, true, true}));
  // The stretch takes the spare width, so the LED and the text stay together at the left.
  line->addStretch();
  layout->addLayout(line);
  // Only the width is fixed; the height follows from the three lines. The 8 px side margins leave
  // 204 px for them.
  glass->setFixedWidth(220);
  return glass;
}

QWidget* printed_box_sample() {
  auto* box = new PrintedBox({"Signal path", QString("3 stages")});
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(text("Content of the box", {10.5f, 400, 100, false}));
  auto* plain = new PrintedBox({"no note", std::nullopt});
  auto* inner = new QVBoxLayout(plain);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->addWidget(text("Title in capitals", {10.5f, 400, 100, false}));
  auto* both = column({box, plain}, 6);
  // The boxes have no width of their own here; the column hands them these 220 px.
  both->setFixedWidth(220);
  return both;
}

QWidget* section_header_sample() {
  auto* headers = column({new SectionHeader({QString("note"), "Section", false, true}),
                          new SectionHeader({std::nullopt, "Without a note", false, true})});
  headers->setFixedWidth(200);
  return headers;
}

// Each groove is fixed only along its run, 150 px across or 28 px down. Its thickness stays the
// control's own, so a change to the kit's groove shows here.
QWidget* groove_sample() {
  auto* horizontal = new Groove({false});
  horizontal->setFixedWidth(150);
  auto* vertical = new Groove({true});
  vertical->setFixedHeight(28);
  return row({horizontal, vertical}, 16);
}

QWidget* led_sample() {
  const QColor red = QColor::fromRgbF(1.0f, 0.25f, 0.2f);
  // Amber is stepped through 0.02, 0.5 and 1 with the other values held, so only the level
  // changes. The first LED has level 1 as well and differs from the fourth in its last flag alone.
  return row({new Led({amber(), 1, 8, false}), new Led({amber(), 0.02f, 8, true}), new Led({amber(), 0.5f, 8, true}),
              new Led({amber(), 1, 8, true}), new Led({indicator_green(), 1, 8, true}),
              new Led({display_cyan(), 1, 8, true}), new Led({red, 0.8f, 12, true}), new Led({red, 1, 12, false})},
             12);
}

QWidget* lamp_sample() {
  // One lamp with neither flag set, then one for each flag on its own; the two are not shown
  // together.
  return row({new Lamp({10, false, false}), new Lamp({10, true, false}), new Lamp({10, false, true})}, 14);
}

QWidget* vfd_sample() {
  auto* glass = new SmokedGlass({3, false});
  // The glass itself is the host, so column() returns the same pointer and its result can be
  // dropped.
  column(
      {new VfdText({"LIT 48.0 kHz", 12, 1, 600, true, false}), new VfdText({"UNLIT VISIBLE", 12, 1, 600, false, true}),
       new VfdText({"UNLIT HIDDEN", 12, 1, 600, false, false})},
      2, glass);
  // Has to follow column(), which sets the margins to zero.
  glass->layout()->setContentsMargins(8, 4, 8, 4);
  return glass;
}

QWidget* readout_sample() {
  // The last readout gets its size from outside: it names no width in its props and is fixed at
  // 200 px. Its height is 17 px plus the lip margin above and below, because the lip lies inside
  // the widget's bounds; without that allowance the glass proper would come out lower than 17 px.
  return column(
      {row({new TextReadout({60.0f, "-12.0 dB", true, false}), new TextReadout({60.0f, "mono", false, true})}),
       sized(new TextReadout({std::nullopt, "A readout text too long to fit its glass", true, false}), 200,
             17 + 2 * SmokedGlass::kLipMargin)});
}

QWidget* segment_sample() {
  auto* glass = new SmokedGlass({3, false});
  // Both displays lie directly on the glass, which is the host of this column, and the margins are
  // set once column() has cleared them. The LCD panel below is filled in the same way.
  column({new SegmentDisplay({"gallery/segments", "Orvelune-42", 8, 0.6, 20, false}),
          new SegmentDisplay({"gallery/segments-ghost", "ABC 0123", 3, 0.2, 14, false})},
         6, glass);
  glass->layout()->setContentsMargins(8, 6, 8, 6);
  auto* lcd = new InsetPanel({5});
  column({new SegmentDisplay({"gallery/lcd", "LCD 9-7", 5, 0, 16, true})}, 0, lcd);
  lcd->layout()->setContentsMargins(8, 5, 8, 5);
  return column({glass, lcd}, 8);
}

QWidget* text_input_sample(bool black) {
  auto* input = new ov_ui::text_input::TextInput;
  // The two columns live in one page, so the name carries the finish to tell the two inputs apart.
  // The same string becomes the id in the props.
  input->setObjectName(black ? "gallery/black/search" : "gallery/silver/search");
  input->setFixedWidth(200);
  ov_ui::text_input::TextInputProps props;
  props.id = input->objectName().toStdString();
  props.label = "Search controls";
  // The finish also picks the state: the black column starts empty and the silver one with text in
  // it, so one page covers both cases.
  props.text = black ? "" : "VHS tape";
  props.placeholder = "Search controls";
  input->set_props(props);
  return input;
}

QWidget* hint_card_sample() {
  auto* card = new ov_ui::hint::HintCard(
      ov_ui::hint::Hint("Tape saturation", "How hard the recording drives the tape.").with_detail("0.00 to 2.00"));
  // Pinned to its own size hint, so that the grid can neither squeeze nor stretch the card.
  card->setFixedSize(card->sizeHint());
  return card;
}

// A knob in a state only a live hand gives it (keyboard focus, a drag):
// its face painted as the knob paints it.
class KnobFaceStill final : public QWidget {
 public:
  // The widget is a square 18 px larger than the nominal size, so a face of 40 gets 58 px. The
  // conversion to int drops any fraction.
  KnobFaceStill(float size, KnobFace face) : face_(face) { setFixedSize(int(size + 18), int(size + 18)); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const KnobInks inks{knob_accent(), knob_accent(), knob_halo(Theme::current())};
    // The order matters, as each call paints over the one before: the cap first, then the scale,
    // then the moving parts on top.
    paint_knob_cap(painter, rect());
    paint_knob_scale(painter, rect(), face_, inks);
    paint_knob_moving(painter, rect(), face_, inks);
  }

 private:
  KnobFace face_;
};

// Builds a live knob. Without steps it runs from 0 to 1 and defaults to 0.5; with steps it counts
// whole positions from 0, so 5 steps give a range of 0 to 4 and the sample's value of 2 is the
// middle. `steps` must be at least 1, as the subtraction is unsigned and 0 would wrap round to a
// huge maximum.
Knob* knob(bool black, const char* name, float size, double value, std::optional<std::uint32_t> steps = std::nullopt) {
  auto* made = new Knob;
  Knob::Props props;
  props.id = std::string(black ? "gallery/black/" : "gallery/silver/") + name;
  props.label = name;
  props.value = value;
  props.default_value = steps ? 0 : 0.5;
  props.max = steps ? *steps - 1 : 1;
  props.steps = steps;
  props.size = size;
  made->set(props);
  return made;
}

// The three sizes the deck uses, a stepped scale, then the states.
QWidget* knob_sample(bool black) {
  auto* modulated = knob(black, "modulated", 44, 0.45);
  // set() takes a complete set of props, so a state is added by copying the current ones, changing
  // a field and setting them again. Starting from empty props would lose the id, label and size.
  Knob::Props props = modulated->props();
  props.modulation = KnobModulation{0.2, 0.7, 0.62};
  modulated->set(props);
  auto* disabled = knob(black, "disabled", 40, 0.8);
  // This assignment replaces every field, so the modulation set above does not carry over to the
  // disabled knob.
  props = disabled->props();
  props.disabled = true;
  disabled->set(props);
  // The two last flags are the drag and the keyboard focus, in that order. The faces are computed
  // directly because nobody holds or focuses a knob while the gallery is drawn.
  KnobFace focused = knob_face(KnobSpec{}, 0.3, std::nullopt, false, true);
  KnobFace dragging = knob_face(KnobSpec{}, 0.7, std::nullopt, true, false);
  return column({row({knob(black, "size-38", 38, 0.2), knob(black, "size-40", 40, 0.5), modulated}, 6),
                 row({knob(black, "stepped", 40, 2, 5), new KnobFaceStill(40, focused), new KnobFaceStill(40, dragging),
                      disabled},
                     6)},
                2);
}

// The owner's faces: a strip's line, a pad's cross-hair, an angle's hand
// from the centre; then a pad disabled and faded.
ov_ui::surface::Surface* drag_surface(bool black, const char* name, ov_ui::surface::SurfaceMode mode, double x,
                                      double y, QSizeF size, bool disabled = false) {
  using ov_ui::surface::SurfaceMode;
  auto* made = new ov_ui::surface::Surface;
  ov_ui::surface::Surface::Props props;
  props.id = std::string(black ? "gallery/black/" : "gallery/silver/") + name;
  props.label = name;
  props.mode = mode;
  props.x = x;
  props.y = y;
  props.width = float(size.width());
  props.height = float(size.height());
  props.disabled = disabled;
  // Fading goes with disabling here; a sample that is disabled but not faded would need a
  // parameter of its own.
  props.fade_disabled = disabled;
  // The painter captures mode, x and y by value, as it outlives this call. It draws the position
  // given here and does not read one back from the surface, so the picture is fixed. A new mode
  // that needs other marks has to be handled in this lambda.
  props.painter = std::make_shared<ov_ui::surface::SurfacePainter>([mode, x, y](QPainter& painter, const QRectF& bounds) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(display_cyan(0.8), 1));
    if (mode == SurfaceMode::Angle) {
      // Screen y grows downwards, hence the minus before the sine below. For 135 degrees in 60 by
      // 60 bounds the reach is 26 px and the hand ends about 18.4 px to the left of the centre and
      // as far above it.
      const double radians = x * std::numbers::pi / 180;  // counter-clockwise, as y runs upwards
      const double reach = std::min(bounds.width(), bounds.height()) / 2 - 4;
      painter.drawLine(bounds.center(), bounds.center() + reach * QPointF(std::cos(radians), -std::sin(radians)));
      return;
    }
    // x and y are fractions of the bounds, with y measured up from the bottom edge. The pad sample
    // at (0.3, 0.65) in 120 by 60 crosses 36 px from the left and 21 px from the top.
    const QPointF at(bounds.left() + x * bounds.width(), bounds.bottom() - y * bounds.height());
    painter.drawLine(QPointF(at.x(), bounds.top()), QPointF(at.x(), bounds.bottom()));
    if (mode == SurfaceMode::Pad) painter.drawLine(QPointF(bounds.left(), at.y()), QPointF(bounds.right(), at.y()));
  });
  made->set(props);
  return made;
}

QWidget* surface_sample(bool black) {
  using ov_ui::surface::SurfaceMode;
  // For the strip and the pads x and y are fractions from 0 to 1, but for the angle x is in
  // degrees. The strip and the angle ignore y in their drawing, so they pass 0.
  return row({drag_surface(black, "strip", SurfaceMode::Strip, 0.7, 0, {120, 24}),
              drag_surface(black, "pad", SurfaceMode::Pad, 0.3, 0.65, {120, 60}),
              drag_surface(black, "angle", SurfaceMode::Angle, 135, 0, {60, 60}),
              drag_surface(black, "disabled", SurfaceMode::Pad, 0.5, 0.5, {60, 60}, true)},
             8);
}

QWidget* glyph_grid(float size, float weight) {
  auto* grid_host = new QWidget;
  auto* grid = new QGridLayout(grid_host);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(int(size / 2));
  // Goes through the kinds by number, so a kind added to the enum appears without a change here,
  // provided the values run from 0 without gaps. Eleven go in a row: number 25 lands in row 2,
  // column 3, both counted from 0.
  for (std::size_t i = 0; i < glyph::kGlyphKindCount; ++i)
    grid->addWidget(new glyph::GlyphIcon({std::nullopt, size, weight, glyph::GlyphKind(i)}), int(i / 11), int(i % 11));
  return grid_host;
}

}  // namespace

// Only registers the makers; no widget is made until Gallery::build() calls them, twice each, once
// per finish. The order here is the order of the rows. Makers that ignore the flag still differ
// between columns through the current theme, while the text input, knob and drag surface also use
// it for their ids.
void add_controls(Gallery& gallery) {
  gallery.add("Deck text", [](bool) { return deck_text_sample(); });
  gallery.add("Faceplate, hole", [](bool) { return faceplate_sample(); });
  gallery.add("Inset panel", [](bool) { return inset_sample(); });
  gallery.add("Smoked glass", [](bool) { return glass_sample(); });
  gallery.add("Printed box", [](bool) { return printed_box_sample(); });
  gallery.add("Section header", [](bool) { return section_header_sample(); });
  gallery.add("Groove", [](bool) { return groove_sample(); });
  gallery.add("LED", [](bool) { return led_sample(); });
  gallery.add("Lamp", [](bool) { return lamp_sample(); });
  gallery.add("VFD text", [](bool) { return vfd_sample(); });
  gallery.add("Readout", [](bool) { return readout_sample(); });
  gallery.add("14-segment", [](bool) { return segment_sample(); });
  gallery.add("Glyphs 700", [](bool) { return glyph_grid(18, 700); });
  gallery.add("Glyphs 500", [](bool) { return glyph_grid(12, 500); });
  gallery.add("Text input", [](bool black) { return text_input_sample(black); });
  gallery.add("Hint card", [](bool) { return hint_card_sample(); });
  gallery.add("Keys", [](bool) { return key_sample(); });
  gallery.add("Toggle, check keys", [](bool) { return toggle_and_check_sample(); });
  gallery.add("Selector keys", [](bool) { return selector_sample(); });
  gallery.add("Step, trigger, icon", [](bool) { return step_trigger_icon_sample(); });
  gallery.add("Rack section keys", [](bool) { return rack_section_sample(); });
  gallery.add("Family, deck keys", [](bool) { return family_and_deck_key_sample(); });
  gallery.add("Panel buttons", [](bool) { return panel_button_sample(); });
  gallery.add("Knob", [](bool black) { return knob_sample(black); });
  gallery.add("Drag surface", [](bool black) { return surface_sample(black); });
  gallery.add("Context menu", [](bool) { return context_menu_sample(); });
  gallery.add("Popovers", [](bool) { return popover_sample(); });
  gallery.add("Rack choice", [](bool) { return rack_choice_sample(); });
  gallery.add("Numeric entry", [](bool) { return numeric_entry_sample(); });
  gallery.add("Hex entry", [](bool) { return hex_entry_sample(); });
}

}  // namespace ov_gallery
