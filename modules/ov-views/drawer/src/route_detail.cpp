/*
 * Builds the detail panel of one modulator: controls on the left, the sweep readout and a sound
 * route's scope on the right, the fine-tune section below. Each render is one call of
 * RouteDetail::set, which reads the settings through a Slot view, works out which of the parts
 * apply, and then fills the three boxes in turn, each between its scope's begin and end. An
 * AudioTray that exists only for a sound route steers the later branches: with it the tray_view
 * helpers draw, without it the plain rate and scroll knobs do. Ids of the parts share one prefix
 * made from the scope and the slot.
 */
#include "ov_views/shell/modulation/route_detail.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "audio_tray_view.h"
#include "ov_views/shell/modulation/box.h"
#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"
#include "ov_views/shell/modulation/drawer_state.h"
#include "ov_views/shell/modulation/picture_view.h"
#include "ov_views/shell/modulation/small_knob.h"
#include "ov_views/shell/modulation/sound_status.h"
#include "ov_views/shell/modulation/style.h"

namespace ov_views::shell::modulation {

namespace {

using ov_ui::deck::DeckText;

// A picture on smoked glass.
class GlassPicture final : public QWidget {
 public:
  // Qt stacks later siblings on top and members initialise in declaration order, so glass_ has to
  // stay declared before canvas_, or the glass would cover the picture.
  explicit GlassPicture(QWidget* parent = nullptr)
      : QWidget(parent), glass_(new ov_ui::deck::surfaces::SmokedGlass({2.5f, false}, this)), canvas_(new PictureView(this)) {}
  // The height is that of the glass, not of the picture: resizeEvent takes 4 px off each side, so
  // the 18 px asked for by the sweep bar leaves 10 px to draw in.
  void set(PictureView::Painter painter, int height) {
    setFixedHeight(height);
    canvas_->set(std::move(painter));
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    glass_->setGeometry(rect());
    canvas_->setGeometry(rect().adjusted(4, 4, -4, -4));
  }

 private:
  ov_ui::deck::surfaces::SmokedGlass* glass_;
  PictureView* canvas_;
};

}  // namespace

RouteDetail::RouteDetail(QWidget* parent)
    : QWidget(parent),
      left_(new Box(QBoxLayout::TopToBottom, 8)),
      right_(new Box(QBoxLayout::TopToBottom, 8)),
      below_(new Box(QBoxLayout::TopToBottom, 0)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 4, 0, 4);
  column->setSpacing(10);
  // The row has no parent until addLayout hands it to the column. That call also makes this widget
  // the parent of left_ and right_, which were created without one.
  auto* row = new QHBoxLayout;
  row->setSpacing(20);
  row->addWidget(left_, 0, Qt::AlignTop);
  // Stretch 1 against 0 gives the spare width to the right side, held between 260 and 600 px by
  // the limits below.
  row->addWidget(right_, 1, Qt::AlignTop);
  column->addLayout(row);
  column->addWidget(below_);
  right_->setMinimumWidth(260);
  right_->setMaximumWidth(600);
  left_->layout().addStretch(1);
  right_->layout().addStretch(1);
}

RouteDetail::~RouteDetail() = default;

// The drawer must not be null, as it is used at once. The slot counts from 0 while ids count from
// 1: global slot 0 gives the prefix "modulation/global/1".
void RouteDetail::set(const std::shared_ptr<DrawerState>& drawer, std::uint32_t slot, bool global,
                      std::optional<ov_ui::deck::EditGroup> edit_group) {
  const auto& model = drawer->port().model();
  const Slot view{&model, slot, global};
  const std::string prefix = std::string("modulation/") + (global ? "global" : "look") + "/" + std::to_string(slot + 1);
  const auto finish = ov_ui::deck::Theme::current();
  // Shape 6 is the one value that takes the sound path. It decides whether readings are sampled
  // and a tray is made, and so what both sides show.
  const bool sound = round_setting(view.value("Shape")) == 6;
  const double line = view.value("Line");
  const bool capable = view.line_capable();
  // The stored setting and its effect are kept apart. With Line at 1 and a route that is not line
  // capable, per_line is false, so the knobs act as over time, while the key further down still
  // shows as on.
  const bool per_line = line != 0 && capable;
  const auto reading = rack::sweep(view);

  ov_ui::a11y::render_anew(*this);
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = "Modulator detail";
  node.apply(*this, prefix + "/detail");

  // A sound route's tray, from the readings sampled for this render.
  std::optional<AudioTray> tray;
  std::vector<double> shaped;
  std::vector<double> raw;
  const tray_view::Route route{drawer, slot, global, edit_group, prefix};
  const FineTune* tuning = drawer->fine_tune({slot, global});
  // A null tuning makes open false, which is what guards the read of tuning->tab at the end.
  const bool open = tuning && tuning->open;
  if (sound) {
    // Sampling comes before the readings are fetched, so the tray and the scope show values that
    // include this moment.
    drawer->sample_readings(RouteSummary::read(model, slot, global),
                            drawer->seconds_since_epoch(DrawerState::Clock::now()));
    auto& readings = drawer->readings({slot, global});
    shaped = readings.response.values();
    raw = readings.sound.values();
    tray = audio_tray(view, per_line, raw, shaped);
  }

  left_->scope().begin();
  if (tray) {
    tray_view::response_controls(left_->scope(), route, *tray);
  } else {
    auto& knobs = left_->scope().child<Box>(prefix + "/knobs", QBoxLayout::LeftToRight, 8);
    knobs.scope().begin();
    // The label goes into the knob's id, so a knob with another label is asked for under another
    // id.
    const SmallKnob rate = rack::rate_knob(view, per_line);
    knobs.scope().child<SmallKnobView>(small_knob_id(slot, global, rate.label)).set(drawer, slot, global, rate, edit_group);
    if (per_line) {
      const SmallKnob scroll = rack::scroll_knob(view);
      knobs.scope().child<SmallKnobView>(small_knob_id(slot, global, scroll.label))
          .set(drawer, slot, global, scroll, edit_group);
    }
    knobs.scope().end();
  }
  auto& foot = left_->scope().child<Box>(prefix + "/foot", QBoxLayout::LeftToRight, 8);
  foot.layout().setAlignment(Qt::AlignLeft | Qt::AlignTop);
  foot.scope().begin();
  // A nonzero Line keeps the key in place even when the route is not capable; otherwise the
  // setting would have no key here to switch it off with.
  if (line != 0 || capable) {
    auto& group = foot.scope().child<Box>(prefix + "/per-line-group", QBoxLayout::TopToBottom, 6);
    group.scope().begin();
    style::DrawerKey::Props key;
    key.id = prefix + "/per-line";
    key.legend = "Per line";
    key.toggle = true;
    key.compact = true;
    key.on = line != 0;
    key.tooltip = "Per line: run the wave down the picture instead of over time, like a bent box driving this control "
                  "within each frame";
    // The value of Line at render time is captured, so a press writes the opposite of what the key
    // shows: 0 becomes 1, anything else becomes 0.
    key.on_press = press(drawer, [slot, global, line](DrawerState& state) {
      state.set_setting(global, slot, "Line", line == 0 ? 1 : 0);
    });
    group.scope().child<style::DrawerKey>(prefix + "/per-line").set(std::move(key));
    // The note needs a sweep reading for its label, and appears only while Line is set but cannot
    // act.
    if (reading && line != 0 && !capable)
      group.scope()
          .child<DeckText>(prefix + "/frame-rate-note")
          .set(style::body(QString::fromStdString(reading->label + " moves once per frame."), 10,
                           style::muted_ink(finish)));
    group.scope().end();
  }
  if (tray) tray_view::fine_tune_key(foot.scope(), route, *tray, open);
  foot.scope().end();
  left_->scope().end();

  right_->scope().begin();
  if (reading) {
    auto& group = right_->scope().child<Box>(prefix + "/sweep", QBoxLayout::TopToBottom, 3);
    ov_ui::a11y::A11yNode sweep_node;
    sweep_node.role = ov_ui::a11y::Role::StaticText;
    sweep_node.label = reading->label;
    sweep_node.value = reading->text;
    sweep_node.apply(group, prefix + "/sweep");
    group.scope().begin();
    // The numbers are copied out of the reading because the painter keeps them and runs later,
    // when this call's locals are gone.
    const graphics::Sweep bar{reading->min, reading->max, reading->span, reading->base, reading->depth, reading->sound};
    group.scope()
        .child<GlassPicture>(prefix + "/sweep/bar")
        .set([bar](graphics::Bounds b) { return graphics::sweep_bar(b, bar); }, 18);
    auto& limits = group.scope().child<Box>(prefix + "/sweep/limits", QBoxLayout::LeftToRight, 8);
    limits.scope().begin();
    auto& minimum = limits.scope().child<DeckText>(prefix + "/sweep/min");
    minimum.set(style::value(QString::fromStdString(reading->minimum), 9.5f, ov_ui::deck::deck_soft_ink(finish)));
    auto& text = limits.scope().child<DeckText>(prefix + "/sweep/text");
    text.set(style::body(QString::fromStdString(reading->text), 9.5f, ov_ui::deck::deck_soft_ink(finish)));
    auto& maximum = limits.scope().child<DeckText>(prefix + "/sweep/max");
    maximum.set(style::value(QString::fromStdString(reading->maximum), 9.5f, ov_ui::deck::deck_soft_ink(finish)));
    limits.scope().end();
    // The limits stand under the bar's ends, the sweep in the middle between
    // them. A widget's item keeps the sizes it measured before it was
    // aligned: it measures again, or a limit never leaves its own width.
    const auto place = [&limits](QWidget& widget, Qt::Alignment alignment, int stretch) {
      QBoxLayout& row = limits.layout();
      const int at = row.indexOf(&widget);
      // Nothing is touched if the widget is not in the row or already stands as asked, so a
      // repeated render does not invalidate the layout again.
      if (at < 0 || (row.itemAt(at)->alignment() == alignment && row.stretch(at) == stretch)) return;
      row.setAlignment(&widget, alignment);
      row.setStretch(at, stretch);
      widget.updateGeometry();
    };
    place(minimum, Qt::AlignLeft | Qt::AlignVCenter, 0);
    // Only the sweep text stretches. It takes all the spare width and so pushes the two limits out
    // to the ends.
    place(text, Qt::AlignHCenter | Qt::AlignVCenter, 1);
    place(maximum, Qt::AlignRight | Qt::AlignVCenter, 0);
    group.scope().end();
  }
  if (tray) tray_view::scope_block(right_->scope(), route, *tray, shaped, raw);
  right_->scope().end();

  below_->scope().begin();
  if (tray && open) tray_view::fine_tune_section(below_->scope(), route, *tray, tuning->tab);
  below_->scope().end();
  // A hidden widget takes neither room nor spacing in a Qt layout, so a closed section leaves no
  // gap under the row.
  below_->setVisible(tray && open);
}

void RouteDetail::paintEvent(QPaintEvent*) {
  // The rule down the left edge ties the detail to its row.
  QPainter p(this);
  // The rule is 2 px wide and lies within the column's 12 px left margin, where no laid-out child
  // can cover it.
  p.fillRect(QRectF(0, 0, 2, height()), ov_ui::deck::deck_title_ink(ov_ui::deck::Theme::current()));
}

}  // namespace ov_views::shell::modulation
