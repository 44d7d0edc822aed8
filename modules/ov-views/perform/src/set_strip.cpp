/*
 * Shows the session's first nine looks as a row of pads, with an add button in each slot left
 * over. pads() reduces the model to plain values, SetStrip::render() hands one to each Cell, and a
 * cell redoes its label and paint only when its values differ. Clicks leave as intents, and the
 * strip changes only when the model reports back through the subscription, which requests another
 * render. The look menu hangs on menu_, which open_menu() sets and choose() clears.
 */
#include "ov_views/perform/set_strip.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/font.h"
#include "ov_ui/deck/paint.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/keys.h"
#include "ov_ui/menu/context_menu.h"
#include "ov_ui/deck/tooltip.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/perform/cue_previews.h"
#include "ov_views/perform/live_sequence_canvas.h"
#include "ov_views/perform/look_menu.h"
#include "ov_views/perform/perform.h"
#include "ov_views/perform/rename_dialog.h"
#include "ov_views/perform/set_colors.h"
#include "ov_views/shell/midi_ui/learnable.h"
#include "perform_keys.h"

namespace ov_views::shell::perform::strip {

namespace pi = ov_model::perform_controller::intent;
using ov_model::perform_controller::grid_beats;

// Gives the seconds one fill of a queued pad takes. A launch pending at beat 8 while beat 6 is
// running, at 120 bpm, gives 2 * 60 / 120 = 1 second. Without a pending beat the launch grid sets
// the length.
double queued_period(std::optional<double> pending_beat, std::int64_t whole_beat, double grid, double bpm) {
  const double beats = pending_beat ? *pending_beat - double(whole_beat) : grid;
  // The floor of 1 keeps the division below away from zero and negative tempos, and a tempo that
  // is not finite also becomes 1.
  const double tempo = std::isfinite(bpm) ? std::max(bpm, 1.0) : 1.0;
  // A beat already passed gives a negative distance, which is raised to a quarter beat.
  const double period = std::max(std::isfinite(beats) ? beats : 0.0, 0.25) * 60 / tempo;
  // The lower bound matters to Cell::paintEvent(), which divides by the period.
  return std::clamp(period, 0.25, 4.0);
}

std::vector<Pad> pads(const ov_model::model::Model& model) {
  std::vector<Pad> out;
  const auto& looks = model.state.session.cues;
  // With no looks in the session the list is empty and all nine cells become add slots.
  if (!looks) return out;
  const auto& perform = model.perform;
  const auto on_screen = model.on_screen_cue();
  // The same conditions as SequenceCanvas::pads_may_launch(); change both together so that pads
  // and sequence agree on when a look may be launched.
  const bool clickable = !perform.pad_edit && !model.services.export_running &&
                         !(model.performance_armed && model.media_plays());
  std::optional<double> pending;
  std::optional<ov_model::session::Id> queued;
  if (perform.pending_launch) {
    pending = perform.pending_launch->beat;
    queued = perform.pending_launch->cue;
  }
  const double beat = perform.beat(model.clock->now());
  // Converting a value that is not finite to an integer is undefined, hence the test. Using the
  // whole beat keeps the period steady within a beat instead of changing it at each render.
  const auto whole = std::isfinite(beat) ? static_cast<std::int64_t>(std::floor(beat)) : 0;
  const double period = queued_period(pending, whole, grid_beats(perform.launch), perform.bpm);
  // The limit matches the nine cells built in the SetStrip constructor; later looks get no pad
  // here.
  for (std::size_t i = 0; i < looks->size() && i < 9; ++i) {
    const auto& look = (*looks)[i];
    Pad pad;
    pad.id = look.id;
    pad.number = i + 1;
    pad.period = period;
    pad.name = look.name;
    pad.selected = perform.selected_cue == look.id;
    pad.on_screen = on_screen && on_screen->id == look.id;
    // With nothing pending the optional is empty and equals no look, so no pad is queued.
    pad.queued = queued == look.id;
    pad.clickable = clickable;
    out.push_back(std::move(pad));
  }
  return out;
}

// Selection is left out of the text because Cell::set() reports it separately through
// set_selected().
std::string pad_label(const Pad& pad) {
  std::string label = "Session look " + std::to_string(pad.number) + ", " + pad.name;
  if (pad.on_screen) label += ", on screen";
  if (pad.queued) label += ", queued";
  return label;
}

// One border colour has to stand for several states, so the order decides: a look both on screen
// and selected gets the on-air colour. paintEvent() still shows the selection in the colour of the
// name.
Accent accent(const Pad& pad) {
  if (pad.on_screen) return Accent::OnAir;
  if (pad.queued) return Accent::Queued;
  if (pad.selected) return Accent::Selected;
  return Accent::Idle;
}

namespace strip_parts {

constexpr float kWell = 52;
constexpr float kName = 14;

QColor accent_color(Accent a) {
  switch (a) {
    case Accent::OnAir: return colors::on_air_red();
    case Accent::Queued: return colors::queued_amber();
    case Accent::Selected: return colors::selected_teal();
    case Accent::Idle: break;
  }
  return colors::idle_grey();
}

QFont font_of(float size, std::uint16_t weight, std::uint16_t width) {
  return ov_ui::deck::DeckFont{size, weight, width, false}.font();
}

void badge(QPainter& painter, QPointF at, const QString& text, const QColor& ink, bool fill) {
  painter.setFont(font_of(7.5f, 650, 115));
  const QFontMetricsF metrics(painter.font());
  // The 6 extra pixels leave 3 on either side of the centred text.
  const QRectF box(at, QSizeF(metrics.horizontalAdvance(text) + 6, metrics.height()));
  if (fill) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, int(0.72 * 255)));
    painter.drawRoundedRect(box, 2, 2);
  }
  painter.setPen(ink);
  painter.drawText(box, Qt::AlignCenter, text);
}

// One pad, or an empty slot when `pad` is none.
class Cell final : public QWidget {
 public:
  // The strip is kept in strip_ because the holder's layout later becomes the cell's parent, so
  // parentWidget() no longer leads to it.
  explicit Cell(SetStrip* strip) : QWidget(strip), strip_(strip) {
    setFocusPolicy(Qt::TabFocus);
    new ov_ui::deck::FocusRing(*this, 4);
    setMinimumWidth(64);
    setMaximumWidth(124);
    // Well and name with 3 pixels above, between and below: 3 + 52 + 3 + 14 + 3 = 75. paintEvent()
    // lays out its rectangles by the same sum.
    setFixedHeight(int(3 + kWell + 3 + kName + 3));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    click_ = ov_ui::on_click(this, [this](ov_ui::ClickSource) { activate(); });
  }
  // Takes the cell's new state, and returns early when nothing visible differs. The host is stored
  // before that test, so activate() uses the latest one even when the rest is skipped.
  void set(std::optional<Pad> pad, std::size_t number, bool can_add,
           std::shared_ptr<model_host::ModelHost> host, const preview::CuePreviews* previews) {
    host_ = std::move(host);
    // The strip renders at every change of the model, several a second
    // while a movie plays; a pad drawn again as it was costs the interface
    // thread a paint for nothing.
    if (set_once_ && pad == pad_ && number == number_ && can_add == can_add_ && previews == previews_) return;
    // Makes the first call go through even if its values equal the field defaults; otherwise the
    // cell could be left without label or tooltip.
    set_once_ = true;
    pad_ = std::move(pad);
    number_ = number;
    can_add_ = can_add;
    previews_ = previews;
    ov_ui::a11y::render_anew(*this);
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::Button;
    std::string id = "perform/set-strip/pads/pad-";
    if (pad_) {
      node.label = pad_label(*pad_);
      // A filled pad is named after its look and an empty one after its slot number, so a look
      // keeps its name when it changes place.
      id += pad_->id.text();
      setCursor(Qt::PointingHandCursor);
      ov_ui::deck::set_tooltip(*this, "Click to show it now \u00b7 press 1\u20139 \u00b7 drag onto the sequence");
    } else {
      node.label = "Session look slot " + std::to_string(number) + ", Add current look";
      // Only an empty slot is marked disabled; a pad that cannot launch right now keeps its
      // enabled look and ignores the click in activate().
      node.disabled = !can_add_;
      id += std::to_string(number);
      setCursor(can_add_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
      ov_ui::deck::set_tooltip(*this, "Keep the current settings as a session look");
    }
    node.apply(*this, id);
    ov_ui::a11y::set_selected(*this, pad_ && pad_->selected);
    update();
  }
  const std::optional<Pad>& pad() const { return pad_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards centres a one pixel line on the pixel grid, so it stays sharp under
    // antialiasing.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QRectF well(3, 3, width() - 6, kWell);
    const QRectF name(3, 3 + kWell + 3, width() - 6, kName);
    if (!pad_) {
      const bool dark = ov_ui::deck::is_dark(ov_ui::deck::Theme::current());
      const QColor ink = dark ? ov_ui::deck::paint::hsla(0.125, 0.029412, 0.66)
                              : ov_ui::deck::paint::hsla(0.083333, 0.038462, 0.26);
      // Stays in force for the rest of this branch, so outline, number, plus sign and text fade
      // together.
      if (!can_add_) painter.setOpacity(0.45);
      QPen dash(ov_ui::deck::paint::hsla(0.6, 0.054945, 0.545, 0.9), 1.1);
      // Qt measures dashes in pen widths, so dividing by the width of 1.1 yields dashes of 3
      // pixels and gaps of 2.5.
      dash.setDashPattern({3 / 1.1, 2.5 / 1.1});
      painter.setPen(dash);
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(well.adjusted(0.55, 0.55, -0.55, -0.55), 2.45, 2.45);
      badge(painter, well.topLeft() + QPointF(2, 2), QString::number(qulonglong(number_)), ink, false);
      painter.setPen(QPen(ink, 1.4));
      // The plus sign sits 6 pixels above the middle to make room for the text under it.
      const QPointF c = well.center() - QPointF(0, 6);
      painter.drawLine(c - QPointF(5, 0), c + QPointF(5, 0));
      painter.drawLine(c - QPointF(0, 5), c + QPointF(0, 5));
      painter.setFont(font_of(8.5f, 400, 100));
      painter.drawText(QRectF(well.left(), c.y() + 8, well.width(), 12), Qt::AlignCenter, "Add current look");
      return;
    }
    const Accent a = accent(*pad_);
    painter.setPen(QPen(accent_color(a), a == Accent::Idle ? 1 : 2));
    painter.setBrush(colors::pad_face());
    painter.drawRoundedRect(frame, 4, 4);
    QPainterPath clip;
    clip.addRoundedRect(well, 3, 3);
    // Saved so that the rounded clip ends with the picture; the badge and the name are drawn after
    // the restore, unclipped.
    painter.save();
    painter.setClipPath(clip);
    painter.fillRect(well, colors::thumbnail_well());
    preview::paint_thumbnail(painter, well, previews_ ? previews_->image(pad_->id) : nullptr);
    if (pad_->queued) {
      // t runs from 0 to 1 once per period, by the clock and not from the moment the look was
      // queued.
      const double t = std::fmod(ov_ui::now(), pad_->period) / pad_->period;
      QColor fill = colors::queued_amber();
      fill.setAlphaF(0.3f);
      // The fill rises from the bottom: at t = 0.25 in the 52 pixel well it starts 39 pixels down
      // and is 13 high.
      painter.fillRect(QRectF(well.left(), well.top() + (1 - t) * well.height(), well.width(), t * well.height()),
                       fill);
      QColor border = colors::queued_amber();
      border.setAlphaF(float(0.45 + 0.55 * t));
      painter.setPen(QPen(border, 1));
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(well.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
    painter.restore();
    badge(painter, well.topLeft() + QPointF(2, 2), QString::number(qulonglong(pad_->number)), Qt::white, true);
    painter.setFont(font_of(10, 500, 100));
    painter.setPen(pad_->selected ? colors::selected_teal() : colors::name_ink());
    painter.drawText(name, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(QString::fromStdString(pad_->name), Qt::ElideRight,
                                                      int(name.width())));
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::RightButton && pad_) {
      // The menu is placed in window coordinates, so the position is mapped out of the cell first.
      // A right press on an empty slot opens nothing.
      strip_->open_menu(pad_->id, QPointF(mapTo(window(), event->position().toPoint())));
      return;
    }
    if (event->button() == Qt::LeftButton) press_at_ = event->position();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!press_at_ || !pad_ || !(event->buttons() & Qt::LeftButton)) return;
    // Less than 5 pixels of combined horizontal and vertical travel still counts as a click, so a
    // shaky press does not start a drag.
    if ((event->position() - *press_at_).manhattanLength() < 5) return;
    // Forgotten before the drag starts, so the release that ends it is not taken for a click on
    // this pad.
    press_at_.reset();
    drag_session_look(this, pad_->id);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Worked out before press_at_ is cleared. Sliding off the cell and releasing there cancels the
    // click.
    const bool clicked = press_at_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    press_at_.reset();
    if (clicked) activate();
  }

 private:
  // A filled pad shows its look, but only if launching was allowed at the last set(). An empty
  // slot adds the current look, and holds back while a modal is up.
  void activate() {
    if (!host_) return;
    if (pad_) {
      if (pad_->clickable) dispatch(*host_, pi::ShowSessionLook{pad_->id});
    } else if (can_add_ && !host_->modal_up()) {
      host_->dispatch_system(ov_model::intent::General{ov_model::intent::general::AddCurrentLookAsCue{}});
    }
  }

  SetStrip* strip_;
  std::optional<Pad> pad_;
  std::size_t number_ = 0;
  bool can_add_ = false;
  bool set_once_ = false;
  std::shared_ptr<model_host::ModelHost> host_;
  // Borrowed: the SetStrip holds the previews and passes the pointer at each render. Null is
  // allowed and paints the pad without an image.
  const preview::CuePreviews* previews_ = nullptr;
  // Where the left button went down, in cell coordinates; empty again once the button is released
  // or a drag has begun.
  std::optional<QPointF> press_at_;
  ov_ui::Subscription click_;
};

}  // namespace strip_parts

// The parameter is moved into host_, so previews_ is made from the member. That needs host_ to be
// declared before previews_ in the class.
SetStrip::SetStrip(std::shared_ptr<model_host::ModelHost> host, QWidget* parent)
    : QWidget(parent),
      host_(std::move(host)),
      previews_(preview::CuePreviews::create(*host_)),
      render_request_([this] { render(); }) {
  setObjectName("perform/set-strip/pads");
  setAccessibleName("Session looks");
  ov_ui::deck::deck_font(*this, ov_ui::deck::DeckFont{11, 400, 100, false});
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  // Room for the MIDI learn outline, mark and tag, which reach past a pad.
  row->setContentsMargins(midi_ui::learnable::Outline::kRoom);
  row->setSpacing(6);
  // The cells are built once and reused; render() only gives them new values. Their number must
  // match the limit in pads().
  for (int i = 0; i < 9; ++i) {
    // A pad is learnt through a holder of its own, so that its right press
    // still opens the look menu outside learn mode.
    auto* holder = new QWidget(this);
    holder->setMinimumWidth(64);
    holder->setMaximumWidth(124);
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* fill = new QHBoxLayout(holder);
    fill->setContentsMargins(0, 0, 0, 0);
    auto* cell = new strip_parts::Cell(this);
    fill->addWidget(cell);
    cells_.push_back(cell);
    // Nearly all the room goes to the pads until they reach their widest.
    row->addWidget(holder, 1000);
  }
  // What is left then stays at the row's end instead of opening the gaps
  // between the pads.
  row->addStretch(1);
  overlays_ = std::make_unique<ov_ui::ElementScope>(this);
  subscription_ = host_->subscribe([this](const model_host::ModelEvent&) { render_request_.request(); });
  // A new preview image leaves the pad's values as they were, and Cell::set() would skip it, so
  // the cells are repainted directly.
  previews_changed_ = previews_->observe([this] {
    for (auto* cell : cells_) cell->update();
  });
  // A pad set again as it was keeps its paint, so a new finish repaints it here.
  finish_ = ov_ui::deck::Theme::observe([this] {
    for (auto* cell : cells_) cell->update();
    render_request_.request();
  });
  // Fills the cells at once rather than leaving them blank until the first model event.
  render();
}

SetStrip::~SetStrip() = default;

// Brings cells, learn targets, the repaint timer and the menu into line with the model and menu_.
// It runs often, so each part must tolerate being set again to what it already was.
void SetStrip::render() {
  const auto& model = host_->model();
  const auto shown = pads(model);
  const bool can_add = model.can_edit_perform();
  bool queued = false;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    auto* cell = static_cast<strip_parts::Cell*>(cells_[i]);
    if (i < shown.size()) {
      queued = queued || shown[i].queued;
      cell->set(shown[i], i + 1, can_add, host_, previews_.get());
    } else {
      cell->set(std::nullopt, i + 1, can_add, host_, previews_.get());
    }
    QWidget* holder = cell->parentWidget();
    holder->setObjectName(cell->objectName() + "/learn");
    // The learn target follows the position and not the look: the third pad is \"pad3\" whichever
    // look it holds. An empty slot passes no target.
    make_learnable(holder, *host_, i < shown.size() ? std::optional("pad" + std::to_string(i + 1)) : std::nullopt);
  }
  // The ring's progress comes from the clock; it only needs repainting.
  if (queued && !ring_.active()) {
    // Started only when not already active, so frequent renders do not restart the interval. About
    // 30 times a second it repaints the queued cells and leaves the others alone.
    ring_ = ov_ui::every(std::chrono::milliseconds(33), [this] {
      for (auto* cell : cells_)
        if (static_cast<strip_parts::Cell*>(cell)->pad() && static_cast<strip_parts::Cell*>(cell)->pad()->queued)
          cell->update();
    });
  } else if (!queued) {
    // Once no look is queued there is nothing to animate, and the repeated paints stop.
    ring_.cancel();
  }

  overlays_->begin();
  if (menu_) {
    ov_ui::menu::ContextMenu::Props menu;
    // The rows are rebuilt at each render, so an open menu follows changes in the model.
    menu.items = saved_looks::look_menu_rows(model);
    menu.id = "perform/set-strip/menu";
    menu.label = "Session look actions";
    menu.position = menu_->second;
    menu.on_event = [this](const ov_ui::menu::ContextMenuEvent& event) {
      // A dismissal is passed on as an empty id, which choose() treats as closing without an
      // action.
      choose(event.kind == ov_ui::menu::ContextMenuEvent::Kind::Selected ? event.id : std::string());
    };
    overlays_->child<ov_ui::menu::ContextMenu>("perform/set-strip/menu").set(std::move(menu));
  }
  overlays_->end();
}

// Only records the look and the place; the menu appears at the next render. Another right press
// replaces both.
void SetStrip::open_menu(const ov_model::session::Id& look, QPointF at) {
  menu_ = std::pair(look, at);
  render_request_.request();
}

void SetStrip::choose(const std::string& item) {
  if (menu_ && !item.empty()) {
    // Copied, so the look stays valid independently of menu_ while the action runs.
    const auto look = menu_->first;
    const auto outcome = saved_looks::run_look_action(*host_, look, item);
    if (outcome.kind == saved_looks::Outcome::Kind::Rename) {
      // Releases an earlier dialog before the new one is presented; plain assignment would keep
      // the old one until after the new one exists.
      rename_.reset();
      rename_ = rename::RenameLookDialog::present(host_, look, window());
    }
  }
  // Reached on every path, so a dismissal, a finished action and a rename all close the menu.
  menu_.reset();
  render_request_.request();
}

}  // namespace ov_views::shell::perform::strip
