/*
 * Runs the picture's one-key shortcuts and draws what they show over it: a marker while the
 * original is held, and a help card. bind keeps one State per picture, which hears key downs on
 * the picture's window and also filters that window's events. key_down turns a key into a command
 * and sets the flags original_held_ and help_open_; render draws from those flags. During a hold
 * the filter also covers the whole application, until release takes it off again.
 */
#include "ov_views/shell/inspector/shortcuts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/edit_group.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/keys.h"
#include "ov_ui/popover/popover.h"
#include "ov_ui/rack/panel_button.h"
#include "ov_views/model_host/model_host.h"

namespace ov_views::shell::inspector::shortcuts {

namespace {

constexpr const char* kShortcutStateName = "preview-shortcuts";

const char* const kShortcutHelpLines[] = {
    "Space \u00b7 Play or pause",
    "Hold O \u00b7 Show the original picture",
    "Z or Ctrl+0 \u00b7 Fit the picture",
    "? \u00b7 Show this help",
    "Ctrl+Z / Shift+Ctrl+Z \u00b7 Undo / redo",
    "While typing, edits and undo stay in the text field.",
};

// Judges by the key contexts of the focused widget, not by its class. No focus at all counts as
// not typing.
bool typing_in_text(QWidget* focused) {
  if (!focused) return false;
  const auto contexts = ov_ui::key_contexts(focused);
  return std::find(contexts.begin(), contexts.end(), "OvTextEditor") != contexts.end();
}

// eventFilter ends a hold on these keys, so a hold of O does not run on into a key combination.
bool is_modifier_key(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
         key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

// The scope of the marker and the help card over the picture.
struct ShortcutOverlay final : QObject {
  // Parented to the picture, so it is deleted with it, and render_once finds it again through
  // own_child.
  explicit ShortcutOverlay(QWidget& picture) : QObject(&picture), scope(&picture) {
    setObjectName("preview-shortcuts/overlay");
  }
  ov_ui::ElementScope scope;
};

// Neither has a meta-object of its own, so qobject_cast would take any child.
template <class T>
T* own_child(QWidget& parent) {
  for (QObject* child : parent.children())
    if (auto* found = dynamic_cast<T*>(child)) return found;
  return nullptr;
}

}  // namespace

State::State(QWidget& picture, std::shared_ptr<model_host::ModelHost> host)
    : QObject(&picture), picture_(picture), host_(std::move(host)) {
  setObjectName(kShortcutStateName);
  follow_window();
}

// The keys are heard where the picture's window hears them: a press on the
// picture focuses the view that holds it, not the picture itself. Key-ups,
// modifier presses and the window going inactive reach the window first.
void State::follow_window() {
  // The picture can be moved into another window. The early return makes repeated calls harmless;
  // otherwise the filter leaves the old window before the new one gets it.
  QWidget* window = picture_.window();
  if (window_ == window) return;
  if (window_) window_->removeEventFilter(this);
  window_ = window;
  window->installEventFilter(this);
  key_listener_ = ov_ui::on_key_down(
      window, [this](const ov_ui::KeyDown& key, ov_ui::DispatchContext& context) { key_down(key, context); });
}

State::~State() { release(); }

void State::dispatch_original(bool on) {
  if (host_->modal_up()) return;
  ov_ui::update([&] { host_->dispatch_system(ov_model::intent::SetShowsOriginal{on}); });
}

// Clears the flag before dispatching, so a nested or second call returns at once. It does not
// redraw; a caller that needs the marker gone calls render itself.
void State::release() {
  if (!original_held_) return;
  original_held_ = false;
  qApp->removeEventFilter(this);
  dispatch_original(false);
}

void State::key_down(const ov_ui::KeyDown& key, ov_ui::DispatchContext& context) {
  // The key goes where the application's focus is, which may be another
  // window (a panel's field, a popover's search) whose keys reach this one.
  QWidget* focused = QApplication::focusWidget();
  if (typing_in_text(focused)) return;
  // With no focus widget at all, this test and the next let the key through.
  if (focused && focused->window() != picture_.window()) return;
  // Only while the focus is on the picture, inside it or on a view holding
  // it: a focused control elsewhere keeps its keys.
  if (focused && focused != &picture_ && !picture_.isAncestorOf(focused) && !focused->isAncestorOf(&picture_))
    return;
  const auto& k = key.keystroke;
  // Combinations such as Ctrl+0 or Ctrl+Z, and keys whose name is longer than one character, are
  // not handled here and travel on.
  if (k.control || k.alt || k.meta || k.key.size() != 1) return;
  enum class Command { None, Hold, Help, Fit } command = Command::None;
  const char c = k.key[0];
  // Tested before Shift because many keyboard layouts need Shift to type it. Shift+O and Shift+Z
  // do nothing, while a capital without Shift, as with Caps Lock, still counts.
  if (c == '?') command = Command::Help;
  else if (k.shift) return;
  else if (c == 'o' || c == 'O') command = Command::Hold;
  else if (c == 'z' || c == 'Z') command = Command::Fit;
  // Returning here skips stop_propagation, so unmatched keys, repeats and keys pressed while the
  // card is open go on to other listeners.
  if (command == Command::None || help_open_ || key.repeat) return;
  switch (command) {
    case Command::Hold: {
      const ov_model::model::Model& model = host_->model();
      // With neither media nor a live source there is no hold and no marker, yet the key still
      // counts as handled.
      if (model.media.kind != ov_host::MediaKind::None || model.sources.live.live) {
        dispatch_original(true);
        original_held_ = true;
        // The release may reach any window, or a field that keeps it.
        qApp->installEventFilter(this);
        render();
      }
      break;
    }
    case Command::Help:
      // Ends a hold first, so the marker and the card are not shown together.
      release();
      help_open_ = true;
      render();
      break;
    case Command::Fit:
      if (!host_->modal_up()) ov_ui::update([&] { host_->dispatch_system(ov_model::intent::ResetZoom{}); });
      break;
    case Command::None:
      break;
  }
  context.stop_propagation();
}

bool State::eventFilter(QObject* watched, QEvent* event) {
  if (original_held_ && event->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Auto-repeat can send releases while the key is still down; those must not end the hold.
    if (!key->isAutoRepeat() && key->key() == Qt::Key_O) {
      release();
      render();
      // Swallows the release at the window itself; any other receiver still gets its own key-up.
      return watched == window_;
    }
  }
  // During a hold the filter sees events of every object in the application; the rules below
  // concern the window alone.
  if (watched != window_) return QObject::eventFilter(watched, event);
  if (event->type() == QEvent::WindowDeactivate) {
    release();
  } else if (event->type() == QEvent::KeyPress && is_modifier_key(static_cast<QKeyEvent*>(event)->key())) {
    release();
    render();
  }
  return QObject::eventFilter(watched, event);
}

void State::render() {
  // Closing the card while it is drawn (a dismissal it reports) draws again
  // afterwards.
  if (rendering_) {
    render_again_ = true;
    return;
  }
  rendering_ = true;
  do {
    // Cleared before the pass, so a request made during it survives to the loop's test and gets
    // another pass with the new flags.
    render_again_ = false;
    render_once();
  } while (render_again_);
  rendering_ = false;
}

void State::render_once() {
  auto* overlay = own_child<ShortcutOverlay>(picture_);
  if (!overlay) overlay = new ShortcutOverlay(picture_);
  auto& scope = overlay->scope;
  scope.begin();
  if (original_held_) {
    auto& marker = scope.child<ov_ui::deck::DeckText>("preview/original-held");
    ov_ui::deck::DeckText::Props props;
    props.text = QStringLiteral("ORIGINAL \u00b7 HOLD O");
    props.font = ov_ui::deck::DeckFont{11, 650, 115, false};
    props.color = QColor::fromHslF(0.1333f, 0.102f, 0.8775f);
    marker.set(props);
    // Sized after the text and font are set, since its size follows from them, then raised above
    // its siblings.
    marker.adjustSize();
    marker.move(12, 12);
    marker.raise();
  }
  if (help_open_) {
    auto& help = scope.child<ov_ui::popover::Popover>("preview/shortcut-help", &picture_);
    ov_ui::popover::Popover::Props props;
    props.id = "preview/shortcut-help";
    props.title = QStringLiteral("Keyboard shortcuts");
    props.width = 300;
    const QPoint origin = picture_.mapTo(picture_.window(), QPoint(0, 0));
    // A strip of no height along the picture's top edge, in window pixels: a picture at (40, 60)
    // and 800 wide gives {40, 60, 800, 0}.
    props.anchor.bounds = {double(origin.x()), double(origin.y()), double(picture_.width()), 0};
    // The callbacks may outlive this State, so they hold a guarded pointer and do nothing once it
    // is gone.
    const QPointer<State> self(this);
    const auto close = [self] {
      if (!self) return;
      self->help_open_ = false;
      self->render();
    };
    props.content = [close](ov_ui::ElementScope& content) {
      int line = 0;
      for (const char* text : kShortcutHelpLines) {
        auto& row = content.child<ov_ui::deck::DeckText>("preview/shortcut-help/line/" + std::to_string(line++));
        ov_ui::deck::DeckText::Props text_props;
        text_props.text = QString::fromUtf8(text);
        text_props.font = ov_ui::deck::DeckFont{11, 400, 100, false};
        text_props.color = QColor::fromHslF(0.1333f, 0.102f, 0.8775f);
        row.set(text_props);
      }
      auto& done = content.child<ov_ui::rack::PanelButton>("shortcuts/done");
      ov_ui::rack::PanelButton::Props button;
      button.id = "shortcuts/done";
      button.label = "Done";
      button.on_click = close;
      done.set(std::move(button));
    };
    // Whatever event the popover reports closes the card, just as Done does.
    props.on_event = [close](ov_ui::popover::PopoverEvent) { close(); };
    help.set(std::move(props));
  }
  scope.end();
}

State& bind(QWidget& picture, std::shared_ptr<model_host::ModelHost> host, ov_ui::deck::EditGroup* edit_group) {
  auto* state = own_child<State>(picture);
  // The host is taken on the first call for a picture; later calls keep the one already stored.
  if (!state) state = new State(picture, std::move(host));
  state->follow_window();
  if (edit_group && !state->registered_) {
    // Registers once per State, though bind may run many times. The entry ends a hold and closes
    // the card when the group calls it.
    state->registered_ = true;
    const QPointer<State> weak(state);
    edit_group->register_entry<int>(state->settle_token_, [weak](int&) {
      if (weak) {
        weak->release();
        weak->help_open_ = false;
        weak->render();
      }
      return true;
    });
  }
  state->render();
  return *state;
}

}  // namespace ov_views::shell::inspector::shortcuts
