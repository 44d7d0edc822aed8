/*
 * Paints the row of look steps and turns Qt's mouse, wheel, key and drag events into calls on
 * `canvas_`, which holds the scroll, drag and menu state and computes the layout. A handler that
 * changed something calls changed(), which rebuilds the invisible accessible elements over the
 * cards and schedules a repaint. Model events and a 16 ms timer end in the same call. Presses and
 * look drags pass positions local to the widget, while moves and releases pass window positions,
 * so sync_bounds() must keep the canvas's origin current.
 */
#include "ov_views/perform/live_sequence_canvas.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWheelEvent>
#include <chrono>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/font.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/keys.h"
#include "ov_ui/menu/context_menu.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/perform/cue_previews.h"
#include "ov_views/perform/perform.h"
#include "ov_views/perform/set_colors.h"

namespace ov_views::shell::perform::sequence {

namespace {

QFont deck_font(float size) {
  ov_ui::deck::DeckFont font;
  font.size = size;
  font.weight = 600;
  return font.font();
}

// Keys without a case leave KeyPress's default key, with only the modifiers filled in. Qt reports
// the Command key on macOS as ControlModifier and the Control key there as MetaModifier, so
// `command` is Command on a Mac and Ctrl elsewhere.
KeyPress key_press(const QKeyEvent& event) {
  KeyPress press;
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: press.key = KeyPress::Key::Return; break;
    case Qt::Key_Escape: press.key = KeyPress::Key::Escape; break;
    case Qt::Key_Left: press.key = KeyPress::Key::Left; break;
    case Qt::Key_Right: press.key = KeyPress::Key::Right; break;
    case Qt::Key_Delete: press.key = KeyPress::Key::Delete; break;
    case Qt::Key_Backspace: press.key = KeyPress::Key::Backspace; break;
    default: break;
  }
  const auto mods = event.modifiers();
  press.shift = mods & Qt::ShiftModifier;
  press.command = mods & Qt::ControlModifier;
  press.control = mods & Qt::MetaModifier;
  press.option = mods & Qt::AltModifier;
  return press;
}

}  // namespace

// The look format wins over text when a drag carries both. Text counts only if it parses as a look
// payload, so an ordinary text drag gives nullopt and the drop handlers refuse it.
std::optional<std::string> dragged_look(const QMimeData& data) {
  if (data.hasFormat(kLookDragMime)) return data.data(kLookDragMime).toStdString();
  if (data.hasText())
    if (auto payload = LookDragPayload::from_text(data.text().toStdString())) return payload->key;
  return std::nullopt;
}

LiveSequenceCanvas::LiveSequenceCanvas(model_host::ModelHost& host, Services services, QWidget* parent)
    : QWidget(parent), host_(host), canvas_(host, std::move(services)), previews_(preview::CuePreviews::create(host)) {
  // The steps are its options, and the arrow keys move among them.
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::ListBox;
  node.label = "Live look sequence";
  node.apply(*this, "perform/live-sequence");
  setProperty("ovKeyContext", "OvLiveSequence");
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  // Equal minimum and maximum fix the height, on which the painted card and scroll thumb positions
  // rely.
  setMinimumHeight(int(kHeight));
  setMaximumHeight(int(kHeight));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  observation_ = host.subscribe([this](const model_host::ModelEvent&) { changed(); });
  previews_changed_ = previews_->observe([this] { update(); });  // pictures only
  // Hidden (the dock shows it only with steps), it has nothing to ease.
  tick_ = ov_ui::every(std::chrono::milliseconds(16), [this] {
    if (isVisible() && canvas_.tick()) changed();
  });
  // The bounds come before the first elements, because the layout that places the cards depends on
  // the width set there.
  sync_bounds();
  render_steps();
}

LiveSequenceCanvas::~LiveSequenceCanvas() = default;

// For changes that may move, rename or reselect cards. A new picture needs only update(), since
// the elements carry no image.
void LiveSequenceCanvas::changed() {
  render_steps();
  update();
}

// Names the elements by the step's own id, not by its position, so a step keeps its element when
// the sequence is reordered. Steps that are gone are not named between begin() and end().
void LiveSequenceCanvas::render_steps() {
  // The cards are painted; each has an element of its own over it so that
  // assistive technology (and the interface dump) reads the steps.
  if (!steps_scope_) steps_scope_ = std::make_unique<ov_ui::ElementScope>(this);
  steps_scope_->begin();
  for (const Card& card : canvas_.layout().cards) {
    const std::string id = "perform/step-" + card.step.text();
    auto& element = steps_scope_->child<QWidget>(id);
    // The elements lie over the painted cards; without this they would swallow the presses and
    // drags meant for the canvas.
    element.setAttribute(Qt::WA_TransparentForMouseEvents);
    element.setGeometry(QRectF(card.left, kCardTop, kCard, kCardHeight).toRect());
    ov_ui::a11y::A11yNode node;
    node.role = ov_ui::a11y::Role::ListBoxOption;
    // Card numbers start at 1 while the label function is given an index from 0, so card 3 passes
    // 2.
    node.label = accessible_label(card.number - 1, card.name, card.status);
    node.description =
        "Select to inspect; selection does not change the picture. Double-click or Return shows the step now. "
        "Ctrl+Left or Ctrl+Right moves the step; Delete removes it.";
    node.apply(element, id);
    ov_ui::a11y::set_selected(element, card.selected);
    // Its press, as a click on the card: the canvas takes the keyboard and
    // the step is selected.
    steps_scope_->state<ov_ui::Subscription>(id + "/press", [&] {
      // The step is captured by value, because `card` belongs to this pass over the layout and the
      // click comes later.
      return std::make_shared<ov_ui::Subscription>(ov_ui::on_click(&element, [this, step = card.step](ov_ui::ClickSource) {
        setFocus(Qt::OtherFocusReason);
        dispatch(host_, ov_model::perform_controller::intent::SelectStep{step});
      }));
    });
  }
  steps_scope_->end();
}

// Gives the canvas its origin in the window and its width. With the widget at x 14 in its window,
// a pointer at window x 114 is at local x 100. Being moved by the parent's layout brings no resize
// event, so presses and paints call this too.
void LiveSequenceCanvas::sync_bounds() {
  const QPoint origin = window() == this ? QPoint() : mapTo(window(), QPoint());
  canvas_.set_bounds(float(origin.x()), float(origin.y()), float(width()));
}

void LiveSequenceCanvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  sync_bounds();
  render_steps();
}

// Accepting a ShortcutOverride makes Qt deliver the key as an ordinary press, which then reaches
// keyPressEvent(). Modifiers are not looked at, so Ctrl+Left is claimed as well as Left.
bool LiveSequenceCanvas::event(QEvent* event) {
  // Left, Right, Up and L belong to the canvas while it has focus, not to
  // the application's shortcuts.
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Up ||
        key->key() == Qt::Key_L || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
      event->accept();
      return true;
    }
  }
  // The release may never arrive once the window is inactive, so a drag in progress ends here. The
  // event still goes on to the base class.
  if (event->type() == QEvent::WindowDeactivate && canvas_.cancel_drag()) changed();
  return QWidget::event(event);
}

// A right press opens the menu on the step under the pointer and does nothing between or beyond
// the cards; a left press takes focus and may begin a selection or drag. The hit test needs the
// scroll, since x is relative to the visible part.
void LiveSequenceCanvas::mousePressEvent(QMouseEvent* event) {
  sync_bounds();
  const float x = float(event->position().x());
  if (event->button() == Qt::RightButton) {
    const auto ids = canvas_.ids();
    if (const auto hit = hit_step(x, canvas_.scroll(), ids.size())) {
      canvas_.open_menu(ids[hit->index]);
      // Stored before render_menu(), which places the menu there.
      menu_at_ = event->scenePosition();
      render_menu();
      changed();
    }
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  if (canvas_.press(x, 1)) changed();
}

// Qt sends an ordinary press for the first click and this event in place of the second, so the
// canvas has already seen a press with count 1.
void LiveSequenceCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  if (canvas_.press(float(event->position().x()), 2)) changed();
}

// Window coordinates stay meaningful when the pointer leaves the widget. They are compared with
// the origin from sync_bounds(), not with local positions as in a press.
void LiveSequenceCanvas::mouseMoveEvent(QMouseEvent* event) {
  // The grab keeps these coming while the button is held outside the canvas.
  if ((event->buttons() & Qt::LeftButton) && canvas_.pointer_moved(float(event->scenePosition().x()))) changed();
}

// The height is passed as well as x, so that the canvas can tell where a dragged card was let go.
void LiveSequenceCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPointF at = event->scenePosition();
  if (canvas_.release(float(at.x()), float(at.y()))) changed();
}

void LiveSequenceCanvas::wheelEvent(QWheelEvent* event) {
  // One notch is one line, whatever the desktop's lines-per-notch setting.
  const bool lines = event->pixelDelta().isNull();
  // Qt counts 120 units to a notch: an angle delta of -240 becomes -2 lines. Devices that report
  // pixels skip the division, and the flag tells the canvas which unit it gets.
  const QPointF delta = lines ? QPointF(event->angleDelta()) / 120.0 : QPointF(event->pixelDelta());
  if (canvas_.wheel(float(delta.x()), float(delta.y()), lines)) changed();
  // Accepted even when nothing scrolled, so that at the end of the row the wheel does not begin to
  // move something behind it.
  event->accept();
}

// A key the canvas does not use goes to the base class, which ignores it and so lets the parent
// have it.
void LiveSequenceCanvas::keyPressEvent(QKeyEvent* event) {
  if (!canvas_.key(key_press(*event))) return QWidget::keyPressEvent(event);
  event->accept();
  setFocus(Qt::OtherFocusReason);
  changed();
}

// The repaint does not depend on a cancelled drag: the focus ring has to go as well.
void LiveSequenceCanvas::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  canvas_.cancel_drag();
  changed();
}

void LiveSequenceCanvas::dragEnterEvent(QDragEnterEvent* event) {
  if (dragged_look(*event->mimeData())) event->acceptProposedAction();
}

// The hover position is what the insertion marks in the layout follow; a point outside the widget
// switches them off.
void LiveSequenceCanvas::dragMoveEvent(QDragMoveEvent* event) {
  if (!dragged_look(*event->mimeData())) return event->ignore();
  const QPointF at = event->position();
  canvas_.look_hover(float(at.x()), rect().contains(at.toPoint()));
  event->acceptProposedAction();
  changed();
}

// With the inside flag false the hover ends, whatever the position; otherwise the marks would stay
// after the drag had left.
void LiveSequenceCanvas::dragLeaveEvent(QDragLeaveEvent*) {
  canvas_.look_hover(0, false);
  changed();
}

void LiveSequenceCanvas::dropEvent(QDropEvent* event) {
  const auto key = dragged_look(*event->mimeData());
  if (!key) return event->ignore();
  canvas_.drop(float(event->position().x()), *key);
  event->acceptProposedAction();
  changed();
}

// Makes the scope on first use and names the menu only while the canvas says it is open, so
// calling this after a choice also removes it.
void LiveSequenceCanvas::render_menu() {
  if (!menu_scope_) menu_scope_ = std::make_unique<ov_ui::ElementScope>(this);
  menu_scope_->begin();
  if (canvas_.menu_open()) {
    const auto row = [this](const char* id, const char* label, MenuItem item) {
      ov_ui::menu::Item entry;
      entry.id = id;
      entry.label = QString::fromUtf8(label);
      entry.enabled = canvas_.menu_item_enabled(item);
      entry.destructive = item == MenuItem::Remove;
      return ov_ui::menu::MenuItem(std::move(entry));
    };
    ov_ui::menu::ContextMenu::Props props;
    props.items = std::make_shared<std::vector<ov_ui::menu::MenuItem>>(std::vector<ov_ui::menu::MenuItem>{
        row("show", "Show Now", MenuItem::Show), row("earlier", "Move Earlier", MenuItem::Earlier),
        row("later", "Move Later", MenuItem::Later), row("remove", "Remove Step", MenuItem::Remove)});
    props.id = "perform/step-menu";
    props.label = QStringLiteral("Selected step actions");
    props.position = menu_at_;
    // The menu may report after the canvas has been destroyed, hence the guarded pointer. A report
    // other than a selection leaves `item` empty, and choose() is then called without an action.
    props.on_event = [self = QPointer<LiveSequenceCanvas>(this)](const ov_ui::menu::ContextMenuEvent& event) {
      if (!self) return;
      std::optional<MenuItem> item;
      // Ids other than the first three count as a removal, so a row added to the list above needs
      // a branch of its own here.
      if (event.kind == ov_ui::menu::ContextMenuEvent::Kind::Selected) {
        if (event.id == "show") item = MenuItem::Show;
        else if (event.id == "earlier") item = MenuItem::Earlier;
        else if (event.id == "later") item = MenuItem::Later;
        else item = MenuItem::Remove;
      }
      self->canvas_.choose(item);
      // Closing from inside the menu's own report: leave the scope for later.
      ov_ui::post([self] {
        // Checked again, since the canvas may have been destroyed between the report and this
        // posted call.
        if (self) self->render_menu(), self->changed();
      });
    };
    menu_scope_->child<ov_ui::menu::ContextMenu>("perform/step-menu").set(std::move(props));
  }
  menu_scope_->end();
}

// Paints from back to front: well, hint or cards, insertion marks, scroll thumb, focus ring. One
// Layout is taken for the whole paint, so all the parts agree on scroll and positions.
void LiveSequenceCanvas::paintEvent(QPaintEvent*) {
  sync_bounds();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF whole = rect();
  QPainterPath clip;
  clip.addRoundedRect(whole, 5, 5);
  p.setClipPath(clip);
  p.fillRect(whole, colors::thumbnail_well());

  const Layout layout = canvas_.layout();
  if (layout.empty) {
    p.setPen(colors::name_ink());
    p.setFont(deck_font(13));
    p.drawText(QRectF(14, 20, width() - 28, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Drag Library or session looks here"));
    p.setPen(colors::idle_grey());
    p.setFont(deck_font(11));
    p.drawText(QRectF(14, 44, width() - 28, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Auto-advance runs through the steps; the pads still launch looks by hand. Looks can repeat."));
  }

  const QFont name_font = deck_font(11);
  const QFont badge_font = deck_font(9);
  for (const Card& card : layout.cards) {
    const QRectF face(card.left, kCardTop, kCard, kCardHeight);
    // Cards scrolled wholly out of view are skipped, which also avoids asking for their pictures.
    if (face.right() < 0 || face.left() > width()) continue;
    p.setPen(card.selected ? QPen(colors::selected_teal(), 2) : QPen(colors::idle_grey(), 1));
    p.setBrush(colors::pad_face());
    p.drawRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    // The thumbnail well over the name row: 77 − 2 × 5 padding − 6 gap − 13 name.
    const QRectF well(face.left() + 5, face.top() + 5, kCard - 10, kCardHeight - 10 - 6 - 13);
    // Transparent stands for a step that is neither on air nor queued; the alpha test further down
    // then leaves out the outline.
    QColor border = Qt::transparent;
    if (card.status == Status::OnAir) border = colors::on_air_red();
    else if (card.status == Status::Queued) border = colors::queued_amber();
    QPainterPath well_path;
    well_path.addRoundedRect(well, 2, 2);
    // The intersecting clip keeps the widget's rounded corners in force while the picture is cut
    // to its well. Restoring it before the border is drawn keeps that line whole.
    p.save();
    p.setClipPath(well_path, Qt::IntersectClip);
    preview::paint_thumbnail(p, well, previews_->image(card.look));
    p.restore();
    p.setPen(border.alpha() ? QPen(border, 1) : Qt::NoPen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(well.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);

    const QString badge = QString::number(card.number) + QString::fromUtf8(status_text(card.status).data(),
                                                                          int(status_text(card.status).size()));
    p.setFont(badge_font);
    // Three pixels of padding on each side: a text 20 wide gets a box of 26. The box stops 3
    // pixels short of the well's right edge, however long the status is.
    const qreal badge_w = std::min(p.fontMetrics().horizontalAdvance(badge) + 6.0, well.width() - 6);
    const QRectF badge_box(well.left() + 3, well.top() + 3, badge_w, 15);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, int(0.76 * 255 + 0.5)));
    p.drawRect(badge_box);
    p.setPen(colors::name_ink());
    p.drawText(badge_box.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, badge);

    p.setFont(name_font);
    p.setPen(card.selected ? colors::selected_teal() : colors::name_ink());
    // With the card 77 high the name row starts 59 below the top and the picture ends at 53, which
    // leaves the gap of 6.
    const QRectF name_box(face.left() + 5, face.bottom() - 5 - 13, kCard - 10, 13);
    const QString name = p.fontMetrics().elidedText(QString::fromStdString(card.name), Qt::ElideRight,
                                                    int(name_box.width()));
    p.drawText(name_box, Qt::AlignLeft | Qt::AlignVCenter, name);
  }

  // The marks are drawn after the cards so that they lie over them.
  if (layout.marker) p.fillRect(QRectF(*layout.marker, 4, 3, 88), colors::selected_teal());
  if (layout.ghost) {
    const QRectF ghost(*layout.ghost, kCardTop, kCard, kCardHeight);
    p.setPen(QPen(colors::selected_teal(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(ghost.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setFont(name_font);
    // Drawing at a point places the baseline, so the ascent is added to put the top of the letters
    // 27 below the ghost's edge: an ascent of 10 gives a baseline at 37.
    p.drawText(QPointF(ghost.left() + 7, ghost.top() + 27 + p.fontMetrics().ascent()), QStringLiteral("INSERT LOOK"));
  }
  if (layout.thumb) {
    QColor grey = colors::idle_grey();
    grey.setAlphaF(0.45f);
    p.setPen(Qt::NoPen);
    p.setBrush(grey);
    // The bar is 3 high and ends 4 above the bottom edge.
    p.drawRoundedRect(QRectF(layout.thumb->left, kHeight - 4 - 3, layout.thumb->width, 3), 1.5, 1.5);
  }
  if (ov_ui::focus_visible(this)) {
    // The ring runs along the widget's edge, where the rounded clip would cut into it.
    p.setClipping(false);
    ov_ui::deck::paint_focus_ring(p, whole, 5);
  }
}

}  // namespace ov_views::shell::perform::sequence
