/*
 * Shows the modulation drawer in a window of its own, borrowing the drawer's bar, content and
 * overlay instead of building copies. Notices from the drawer and the host request a render, which
 * puts the current pieces in place and either forwards deck commands or lays a modal layer on top.
 * The view also filters its window's events to save the frame and end drags, and keeps the focus
 * inside so that key commands reach it.
 */
#include "ov_views/shell/panel_window/panel_window.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/init.h"
#include "ov_ui/keys.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/panel_window/forwarding.h"
#include "ov_views/shell/files/modal_layer.h"

namespace ov_views::shell::panel_window {

using ov_prefs::Key;
using ov_prefs::PrefValue;

Frame frame_to_save(const ShellWindow& window) { return window.frame(); }

// Nothing is written when the same frame text is already stored. Otherwise the stored list is
// replaced by this single entry, not extended.
void save_frame(ModelHostPort& host, const Frame& frame) {
  const std::string text = frame_text(frame);
  if (const PrefValue* stored = host.layout(Key::panelWindowFrames))
    if (const auto* entries = stored->get_if<ov_prefs::StringArray>())
      if (std::find(entries->begin(), entries->end(), text) != entries->end()) return;
  set_layout(host, Key::panelWindowFrames, PrefValue::of_string_array({text}));
}

void set_layout(ModelHostPort& host, Key key, PrefValue value) {
  // While a modal is up the change is dropped, not queued. This also holds for the close command
  // and for a delayed frame save.
  if (host.modal_up()) return;
  host.set_layout(key, std::move(value));
}

// The strip at the top: the drawer's bar on the left, 70 points in, and the
// window's own move and zoom gestures wherever the bar lets a press through.
class TitleStrip : public QWidget {
 public:
  explicit TitleStrip(QWidget* parent) : QWidget(parent) {
    setObjectName("panel-window/title");
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(70, 0, 0, 0);
    layout->setSpacing(0);
  }
  bool drag_armed() const { return drag_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return event->ignore();
    // A press only arms the drag. The move starts with the first mouse motion, so a plain click
    // does not move the window.
    drag_ = true;
  }
  // The second press of a double click: the zoom of a title bar, never a
  // move.
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return event->ignore();
    drag_ = false;
    QWidget* shell = window();
    shell->isMaximized() ? shell->showNormal() : shell->showMaximized();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // Disarming at the first motion means one press starts at most one system move.
    const bool armed = std::exchange(drag_, false);
    if (!armed || !(event->buttons() & Qt::LeftButton)) return;
    if (QWindow* native = window()->windowHandle()) native->startSystemMove();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) drag_ = false;
  }

 private:
  bool drag_ = false;
};

// The widgets are built before anything is subscribed, because the callbacks end in render(),
// which uses them. The last line renders once so that the window is not empty until a notice
// comes.
PanelWindow::PanelWindow(std::shared_ptr<ModelHostPort> host, std::shared_ptr<ModulationPanel> drawer, WindowRef deck,
                         ShellWindow& window)
    : host_(std::move(host)),
      drawer_(std::move(drawer)),
      deck_(std::move(deck)),
      window_(&window),
      render_request_([this] { render(); }) {
  setObjectName("panel-window");
  setFocusPolicy(Qt::ClickFocus);
  ov_ui::deck::deck_font(*this, ov_ui::deck::DeckFont{12, 400, 100, false});
  QPalette text = palette();
  text.setColor(QPalette::WindowText, QColor::fromHslF(0.58333f, 0.11111f, 0.91f));
  setPalette(text);

  faceplate_ = new ov_ui::deck::surfaces::Faceplate(this);
  faceplate_->lower();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  strip_ = new TitleStrip(this);
  bar_focus_ = new QWidget(strip_);
  bar_focus_->setObjectName("panel-window/bar");
  bar_focus_->setFocusPolicy(Qt::ClickFocus);
  auto* bar_layout = new QHBoxLayout(bar_focus_);
  bar_layout->setContentsMargins(0, 0, 0, 0);
  bar_layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  strip_->layout()->addWidget(bar_focus_);
  content_area_ = new QWidget(this);
  content_area_->setObjectName("panel-window/content");
  content_area_->setMinimumHeight(0);
  auto* content_layout = new QVBoxLayout(content_area_);
  content_layout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(strip_);
  column->addWidget(content_area_, 1);

  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = "Modulation";
  node.apply(*this, "panel-window");

  // The window closes when the model says the panel is closed, not before.
  close_command_ = ov_ui::on_action(
      this, menus::CloseWindow::kName,
      [host = host_](const ov_ui::Action&, ov_ui::DispatchContext&) {
        // Closing is a change to the layout: the list of open panel windows is emptied and the
        // window waits for the model. The listener captures the host, not the view.
        set_layout(*host, Key::openPanelWindows, PrefValue::of_string_array({}));
      },
      ov_ui::Phase::Bubble);

  // Tab and Shift-Tab walk the panel's keys, cards and fields, as in the
  // deck; the kit leaves Tab to the window that handles it.
  const auto focus_move = [this](bool forward) {
    return [this, forward](const ov_ui::Action&, ov_ui::DispatchContext&) { ov_ui::move_focus(this, forward); };
  };
  subscriptions_.push_back(ov_ui::on_action(this, ov_ui::FocusNext::kName, focus_move(true)));
  subscriptions_.push_back(ov_ui::on_action(this, ov_ui::FocusPrevious::kName, focus_move(false)));

  setFocus(Qt::OtherFocusReason);
  subscriptions_.push_back(drawer_->observe([this] { render_request_.request(); }));
  // The focus is dealt with at once, before the requested render adds or takes away the modal
  // layer.
  subscriptions_.push_back(host_->subscribe([this](const HostNotice& notice) {
    if (notice.kind == HostNotice::Kind::ModalChanged) modal_changed();
    render_request_.request();
  }));
  window.installEventFilter(this);
  // Wrapping the removal in a subscription ties the filter to the same list as the others. The
  // guarded pointer covers a window that was destroyed first.
  subscriptions_.push_back(ov_ui::Subscription([this, watched = QPointer<QWidget>(&window)] {
    if (watched) watched->removeEventFilter(this);
  }));
  focus_changed_ = connect(qApp, &QApplication::focusChanged, this, [this] { focus_lost(); });
  render();
}

PanelWindow::~PanelWindow() {
  // Cut first, so that focus changes during the teardown no longer call into this view.
  disconnect(focus_changed_);
  // The drawer owns its pieces: they go back to it, hidden.
  for (QPointer<QWidget>* piece : {&bar_, &content_, &overlay_})
    if (*piece) (*piece)->setParent(nullptr);
}

// A modal blocks this window only if the host says so for it, so one may be up elsewhere while
// this panel stays usable.
bool PanelWindow::blocked() const { return window_ && host_->blocks(window_); }

bool PanelWindow::title_drag() const { return strip_->drag_armed(); }

void PanelWindow::place(QPointer<QWidget>& slot, QWidget* piece, QWidget* parent) {
  if (slot == piece) return;
  // The old piece is let go only if it still sits in this parent. The drawer may have moved it
  // elsewhere meanwhile, and taking it from there would pull it out of its new place.
  if (slot && slot->parentWidget() == parent) slot->setParent(nullptr);
  slot = piece;
  if (piece == nullptr) return;
  piece->setParent(parent);
  if (parent->layout() != nullptr) parent->layout()->addWidget(piece);
  // Changing a widget's parent hides it, so it has to be shown again.
  piece->show();
}

void PanelWindow::render() {
  ov_ui::deck::Theme::set_finish(host_->finish());
  const bool is_blocked = blocked();

  place(bar_, drawer_->panel_bar(bar_focus_), bar_focus_);
  place(content_, drawer_->panel_content(), content_area_);
  QWidget* overlay = drawer_->panel_overlay(window_);
  // The geometry is set here only when the overlay changes; later size changes are followed in
  // resizeEvent().
  if (overlay != overlay_) {
    place(overlay_, overlay, this);
    if (overlay_) overlay_->setGeometry(rect());
  }
  if (overlay_) overlay_->raise();
  faceplate_->set();
  faceplate_->setGeometry(rect());

  // Old forwarding ends before the blocked test, so a blocked panel passes no commands to the
  // deck. It also stays empty when the deck window is gone.
  forwarded_.clear();
  if (is_blocked) {
    ov_ui::clear_key_context(this);
    if (!modal_layer_) modal_layer_ = files::modal_layer(this);
    modal_layer_->raise();
    return;
  }
  ov_ui::set_key_context(this, "Orvelune OvUtilityWindow OvPanelWindow");
  // Deletion waits for the event loop, so a layer that is still handling an event is not destroyed
  // under it.
  if (modal_layer_) modal_layer_->deleteLater();
  modal_layer_ = nullptr;
  ShellWindow* deck_window = deck_.live();
  auto* deck = deck_window != nullptr ? deck_window->root_as<DeckView>() : nullptr;
  if (deck == nullptr) return;
  forwarded_ = forward_deck_actions(this, ov_ui::WindowHandle<>(deck_window), QPointer<QWidget>(deck->focus_element()));
}

void PanelWindow::modal_changed() {
  if (!window_) return;
  // The focused widget is remembered and the focus moved to the root, away from fields behind the
  // modal layer.
  if (blocked()) {
    restore_focus_ = window_->focusWidget();
    setFocus(Qt::OtherFocusReason);
    return;
  }
  // The focus comes back only when no modal is left at all, not merely when this window is no
  // longer blocked. If the remembered widget was destroyed meanwhile, nothing is focused.
  if (host_->modal_up()) return;
  if (QPointer<QWidget> restore = std::exchange(restore_focus_, nullptr)) restore->setFocus(Qt::OtherFocusReason);
}

void PanelWindow::end_song_gesture() { drawer_->release_song_drag(); }

void PanelWindow::schedule_frame_save() {
  if (!window_) return;
  // The frame is read now, not when the delay ends. Each move or resize replaces the stored timer
  // handle with one for the newer frame.
  const Frame frame = frame_to_save(*window_);
  frame_save_ = ov_ui::after(kFrameSaveDelay, [self = QPointer<PanelWindow>(this), frame] {
    if (self) save_frame(*self->host_, frame);
  });
}

void PanelWindow::focus_lost() {
  // Losing the focus to another window is left alone; only an active window with no focused widget
  // gets it back on the root.
  if (!window_ || window_->gone() || !window_->isActiveWindow()) return;
  if (window_->focusWidget() == nullptr) setFocus(Qt::OtherFocusReason);
}

bool PanelWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_) return false;
  switch (event->type()) {
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
      // The release that would end a drag may never arrive once the window is inactive, hidden or
      // minimised, so the drag is ended here.
      end_song_gesture();
      break;
    case QEvent::WindowStateChange:
      if (window_->isMinimized()) end_song_gesture();
      break;
    case QEvent::Move:
    case QEvent::Resize:
      schedule_frame_save();
      break;
    default:
      break;
  }
  return false;
}

// The view is made before it is put into its window, and the move takes away
// the focus it took then: the keys and the bar's items start at the focused
// element and would miss the Close and forwarding on the root.
void PanelWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (window_ && window_->focusWidget() == nullptr) setFocus(Qt::OtherFocusReason);
}

void PanelWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Neither the faceplate nor the overlay is in the column layout, so both have to be sized by
  // hand.
  faceplate_->setGeometry(rect());
  if (overlay_) overlay_->setGeometry(rect());
}

}  // namespace ov_views::shell::panel_window
