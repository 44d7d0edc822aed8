/*
 * Lays a sibling widget over a control so that the control can be mapped to a MIDI controller, and
 * runs learns for a single control. midi_learnable() makes, retargets or deletes the Outline;
 * MIDI, model, theme, focus and hover changes end in refresh(), which compares a snapshot, lays
 * out the parts and then calls render_menu(). Outside learn mode the outline has a mark and a menu
 * key, inside it a frame and a tag. learn_only() works apart from the widgets: it fills one shared
 * PendingLearn slot, and follow_learn() switches learn mode off once a new binding appears.
 */
#include "ov_views/shell/midi_ui/learnable.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ov_midi_bridge/midi_controller.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/glyph.h"
#include "ov_ui/deck/key_cap.h"
#include "ov_ui/deck/tooltip.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys.h"
#include "ov_ui/menu/actions.h"
#include "ov_ui/menu/context_menu.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/midi_ui/control_menu.h"
#include "ov_views/shell/services.h"

namespace ov_views::shell::midi_ui::learnable {
namespace {

using ov_ui::deck::DeckFont;
using ov_ui::deck::DeckText;

// ---- One-control learn ----

struct PendingLearn {
  Target target;
  // The binding the target had before this learn; follow_learn() reads the same id as the old
  // mapping, not as the result.
  std::optional<ov_midi::binding::Uuid> previous;
  // Weak, so a learn left waiting does not keep the controller alive.
  std::weak_ptr<ov_midi::bridge::MidiController> midi;
  // Keeps the controller's notifications coming while this record lives. Its callback holds the
  // record weakly, as a strong pointer would form a cycle.
  std::shared_ptr<void> observation;
  // Set at once by end_learn(), while the record itself stays until the deferred reset.
  bool ended = false;
};

// The one slot for the whole process, and the only lasting owner of the record. Filling it again
// drops the earlier learn together with its observation.
std::shared_ptr<PendingLearn>& pending_learn() {
  static std::shared_ptr<PendingLearn> pending;
  return pending;
}

// After the updates under way, and only if a later learn has not taken
// its place.
void end_learn(const std::shared_ptr<PendingLearn>& pending) {
  pending->ended = true;
  // A learn is ended from inside the record's own observation callback, so resetting the slot
  // right here could destroy that observation in mid-call.
  ov_ui::defer([weak = std::weak_ptr<PendingLearn>(pending)] {
    auto& slot = pending_learn();
    if (slot && slot == weak.lock()) slot.reset();
  });
}

// Runs on each controller notification. If the target was bound to A before, finding A still means
// waiting; a binding B with another id means the learn is done and learn mode goes off. A target
// with no earlier binding is done at the first one found.
void follow_learn(const std::weak_ptr<PendingLearn>& weak) {
  auto pending = weak.lock();
  if (!pending || pending->ended) return;
  auto midi = pending->midi.lock();
  if (!midi) return end_learn(pending);
  const auto& controller = midi->state().controller;
  const auto* found = binding_of(controller, pending->target);
  if (found == nullptr || (pending->previous && *pending->previous == found->id)) {
    // Learn mode was switched off before a new binding came, so there is nothing left to wait for.
    if (!controller.learning) end_learn(pending);
    return;
  }
  // Ended before learn mode is switched off: a notification caused by set_learning() then finds
  // the flag set and does nothing more.
  end_learn(pending);
  midi->set_learning(false);
}

// ---- Colours ----

QColor hsla(double h, double s, double l, double a = 1) { return QColor::fromHslF(float(h), float(s), float(l), float(a)); }

// Hue is a fraction of the full circle, as QColor::fromHslF expects, not degrees: 0.094697 is
// about 34 degrees.
const QColor kAmber = hsla(0.094697, 1.0, 0.56);
QColor learn_line(bool dark, double alpha) {
  return dark ? hsla(0.133333, 0.102041, 0.8775, alpha) : hsla(0.083333, 0.04, 0.125, alpha);
}
QColor mark_ink(bool dark) { return dark ? hsla(0.125, 0.029412, 0.66) : hsla(0.083333, 0.038462, 0.26); }
const QColor kTagFace = hsla(0.642857, 0.090909, 0.0385);
const QColor kTagInk = hsla(0.487654, 0.870968, 0.69);

ov_ui::a11y::A11yNode node(ov_ui::a11y::Role role, std::string label) {
  ov_ui::a11y::A11yNode made;
  made.role = role;
  made.label = std::move(label);
  return made;
}

bool dark() { return ov_ui::deck::is_dark(ov_ui::deck::Theme::current()); }

DeckText::Props small_text(QString text, QColor color) {
  DeckText::Props props;
  props.text = std::move(text);
  props.font = DeckFont{6.5f, 650, 115, false};
  props.color = std::move(color);
  props.tracking = 0.6f;
  props.min_scale = 1.0f;
  return props;
}

}  // namespace

// Reads the target's present binding before learning starts, because follow_learn() can tell a new
// binding only by an id that differs from it. Does nothing without a MIDI service.
void learn_only(const Target& target) {
  const Services* services = services_global().try_get();
  if (services == nullptr || !services->midi) return;
  const auto midi = services->midi;
  std::optional<ov_midi::binding::Uuid> previous;
  if (const auto* existing = binding_of(midi->state().controller, target)) previous = existing->id;
  ov_ui::update([&] {
    midi->set_learning(true);
    // Learning the waiting control again would clear it.
    if (midi->state().controller.learn_target != target) midi->learn(target);
  });
  // If learn mode did not come on there is nothing to watch, and a record made now would have
  // learn_pending() report a learn that never started.
  if (!midi->state().controller.learning) return;
  auto pending = std::make_shared<PendingLearn>(PendingLearn{target, previous, midi, nullptr, false});
  pending->observation = midi->observe([weak = std::weak_ptr<PendingLearn>(pending)] { follow_learn(weak); });
  pending_learn() = std::move(pending);
}

// Stays true for a moment after a learn has ended, until the deferred reset in end_learn() has
// run.
bool learn_pending() { return pending_learn() != nullptr; }

// ---- The parts of the outline ----

// The learn-mode outline: a tab stop that picks its control.
class Outline::Frame : public QWidget {
 public:
  explicit Frame(Outline& outline, QWidget* parent) : QWidget(parent), outline_(outline) {
    setCursor(Qt::PointingHandCursor);
    new ov_ui::deck::FocusRing(*this, 5);
    click_ = ov_ui::on_click(this, [this](ov_ui::ClickSource) { (void)outline_.choose(); });
  }
  void set(QColor fill, QColor line, double width, bool dashed) {
    fill_ = std::move(fill);
    line_ = std::move(line);
    width_ = width;
    dashed_ = dashed;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, 5, 5);
    p.fillPath(shape, fill_);
    // A stroke is centred on its path, so the path moves in by half the line to stay inside the
    // widget: at width 1.1 the inset is 0.55 and the radius 4.45.
    const double inset = width_ / 2;
    const double radius = 5 - inset;
    // A frame clipped down to the line's own thickness leaves no rectangle to stroke, so it gets
    // the fill alone.
    if (bounds.width() <= 2 * inset || bounds.height() <= 2 * inset) return;
    QPen pen(line_, width_);
    // Dividing by the width keeps the dashes 3 px long and the gaps 2.5 px whatever the line: at
    // 1.1 the pattern is about 2.73 and 2.27.
    if (dashed_) {
      // Qt counts dashes in line widths.
      pen.setDashPattern({3.0 / width_, 2.5 / width_});
      pen.setMiterLimit(4.0);
    }
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), radius, radius);
  }
  void focusInEvent(QFocusEvent* event) override {
    QWidget::focusInEvent(event);
    // The outline holds only what its panels show of the control: one
    // scrolled out of sight would hold the keys with no size.
    if (QWidget* control = outline_.control_; control && event->reason() != Qt::MouseFocusReason) {
      // Scroll first, measure second: refresh() works out learn_rect() from where the containers
      // have put the control by then.
      ov_ui::reveal(control);
      outline_.refresh();
    }
  }
  void mousePressEvent(QMouseEvent* event) override {
    // Learn mode never turns a knob or presses a key with the mouse.
    if (event->button() == Qt::LeftButton) setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::RightButton)
      outline_.open_menu({ControlMenuState::Kind::AtPointer, mapTo(window(), event->position())});
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Letting go outside the frame cancels the pick, as with an ordinary button.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    (void)outline_.choose();
  }

 private:
  Outline& outline_;
  QColor fill_, line_;
  double width_ = 1.1;
  bool dashed_ = true;
  ov_ui::Subscription click_;
};

// The three-dot key that opens the control menu.
class Outline::MenuKey : public QWidget {
 public:
  explicit MenuKey(Outline& outline, QWidget* parent) : QWidget(parent), outline_(outline) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFixedSize(14, 11);
    ov_ui::a11y::A11yNode key = node(ov_ui::a11y::Role::Button, "Control actions");
    key.apply(*this, "control-menu-key");
    click_ = ov_ui::on_click(this, [this](ov_ui::ClickSource) { outline_.open_menu({ControlMenuState::Kind::AtControl, {}}); });
  }
  // Outside learn mode the key widget itself stays visible and under the pointer; only its face
  // comes and goes. Hovering over the blank spot is therefore enough to bring the face up, by way
  // of hovered() in refresh().
  void show_face(bool shown, bool dark_finish) {
    // Made on first sight: a page holds hundreds of keys that are never shown.
    if (shown && cap_ == nullptr) {
      cap_ = new ov_ui::deck::keys::KeyCap(ov_ui::deck::keys::KeyCap::Props{std::nullopt, 2, 0.06f, false}, this);
      cap_->setGeometry(rect());
      dots_ = new ov_ui::deck::glyph::GlyphIcon({std::nullopt, 8, 700, ov_ui::deck::glyph::GlyphKind::More}, this);
      dots_->setGeometry(3, 1, 8, 8);
      for (QWidget* part : {static_cast<QWidget*>(cap_), static_cast<QWidget*>(dots_)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Still null only when the face was never wanted, so there is nothing to hide.
    if (cap_ == nullptr) return;
    dots_->set({dark_finish ? hsla(0.133333, 0.102041, 0.8775) : hsla(0.083333, 0.04, 0.125), 8, 700,
                ov_ui::deck::glyph::GlyphKind::More});
    // Children added to a widget already on screen stay hidden until shown, so newly made parts
    // need this call too.
    for (QWidget* part : {static_cast<QWidget*>(cap_), static_cast<QWidget*>(dots_)}) part->setVisible(shown);
  }
  bool hovered() const { return hovered_; }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
      hovered_ = event->type() == QEvent::HoverEnter;
      outline_.refresh();
    }
    return QWidget::event(event);
  }
  // Accepting the press makes Qt send the matching release here, and keeps the press from
  // travelling on to the parents.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
      outline_.open_menu({ControlMenuState::Kind::AtControl, {}});
  }

 private:
  Outline& outline_;
  ov_ui::deck::keys::KeyCap* cap_ = nullptr;
  ov_ui::deck::glyph::GlyphIcon* dots_ = nullptr;
  bool hovered_ = false;
  ov_ui::Subscription click_;
};

// The mapped controller's name and the key that removes the mapping.
class Outline::Tag : public QWidget {
 public:
  explicit Tag(Outline& outline, QWidget* parent) : QWidget(parent), outline_(outline) {
    name_ = new DeckText(this);
    unmap_ = new QWidget(this);
    unmap_->setCursor(Qt::PointingHandCursor);
    unmap_->setAttribute(Qt::WA_Hover);
    unmap_->installEventFilter(this);
    cross_ = new ov_ui::deck::glyph::GlyphIcon({kTagInk, 6.5f, 700, ov_ui::deck::glyph::GlyphKind::Close}, unmap_);
    cross_->setAttribute(Qt::WA_TransparentForMouseEvents);
    unmap_click_ = ov_ui::on_click(unmap_, [this](ov_ui::ClickSource) { remove_mapping(outline_.target()); });
  }
  // The text is set first because the layout depends on its natural width, rounded up so that the
  // name is not cut. For a 30 px name the remove key starts at x 37 and the tag is 50 by 13.
  void set(const std::string& name) {
    name_->set(small_text(QString::fromStdString(name), kTagInk));
    const int text_width = int(std::ceil(name_->natural_width()));
    name_->setGeometry(4, 2, text_width, 9);
    unmap_->setGeometry(4 + text_width + 3, 2, 9, 9);
    cross_->setGeometry(1, 1, 7, 7);
    node(ov_ui::a11y::Role::Button, "Remove MIDI mapping " + name).apply(*unmap_, "midi/unmap");
    resize(4 + text_width + 3 + 9 + 4, 2 + 9 + 2);
    unmap_opacity();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath face;
    face.addRoundedRect(QRectF(rect()), 2, 2);
    p.fillPath(face, kTagFace);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == unmap_) {
      if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) unmap_opacity();
      // Press and release are consumed here, so neither travels on from the plain QWidget to the
      // tag and its parents.
      if (event->type() == QEvent::MouseButtonPress) return true;
      if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The target is read at the moment of the click, so a tag kept through set_target() acts
        // on the present target.
        if (mouse->button() == Qt::LeftButton && unmap_->rect().contains(mouse->position().toPoint()))
          remove_mapping(outline_.target());
        return true;
      }
    }
    return QWidget::eventFilter(watched, event);
  }

 private:
  void unmap_opacity() {
    QColor ink = kTagInk;
    ink.setAlphaF(unmap_->underMouse() ? 1.0f : 0.6f);
    cross_->set({ink, 6.5f, 700, ov_ui::deck::glyph::GlyphKind::Close});
  }

  Outline& outline_;
  DeckText* name_;
  QWidget* unmap_;
  ov_ui::deck::glyph::GlyphIcon* cross_;
  ov_ui::Subscription unmap_click_;
};

// ---- The outline ----

Outline::Outline(QWidget* control, model_host::ModelHost& host, Target target)
    : QWidget(control->parentWidget()),
      control_(control),
      host_(host),
      target_(std::move(target)),
      panels_(*control, [this] { follow_panels(); }) {
  // The outline is a child of the control's parent, not of the control, so it can reach past the
  // control's edges. In return its place, stacking and lifetime have to be kept in step by hand.
  setObjectName("midi/outline");
  key_ = new MenuKey(*this, this);

  if (const Services* services = services_global().try_get(); services && services->midi) {
    midi_ = services->midi;
    midi_observation_ = services->midi->observe([this] { refresh(); });
  }
  subscriptions_.push_back(host_.subscribe([this](const model_host::ModelEvent&) { refresh(); }));
  subscriptions_.push_back(ov_ui::deck::Theme::observe([this] { refresh(); }));
  // The capture phase comes before the control's own handling. Plain Enter or Space picks the
  // control, and the key is withheld from it only when choose() returns true; otherwise the key
  // goes on as usual.
  subscriptions_.push_back(ov_ui::on_key_down(
      control,
      [this](const ov_ui::KeyDown& key, ov_ui::DispatchContext& context) {
        const auto& k = key.keystroke;
        if (k.control || k.alt || k.shift || k.meta || k.function) return;
        if (k.key != "enter" && k.key != "space") return;
        if (choose()) context.stop_propagation();
      },
      ov_ui::Phase::Capture));
  subscriptions_.push_back(ov_ui::on_action<ov_ui::menu::ShowContextMenu>(
      control, [this](const ov_ui::menu::ShowContextMenu&, ov_ui::DispatchContext&) {
        open_menu({ControlMenuState::Kind::AtControl, {}});
      }));
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // Focus on a descendant counts as focus on the control, and no focus widget at all counts as
    // none. This signal reports every focus move in the application, so only a change for this
    // control leads to a refresh.
    const bool focused = control_ && now != nullptr && (now == control_ || control_->isAncestorOf(now));
    if (focused != focused_) {
      focused_ = focused;
      refresh();
    }
  });
  control->installEventFilter(this);
  follow_control();
  refresh();
}

Outline::~Outline() {
  if (control_) control_->removeEventFilter(this);
  // Deleted here, while the outline's members still exist. Left to Qt, a child widget goes only in
  // the QWidget destructor, after them.
  if (menu_element_) delete menu_element_.data();
}

void Outline::set_target(Target target) {
  if (target == target_) return;
  target_ = std::move(target);
  refresh();
}

bool Outline::choose() {
  auto midi = midi_.lock();
  if (!midi) return false;
  return ov_ui::update([&] { return midi->learn(target_); });
}

void Outline::open_menu(ControlMenuState state) {
  // Taken afresh because scrolling an ancestor moves the control within the window without a Move
  // event for the control itself.
  if (control_) bounds_ = QRect(control_->mapTo(control_->window(), QPoint(0, 0)), control_->size());
  menu_ = state;
  render_menu();
}

bool Outline::eventFilter(QObject* watched, QEvent* event) {
  if (watched != control_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    // Raising the outline sends this event to the outline and not to the control, so
    // follow_control() does not set itself off.
    case QEvent::ZOrderChange:
      follow_control();
      break;
    case QEvent::ParentChange:
      // setParent() hides the widget, so follow_control() has to come after it to show the outline
      // in the new parent.
      setParent(control_->parentWidget());
      follow_control();
      break;
    case QEvent::Enter:
    case QEvent::Leave:
      hovered_ = event->type() == QEvent::Enter;
      refresh();
      break;
    case QEvent::MouseButtonPress:
      // Reaches here when the control let the press go by.
      if (auto* mouse = static_cast<QMouseEvent*>(event); mouse->button() == Qt::RightButton) {
        open_menu({ControlMenuState::Kind::AtPointer, control_->mapTo(control_->window(), mouse->position())});
        return true;
      }
      break;
    case QEvent::ContextMenu:
      // The right press has opened the menu already.
      return true;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void Outline::follow_control() {
  // Without a parent the outline would become a window of its own.
  if (!control_ || parentWidget() == nullptr || control_->parentWidget() != parentWidget()) return hide();
  // The outline is the control's rectangle grown by kRoom, so in its own coordinates the control
  // begins at (kRoom.left(), kRoom.top()). learn_rect() and refresh() count on this.
  setGeometry(control_->geometry().marginsAdded(kRoom));
  // isHidden() is the control's own flag and ignores hidden ancestors, so an outline on a page not
  // yet shown is not hidden itself and appears along with the page.
  setVisible(!control_->isHidden());
  raise();
  bounds_ = QRect(control_->mapTo(control_->window(), QPoint(0, 0)), control_->size());
  refresh();
}

void Outline::follow_panels() {
  // Every outline under a scrolled panel hears it: only one whose shown
  // part changed lays itself out again.
  if (control_ && help_ && help_->isVisibleTo(this) && help_->geometry() != learn_rect()) refresh();
}

namespace {

// The part of `outline` its containers show, in its own coordinates.
QRect shown_room(const QWidget& outline) {
  // Starts with the whole outline and cuts it by each ancestor's area. An outline 60 wide at x -5
  // in a panel 100 wide sees the panel begin at its own x 5, which leaves x 5 to 59.
  QRect room = outline.rect();
  for (const QWidget* at = outline.parentWidget(); at; at = at->parentWidget()) {
    room &= QRect(outline.mapFrom(at, QPoint(0, 0)), at->size());
    // A window may have a parent widget too, but that parent does not clip it.
    if (at->isWindow()) break;
  }
  return room;
}

}  // namespace

QRect Outline::learn_rect() const {
  // 3 px outside the control where its containers leave that room; against
  // a container's edge the outline keeps to the control's, or it is cut.
  const QRect control_rect(kRoom.left(), kRoom.top(), control_->width(), control_->height());
  // A 40 by 20 control gets 46 by 26 when nothing cuts it; one scrolled wholly out of sight gets
  // an empty rectangle. control_ must not be null here, which both callers check.
  return control_rect.marginsAdded({3, 3, 3, 3}) & shown_room(*this);
}

void Outline::refresh() {
  if (!control_) return;
  const bool black = dark();
  auto midi = midi_.lock();
  bool learning = false;
  bool selected = false;
  std::optional<std::string> mapped;
  if (midi) {
    const auto& controller = midi->state().controller;
    learning = controller.learning;
    selected = controller.learn_target == target_;
    if (const auto* b = binding_of(controller, target_)) mapped = b->control.name();
  }
  // Scrolling matters only in learn mode, when the frame's rectangle depends on what the panels
  // let through.
  panels_.watch(learning);
  const bool key_face = focused_ || hovered_ || key_->hovered();
  // A page holds hundreds of these, and every model change reaches each.
  Shown now{black, learning, selected, key_face, mapped, target_, control_->size()};
  const QRect control_rect(kRoom.left(), kRoom.top(), control_->width(), control_->height());
  const QRect outline_rect = learn_rect();
  // The snapshot does not hold the clipped rectangle, so learn mode compares that separately. The
  // menu is rendered even when nothing else changed, because menu_ is not in the snapshot either.
  if (shown_ && *shown_ == now && (!learning || (help_ && help_->geometry() == outline_rect)))
    return render_menu();
  shown_ = std::move(now);
  QRegion reach;

  // Outside learn mode: the mark and the menu key. The parts are made when
  // first needed.
  if (!learning && mapped && mark_ == nullptr) {
    mark_ = new QWidget(this);
    mark_->setObjectName("midi-mapped");
    mark_text_ = new DeckText(mark_);
    mark_->setGeometry(0, 0, 24, 10);
    mark_text_->setGeometry(mark_->rect());
  }
  if (mark_) mark_->setVisible(!learning && mapped);
  if (!learning && mapped) {
    mark_text_->set(small_text("MIDI", mark_ink(black)));
    node(ov_ui::a11y::Role::StaticText, "Mapped to MIDI " + *mapped).apply(*mark_, "midi-mapped");
    reach += mark_->geometry();
  }
  key_->setVisible(!learning);
  if (!learning) {
    // QRect::right() is one less than the true edge, hence the + 1. The 14 px key ends 10 px past
    // the control and starts 4 px inside it, with its top 6 px above.
    key_->move(control_rect.right() + 1 + 10 - key_->width(), control_rect.top() - 6);
    key_->show_face(key_face, black);
    reach += key_->geometry();
  }

  // In learn mode: the outline, its tip and the tag.
  if (learning && help_ == nullptr) {
    help_ = new QWidget(this);
    frame_ = new Frame(*this, help_);
    frame_->setObjectName("midi/learn-outline");
    help_->show();
  }
  if (learning && mapped && tag_ == nullptr) tag_ = new Tag(*this, this);
  if (help_) {
    help_->setVisible(learning);
    frame_->setFocusPolicy(learning ? Qt::TabFocus : Qt::NoFocus);
  }
  if (tag_) tag_->setVisible(learning && mapped);
  if (learning) {
    const std::string tip = selected ? "Now move a knob, fader or pad on your controller"
                                     : "Click, then move a control on your controller to map it";
    help_->setGeometry(outline_rect);
    help_->setObjectName(QString::fromStdString("services/help/" + tip));
    ov_ui::deck::set_tooltip(*help_, QString::fromStdString(tip));
    frame_->setGeometry(help_->rect());
    // A waiting control is amber, solid and 1.8 wide even if it has a mapping. Otherwise a mapped
    // one gets a solid line at 0.7 opacity and an unmapped one a dashed line at 0.4.
    const QColor line = selected ? kAmber : learn_line(black, mapped ? 0.7 : 0.4);
    QColor fill = selected ? kAmber : learn_line(black, 1);
    fill.setAlphaF(selected ? 0.18f : 0.05f);
    frame_->set(fill, line, selected ? 1.8 : 1.1, !selected && !mapped);
    node(ov_ui::a11y::Role::Button, tip + " \u00b7 OSC " + target_address(target_)).apply(
        *frame_, "midi/learn-outline");
    ov_ui::a11y::set_selected(*frame_, selected);
    reach += outline_rect;
    if (mapped) {
      tag_->set(*mapped);
      // The tag ends 8 px past the frame's right edge and overlaps its corner, so it must lie
      // above the frame to be seen and clicked.
      tag_->move(outline_rect.right() + 1 + 8 - tag_->width(), outline_rect.top() + 3);
      tag_->raise();
      reach += tag_->geometry();
    }
  }
  // Only the parts take the pointer; the control gets the rest.
  setMask(reach.isEmpty() ? QRegion(0, 0, 1, 1) : reach);
  render_menu();
}

void Outline::render_menu() {
  if (menu_.kind == ControlMenuState::Kind::Closed || !control_) {
    // The call may come from the menu's own event callback, which has to return before the menu is
    // destroyed.
    if (menu_element_) menu_element_->deleteLater();
    menu_element_ = nullptr;
    return;
  }
  ov_ui::menu::ContextMenu::Props props;
  // Built anew on each call, so an open menu follows changes of the model and the target.
  props.items = std::make_shared<std::vector<ov_ui::menu::MenuItem>>(control_menu_items(host_, target_));
  props.id = "midi/control-menu";
  props.label = "Control actions";
  if (menu_.kind == ControlMenuState::Kind::AtPointer) {
    props.position = menu_.position;
  } else if (bounds_) {
    // The menu opens to the right if 240 px fit there. In a 900 px window a 40 px control at x 600
    // needs 880 and passes; at x 640 it needs 920, so the menu goes left.
    const bool right = bounds_->x() + bounds_->width() + 240 <= control_->window()->width();
    props.anchor = ov_ui::popover::PopoverAnchor{
        {double(bounds_->x()), double(bounds_->y()), double(bounds_->width()), double(bounds_->height())},
        right ? ov_ui::popover::PopoverSide::Right : ov_ui::popover::PopoverSide::Left};
  } else {
    props.position = control_->window()->mapFromGlobal(QCursor::pos());
  }
  props.on_event = [self = QPointer<Outline>(this)](const ov_ui::menu::ContextMenuEvent& event) {
    if (!self) return;
    // Closed before the action runs, so a refresh caused by the action takes the menu down instead
    // of drawing it again.
    self->menu_ = {};
    if (event.kind == ov_ui::menu::ContextMenuEvent::Kind::Selected)
      run_control_action(self->host_, event.id, self->target_);
    // The action may have deleted the outline, so the pointer is checked a second time.
    if (self) self->render_menu();
  };
  if (!menu_element_) menu_element_ = new ov_ui::menu::ContextMenu(this);
  menu_element_->set(std::move(props));
}

// May be called again for the same control: an outline found among the control's siblings is
// reused with the new target, and an absent target deletes it and returns null.
Outline* midi_learnable(QWidget* control, model_host::ModelHost& host, std::optional<Target> target) {
  Outline* existing = nullptr;
  if (QWidget* parent = control->parentWidget())
    for (QObject* child : parent->children())
      if (auto* outline = dynamic_cast<Outline*>(child); outline && outline->control() == control) existing = outline;
  if (!target) {
    delete existing;
    return nullptr;
  }
  if (existing) {
    existing->set_target(std::move(*target));
    return existing;
  }
  auto* made = new Outline(control, host, std::move(*target));
  // Deleting the control does not delete its sibling, so the outline is told to go. With the
  // outline as context, Qt drops the connection if the outline goes first.
  QObject::connect(control, &QObject::destroyed, made, [made] { made->deleteLater(); });
  return made;
}

}  // namespace ov_views::shell::midi_ui::learnable
