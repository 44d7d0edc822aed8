/*
 * Lays out the live dock as a column of recorded-set review, transport row, set strip, step canvas
 * and set row, and keeps it in step with the model. The widgets are made once, in the constructor;
 * afterwards a model event or a change of finish requests render(), which reads one DockState and
 * hands fresh props to the keys. Key clicks go back to the host as dispatched intents, or flip the
 * flags of the dock's own panels. Those panels and the set menu are rebuilt last, from the flags
 * and from the state stored when the menu was opened.
 */
#include "ov_views/perform/live_dock.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/font.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/selector_keys.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/menu/context_menu.h"
#include "ov_ui/painted_text.h"
#include "ov_ui/popover/popover.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/perform/clock_panel.h"
#include "ov_views/perform/live_sequence_canvas.h"
#include "ov_views/perform/set_colors.h"
#include "ov_views/perform/set_strip.h"
#include "ov_views/perform/take.h"
#include "ov_views/perform/settings_panel.h"
#include "ov_views/shell/midi_ui/learnable.h"
#include "ov_views/shell/outputs/output_switches.h"
#include "perform_keys.h"

namespace ov_views::shell::perform {

namespace pi = ov_model::perform_controller::intent;
using ov_model::perform_controller::Launch;
using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;
namespace keys = ov_ui::deck::keys;

namespace {

// A plain child widget does not fill itself, so the line shows only because autoFillBackground
// paints the palette's Window colour. The colour is read once, here; render() does not visit the
// dividers again.
QWidget* divider(QWidget* parent) {
  auto* bar = new QWidget(parent);
  bar->setFixedSize(1, 18);
  bar->setAutoFillBackground(true);
  QPalette palette = bar->palette();
  palette.setColor(QPalette::Window, colors::idle_grey());
  bar->setPalette(palette);
  return bar;
}

// Bounds in the coordinates of the widget's window, which is what the popover anchors take. A key
// at (14, 8) in a dock that stands at (0, 600) gives an origin of (14, 608). The result is a
// snapshot and does not follow the widget when it moves.
QRectF window_bounds(const QWidget& widget) {
  return QRectF(QPointF(widget.mapTo(widget.window(), QPoint(0, 0))), QSizeF(widget.size()));
}

// Panels and menus open upwards, since the dock stands on the window's bottom edge and leaves no
// room below its keys.
ov_ui::popover::PopoverAnchor anchor_at(const QRectF& bounds) {
  ov_ui::popover::PopoverAnchor anchor;
  anchor.bounds = {bounds.x(), bounds.y(), bounds.width(), bounds.height()};
  anchor.side = ov_ui::popover::PopoverSide::Above;
  return anchor;
}

// Where `text` lands when drawn left and centred in `area`.
QRectF drawn_at(const QPainter& painter, const QRectF& area, const QString& text) {
  // Measures with the painter's current font, so the caller must have set the font the text is
  // drawn in. The width is cut to the area: in an area 24 high and 100 wide, a text 140 wide and
  // 12 high gives a box 100 wide that starts 6 below the top.
  const QFontMetricsF metrics(painter.font());
  const double width = std::min(metrics.horizontalAdvance(text), area.width());
  return QRectF(area.left(), area.center().y() - metrics.height() / 2, width, metrics.height());
}

}  // namespace

namespace dock_parts {

// "perform/set-lane": the recorded set's look changes as blocks along the
// lane, with the playhead.
class SetLaneView final : public QWidget {
 public:
  // The lane may grow sideways but not upwards. With its stretch of 1 in the set row it takes the
  // width the keys leave over, down to 120 pixels.
  explicit SetLaneView(QWidget* parent) : QWidget(parent) {
    setMinimumWidth(120);
    setFixedHeight(24);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  void set(dock::SetLane lane) {
    // The dock renders on each change of the model, many a second while a
    // movie plays: a lane drawn as it was is not drawn again.
    const bool redraw = lane != lane_;
    // The comparison has to come before this move, which overwrites the old lane and leaves `lane`
    // in an unspecified state. The accessible label below is applied on each call; only the
    // repaint depends on the comparison.
    lane_ = std::move(lane);
    ov_ui::a11y::render_anew(*this);
    ov_ui::a11y::A11yNode node;
    node.label = lane_.label;
    node.apply(*this, "perform/set-lane");
    if (redraw) update();
  }
  const dock::SetLane& lane() const { return lane_; }

 protected:
  // Paints either the hint, when there are no blocks, or the blocks with the playhead over them.
  // Block positions and the playhead are fractions of the lane's width, so a resize needs no new
  // lane from the model.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    QPainterPath clip;
    clip.addRoundedRect(area, 3, 3);
    painter.setClipPath(clip);
    painter.fillRect(area, colors::thumbnail_well());
    std::vector<ov_ui::PaintedText> told;
    if (lane_.blocks.empty()) {
      ov_ui::deck::DeckFont font{9.5f, 400, 100, false};
      painter.setFont(font.font());
      // The well is dark in either finish, so its hint takes the dark
      // finish's light ink in both: the light finish's dark ink vanished.
      painter.setPen(QColor(0xAB, 0xAA, 0xA6));
      const QRectF text_area = area.adjusted(8, 0, -8, 0);
      const QString shown =
          painter.fontMetrics().elidedText(qtext(lane_.empty_text), Qt::ElideRight, int(text_area.width()));
      painter.drawText(text_area, Qt::AlignVCenter | Qt::AlignLeft, shown);
      // The text's place is worked out only while something listens for painted text, which spares
      // ordinary paints the measuring. What is told is the elided string, as it stands on the
      // screen, not the full one.
      if (ov_ui::painted_text_heard())
        told.push_back({shown, drawn_at(painter, text_area, shown), painter.pen().color(), font.size, false, false});
    } else {
      ov_ui::deck::DeckFont font{9, 400, 100, false};
      painter.setFont(font.font());
      for (const auto& block : lane_.blocks) {
        // On a lane 400 wide and 24 high, a block with left 0.25 and width 0.5 becomes a box from
        // x 100, 200 wide and 20 high, with 2 pixels free above and below.
        const QRectF box(area.width() * block.left, 2, area.width() * block.width, area.height() - 4);
        const QColor line = block.current ? colors::selected_teal() : colors::idle_grey();
        painter.setPen(QPen(line, 1));
        painter.setBrush(colors::pad_face());
        // The half-pixel inset keeps the one-pixel outline inside the box and on whole pixels;
        // without it antialiasing would smear the line over two.
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        painter.setPen(block.current ? colors::selected_teal() : QColor(0xE5, 0xE8, 0xEB));
        const QRectF text_area = box.adjusted(4, 0, -4, 0);
        // The inset takes 8 pixels off the box, so a block 12 pixels wide or less is drawn without
        // its name instead of with a stray ellipsis.
        if (text_area.width() > 4) {
          const QString shown =
              painter.fontMetrics().elidedText(qtext(block.name), Qt::ElideRight, int(text_area.width()));
          painter.drawText(text_area, Qt::AlignVCenter | Qt::AlignLeft, shown);
          if (ov_ui::painted_text_heard())
            told.push_back({shown, drawn_at(painter, text_area, shown), painter.pen().color(), font.size, false, false});
        }
      }
    }
    // Over the hint the line would only strike through its words.
    if (!lane_.blocks.empty())
      painter.fillRect(QRectF(area.width() * lane_.playhead, 0, 1, area.height()), colors::selected_teal());
    ov_ui::tell_painted_text(*this, std::move(told));
  }

 private:
  dock::SetLane lane_;
};

// The set row takes keyboard focus on a left press, so that the set menu's
// keys follow from there; a screen reader hears it by its legend, also when
// a popover opened from it gives the keyboard back.
class SetRow final : public QWidget {
 public:
  explicit SetRow(QWidget* parent) : QWidget(parent) {
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::Group;
    node.label = "Set";
    node.apply(*this, "perform/set");
    setFocusPolicy(Qt::ClickFocus);
  }

 protected:
  // Presses that the widgets in the row leave unhandled arrive here too. The base handler ignores
  // the event, so it travels on to the dock after the focus has been taken.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
  }
};

}  // namespace dock_parts

using dock_parts::SetLaneView;

// The widgets belong to their Qt parents, and these raw pointers only reach them; none is replaced
// after the constructor. `overlays` is the one owned member, and it goes with the dock's own
// members, before the QWidget base deletes the children.
struct LiveDock::Parts {
  // Transport row.
  keys::Key* previous = nullptr;
  keys::Key* next = nullptr;
  keys::Key* hold = nullptr;
  keys::Key* resume = nullptr;
  DeckText* launch_legend = nullptr;
  keys::SelectorKeys* launch = nullptr;
  clock::TempoReadout* readout = nullptr;
  keys::Key* tap = nullptr;
  keys::Key* outputs = nullptr;
  // Rows below.
  strip::SetStrip* strip = nullptr;
  sequence::LiveSequenceCanvas* canvas = nullptr;
  DeckText* set_legend = nullptr;
  take::RecordControl* record = nullptr;
  take::RecordedReview* review = nullptr;
  keys::Key* play_set = nullptr;
  ov_ui::deck::lights::TextReadout* position = nullptr;
  SetLaneView* lane = nullptr;
  keys::IconKey* set_menu = nullptr;
  std::unique_ptr<ov_ui::ElementScope> overlays;
  // Kept so that place_modulation_key() can insert into the row after the constructor has
  // finished.
  QHBoxLayout* transport = nullptr;
};

// Makes the widgets and their layout without labels or states; those come from the render() at the
// end. The order of the last steps counts: render() uses `overlays` and the pointers in `parts_`,
// so they must all be set by then.
LiveDock::LiveDock(std::shared_ptr<model_host::ModelHost> host, std::shared_ptr<ov_ui::deck::EditGroup> edit_group,
                   QWidget* parent)
    : QWidget(parent),
      host_(std::move(host)),
      edit_group_(std::move(edit_group)),
      parts_(std::make_unique<Parts>()),
      render_request_([this] { render(); }) {
  setObjectName("perform/live-dock");
  setAcceptDrops(true);
  ov_ui::deck::deck_font(*this, DeckFont{10, 400, 100, false});
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto& p = *parts_;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 8, 14, 8);
  column->setSpacing(6);

  auto* transport = new QHBoxLayout;
  p.transport = transport;
  transport->setSpacing(5);
  column->addLayout(transport);
  p.previous = new keys::Key(this);
  p.next = new keys::Key(this);
  p.hold = new keys::Key(this);
  p.resume = new keys::Key(this);
  p.launch_legend = new DeckText(this);
  p.launch = new keys::SelectorKeys(this);
  p.readout = new clock::TempoReadout(this);
  p.tap = new keys::Key(this);
  p.outputs = new keys::Key(this);
  // The initializer list needs one common element type, hence the casts to QWidget*.
  for (QWidget* w : {static_cast<QWidget*>(p.previous), static_cast<QWidget*>(p.next), static_cast<QWidget*>(p.hold),
                     static_cast<QWidget*>(p.resume)})
    transport->addWidget(w, 0, Qt::AlignVCenter);
  transport->addSpacing(4);
  transport->addWidget(divider(this), 0, Qt::AlignVCenter);
  transport->addSpacing(4);
  transport->addWidget(p.launch_legend, 0, Qt::AlignVCenter);
  transport->addWidget(p.launch, 0, Qt::AlignVCenter);
  transport->addSpacing(4);
  transport->addWidget(divider(this), 0, Qt::AlignVCenter);
  transport->addSpacing(4);
  transport->addWidget(p.readout, 0, Qt::AlignVCenter);
  transport->addWidget(p.tap, 0, Qt::AlignVCenter);
  // The stretch takes the row's spare width and so pushes the outputs key to the right edge.
  transport->addStretch(1);
  transport->addWidget(p.outputs, 0, Qt::AlignVCenter);

  p.strip = new strip::SetStrip(host_, this);
  column->addWidget(p.strip);

  p.canvas = new sequence::LiveSequenceCanvas(*host_, sequence::Services{[] { QApplication::beep(); }, false}, this);
  column->addWidget(p.canvas);

  auto* set_row = new dock_parts::SetRow(this);
  auto* set = new QHBoxLayout(set_row);
  set->setContentsMargins(0, 0, 0, 0);
  set->setSpacing(5);
  column->addWidget(set_row);
  p.set_legend = new DeckText(set_row);
  p.record = new take::RecordControl(host_, set_row);
  p.play_set = new keys::Key(set_row);
  // The text is a placeholder until the first render_set_row() writes the set's position.
  p.position = new ov_ui::deck::lights::TextReadout({std::nullopt, "0:00", true, false}, set_row);
  p.position->setFixedHeight(24);
  p.lane = new SetLaneView(set_row);
  p.set_menu = new keys::IconKey(set_row);
  set->addWidget(p.set_legend, 0, Qt::AlignVCenter);
  set->addWidget(p.record, 0, Qt::AlignVCenter);
  set->addWidget(p.play_set, 0, Qt::AlignVCenter);
  set->addWidget(p.position, 0, Qt::AlignVCenter);
  set->addWidget(p.lane, 1, Qt::AlignVCenter);
  set->addWidget(p.set_menu, 0, Qt::AlignVCenter);

  // The dock stands on the window's bottom edge: the review comes and goes
  // above its keys, so that the pads and keys stay where the pointer aims.
  p.review = new take::RecordedReview(host_, this);
  column->insertWidget(0, p.review);

  p.overlays = std::make_unique<ov_ui::ElementScope>(this);
  // Model events ask for a render through `render_request_`, whose callback is render(), instead
  // of rendering inside the host's notification. The finish is observed as well, because render()
  // picks the text colour by it.
  subscription_ = host_->subscribe([this](const model_host::ModelEvent&) { render_request_.request(); });
  finish_ = ov_ui::deck::Theme::observe([this] { render_request_.request(); });
  // Called directly, so that the dock has its labels, states and visible rows before the
  // constructor returns and not only after the first model event.
  render();
}

LiveDock::~LiveDock() = default;

// Adopts a key made elsewhere: setParent() makes the dock its owner. The place is looked up at
// each call, so a second key would stand between the first and the outputs key.
bool LiveDock::place_modulation_key(QWidget* key) {
  auto& p = *parts_;
  // After the spacer, before the outputs key; the row keeps its own gaps.
  if (QLayout* own = key->layout()) own->setContentsMargins(0, 0, 0, 0);
  key->setParent(this);
  // indexOf() gives the outputs key's present index, and inserting there shifts that key one place
  // to the right. The stretch before it stays to the left of both.
  p.transport->insertWidget(p.transport->indexOf(p.outputs), key, 0, Qt::AlignVCenter);
  // Tab follows the children's order: the key takes its turn where it
  // stands, not after everything the dock made before it.
  key->stackUnder(p.outputs);
  return true;
}

// The canvas is made in the constructor and never replaced, so the reference holds for as long as
// the dock lives.
sequence::LiveSequenceCanvas& LiveDock::canvas() const { return *parts_->canvas; }

// One DockState serves both rows, so that they cannot show two different moments of the model. The
// overlays come last, as they are anchored to keys that the rows have just shown, hidden or
// relabelled. The strip, the record control and the review are not updated here; they were given
// the host when they were made.
void LiveDock::render() {
  const auto& model = host_->model();
  const dock::DockState state = dock::read_dock(model);
  const bool dark = ov_ui::deck::is_dark(ov_ui::deck::Theme::current());
  QPalette palette = this->palette();
  // Children without a text colour of their own inherit this one, so the ink is chosen again on
  // each render: light on the dark finish, dark on the light one.
  palette.setColor(QPalette::WindowText, dark ? QColor(0xE3, 0xE2, 0xDD) : QColor(0x21, 0x20, 0x1F));
  setPalette(palette);
  render_transport(state);
  // Hiding the canvas also stops its easing, since its timer does nothing while it is not visible.
  parts_->canvas->setVisible(dock::shows_sequence(state));
  render_set_row(state);
  render_overlays();
}

// Replaces the whole props of each transport key on every render. Nothing is patched in place, so
// a lamp or a disabled state cannot linger from an earlier model. `keys_enabled` governs the step,
// hold, resume, launch and tap keys; the outputs key is not tied to it.
void LiveDock::render_transport(const dock::DockState& state) {
  auto& p = *parts_;
  const bool on = state.keys_enabled;
  // The two step keys also need steps to move through, and send -1 or +1. Their labels are arrow
  // glyphs, so each gets a word as its accessible label.
  auto previous = key_sized(host_, "perform/previous", QString::fromUtf8("\u25c0"), pi::Step{-1},
                            on && state.steps_exist, true);
  previous.accessible_label = "Previous";
  p.previous->set(std::move(previous));
  auto next = key_sized(host_, "perform/next", QString::fromUtf8("\u25b6"), pi::Step{1}, on && state.steps_exist, true);
  next.accessible_label = "Next";
  p.next->set(std::move(next));
  auto hold = key_sized(host_, "perform/hold", "Hold", pi::HoldProgram{}, on, false);
  hold.has_lamp = true;
  hold.lit = state.held;
  p.hold->set(std::move(hold));
  // Resume is shown only while the program is held. Its props are set even while it is hidden, so
  // it is up to date when it appears, and its label depends on whether a take is in progress.
  p.resume->setVisible(state.held);
  p.resume->set(key_sized(host_, "perform/resume-live", state.take_in_progress ? "Resume Sequence" : "Resume",
                          pi::ResumeProgram{}, on, true));

  p.launch_legend->set(printed_legend("LAUNCH"));
  keys::SelectorKeys::Props launch;
  launch.id = "perform/launch";
  launch.label = "Launch";
  launch.selected = state.launch;
  launch.options = {
      {"Now", std::nullopt, std::nullopt, "A launched look lands the moment you press it"},
      {"Beat", std::nullopt, std::nullopt, "A launched look lands on the next beat"},
      {"Bar", std::nullopt, std::nullopt, "A launched look lands on the next bar"},
      {"2 Bars", std::nullopt, std::nullopt, "A launched look lands two bars from now"},
      {"4 Bars", std::nullopt, std::nullopt, "A launched look lands four bars from now"},
  };
  // The position of an option in the list above is cast straight to Launch: picking "Bar", at
  // index 2, dispatches Launch(2). The list and the enum must therefore keep the same order, and a
  // new option needs its place in both.
  launch.disabled = !on;
  // The key keeps this callback for as long as it likes, so it holds the host weakly: the dock's
  // widgets do not prolong the host's life, and a pick after the host has gone does nothing.
  launch.on_select = [weak = std::weak_ptr<model_host::ModelHost>(host_)](std::size_t option) {
    if (auto host = weak.lock()) dispatch(*host, pi::SetLaunch{Launch(option)});
  };
  launch.on_feedback = key_feedback(host_);
  p.launch->set(std::move(launch));

  // The readout gets the open flag along with tempo and beat, so a change of `clock_open_` needs a
  // render to reach it, which toggle_clock() and close_clock() do themselves.
  p.readout->set({state.bpm, state.beat, clock_open_, [this] { toggle_clock(); }});
  auto tap = key_sized(host_, "perform/toolbar-tap", "Tap", pi::TapTempo{}, on, true);
  tap.help = "Tap the tempo";
  p.tap->set(std::move(tap));

  // A MIDI controller can drive the transport keys.
  const auto learnable = [this](QWidget* key, const char* action) {
    (void)midi_ui::learnable::midi_learnable(key, *host_, ov_midi::binding::target::Perform{action});
  };
  // The calls are repeated on each render with the same pairs of key and action. A new transport
  // key that a controller should drive needs a line here as well.
  learnable(p.previous, "previous");
  learnable(p.next, "next");
  learnable(p.hold, "hold");
  learnable(p.resume, "resume");
  learnable(p.tap, "tap");

  keys::Key::Props outputs;
  outputs.id = "perform/outputs";
  outputs.label = "Out";
  outputs.help = "Video outputs: Display, NDI, Frame share and Camera. The lamp is lit while any is on.";
  outputs.has_lamp = true;
  outputs.lit = state.outputs_on;
  outputs.lamp_color = QColor(0x59, 0xF2, 0x59);
  outputs.compact = true;
  outputs.on_click = [this] { toggle_outputs(); };
  outputs.on_feedback = key_feedback(host_);
  p.outputs->set(std::move(outputs));
}

// Updates the play key, the position, the lane and the menu key from the same state as the
// transport row. The lane also reads the host's model, for what the state does not carry.
void LiveDock::render_set_row(const dock::DockState& state) {
  auto& p = *parts_;
  p.set_legend->set(printed_legend("SET"));
  keys::Key::Props play;
  play.id = "perform/play-set";
  play.label = "Play set";
  play.help = "The recorded set drives the picture from the playhead. Press a pad to take it back live.";
  play.has_lamp = true;
  play.lit = state.arrange;
  play.lamp_color = QColor(0x59, 0xF2, 0x59);
  play.compact = true;
  // The key stays usable while the set is driving the picture, even if no set could be started
  // now: with `arrange` true and `can_play_set` false the result is enabled. It is disabled only
  // when both are false.
  play.disabled = !(state.arrange || state.can_play_set);
  // The intent is settled at render time, from the state the key's lamp shows. Each click sends a
  // clone, because the same callback may run again before the next render replaces it.
  play.on_click = [weak = std::weak_ptr<model_host::ModelHost>(host_), intent = dock::play_set_intent(state)] {
    if (auto host = weak.lock()) dispatch(*host, intent.clone());
  };
  play.on_feedback = key_feedback(host_);
  p.play_set->set(std::move(play));
  p.position->set({std::nullopt, qtext(dock::position_text(state.position)), true, false});
  p.lane->set(dock::set_lane(host_->model(), state));

  keys::IconKey::Props menu;
  menu.id = "perform/set-menu";
  menu.label = "Set actions";
  menu.help = "Loop marks, clear the set, auto-advance and settings for new transitions";
  menu.glyph = ov_ui::deck::glyph::GlyphKind::More;
  menu.width = 26;
  menu.height = 24;
  menu.on_click = [this] { open_set_menu(); };
  p.set_menu->set(std::move(menu));
}

// States between begin() and end() which overlays are open now. An overlay is closed by clearing
// its flag or state, so that the next pass no longer names it; nothing here closes one directly.
// Anchors are measured anew on each pass.
void LiveDock::render_overlays() {
  auto& scope = *parts_->overlays;
  const float window_width = float(window()->width());
  // One of the dock's three panels, open while `open` is set; its dismissal
  // clears the flag.
  const auto panel = [this, &scope](bool& open, const char* id, const char* title, float width, QWidget& anchor,
                                    std::function<void(ov_ui::ElementScope&)> content) {
    // `open` is captured by reference in the event callback below, which outlives this call, so
    // callers must pass a member of the dock and never a local.
    if (!open) return;
    ov_ui::popover::Popover::Props popover;
    popover.id = id;
    popover.title = title;
    popover.width = width;
    popover.style = ov_ui::popover::PopoverStyle::Panel;
    popover.anchor = anchor_at(window_bounds(anchor));
    popover.content = std::move(content);
    // Whatever the event is, it clears the flag and asks for a render, whose next pass leaves this
    // panel out.
    popover.on_event = [this, &open](ov_ui::popover::PopoverEvent) {
      open = false;
      render_request_.request();
    };
    scope.child<ov_ui::popover::Popover>(id).set(std::move(popover));
  };
  scope.begin();
  // The width is computed from the window's present width on each pass, so an open panel adapts at
  // the next render after a resize.
  panel(clock_open_, "perform/clock-popover", "Tempo, sound source and tap timing",
        dock::popover_width(window_width, dock::kClockWidest), *parts_->readout,
        [host = host_](ov_ui::ElementScope& content) { content.child<clock::ClockPanel>("perform/clock-panel", host); });
  panel(outputs_open_, "perform/outputs-popover", "Video outputs", 420, *parts_->outputs,
        [host = host_](ov_ui::ElementScope& content) {
          content.child<outputs::OutputSwitches>("output/switches", host);
        });
  // Both values are set together by open_set_menu() and cleared together by choose(). The rows
  // come from the stored state, not the live one, so they do not change under the pointer while
  // the model moves on.
  if (set_menu_ && menu_drawn_) {
    auto items = std::make_shared<std::vector<ov_ui::menu::MenuItem>>();
    for (const auto& row : dock::set_menu(*menu_drawn_)) {
      // A row without an id stands for a separator; it has nothing to select.
      if (row.id.empty()) {
        items->emplace_back(std::in_place_type<ov_ui::menu::Separator>);
        continue;
      }
      ov_ui::menu::Item item;
      item.id = row.id;
      item.label = qtext(row.label);
      item.enabled = row.enabled;
      item.checked = row.checked;
      items->push_back(std::move(item));
    }
    ov_ui::menu::ContextMenu::Props menu;
    menu.items = std::move(items);
    menu.id = "perform/set-menu/items";
    menu.label = "Set actions";
    menu.anchor = anchor_at(*set_menu_);
    // A report other than a selection reaches choose() as an empty string, so that dismissing the
    // menu clears its stored state by the same path as picking a row.
    menu.on_event = [this](const ov_ui::menu::ContextMenuEvent& event) {
      choose(event.kind == ov_ui::menu::ContextMenuEvent::Kind::Selected ? event.id : std::string());
    };
    scope.child<ov_ui::menu::ContextMenu>("perform/set-menu/items").set(std::move(menu));
  }
  // Anchored to the menu key, since the panel is opened from that key's menu. When the panel's
  // render() returns true, a zero timer renders the dock again from the event loop; the timer is
  // bound to the dock, so it does not fire once the dock is destroyed.
  panel(settings_open_, "perform/settings-popover", "Auto-advance and defaults for new transitions",
        dock::popover_width(window_width, dock::kSettingsWidest), *parts_->set_menu,
        [this](ov_ui::ElementScope& content) {
          // Placed again once the new rows have been laid out.
          if (content.child<clock::SettingsPanel>("perform/settings", host_, edit_group_).render())
            QTimer::singleShot(0, this, [this] { render(); });
        });
  scope.end();
}

void LiveDock::toggle_clock() {
  clock_open_ = !clock_open_;
  render();
}

// Does nothing when the panel is already closed, so callers need not check first and no needless
// render follows.
void LiveDock::close_clock() {
  if (!clock_open_) return;
  clock_open_ = false;
  render();
}

void LiveDock::toggle_outputs() {
  outputs_open_ = !outputs_open_;
  render();
}

// Stores where the menu key stands and what the dock's state is at this moment. choose() later
// decides by the same state the rows were made from.
void LiveDock::open_set_menu() {
  set_menu_ = window_bounds(*parts_->set_menu);
  menu_drawn_ = dock::read_dock(host_->model());
  render();
}

// The stored state is copied out before it is reset, because the choice is read from it: an item
// means what it meant when the menu was drawn. Without a stored state the present one is used.
void LiveDock::choose(const std::string& item) {
  const dock::DockState drawn = menu_drawn_.value_or(dock::read_dock(host_->model()));
  set_menu_.reset();
  menu_drawn_.reset();
  const auto choice = dock::choose_set_menu(item, drawn);
  // The flag is only ever raised here; the settings panel clears it when dismissed. The render
  // requested at the end takes the menu away and shows the panel.
  if (choice.open_settings) settings_open_ = true;
  if (choice.intent) dispatch(*host_, choice.intent->clone());
  render_request_.request();
}

// Decides by the state at the moment of the drop. Returns false, with nothing dispatched, when
// that state yields no intent for the look.
bool LiveDock::drop_look(const std::string& key) {
  auto intent = dock::drop_intent(key, dock::read_dock(host_->model()));
  if (!intent) return false;
  dispatch(*host_, std::move(*intent));
  return true;
}

// Ends a drag in the canvas, and repaints only when one was under way.
void LiveDock::finish_interactions() {
  if (parts_->canvas->behaviour().cancel_drag()) parts_->canvas->update();
}

// Qt sends moves and the drop only to a widget that accepted the enter, so a drag that carries no
// look is turned away here. The canvas accepts drops itself; looks over the rest of the dock come
// to these handlers.
void LiveDock::dragEnterEvent(QDragEnterEvent* event) {
  if (sequence::dragged_look(*event->mimeData())) event->acceptProposedAction();
}

void LiveDock::dragMoveEvent(QDragMoveEvent* event) {
  if (sequence::dragged_look(*event->mimeData())) event->acceptProposedAction();
}

void LiveDock::dropEvent(QDropEvent* event) {
  const auto key = sequence::dragged_look(*event->mimeData());
  if (!key) return;
  event->acceptProposedAction();
  drop_look(*key);
}

// The factory captures nothing and returns a raw pointer; the new dock belongs to the context's
// parent through Qt's ownership.
DeckPartFactory live_dock_part() {
  return [](const DeckPartContext& context) -> QWidget* {
    return new LiveDock(context.model_host, context.edit_group, context.parent);
  };
}

}  // namespace ov_views::shell::perform
