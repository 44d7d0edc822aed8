/*
 * Lets a secondary window offer commands that a deck in the main or viewer window carries out.
 * Each bind() picks the deck through source(), asks deck_takes() about the names in kForwarded and
 * puts a handler on the window's root for those the deck would take. Such a handler calls
 * forward(), which looks the deck up again and passes the command to send_to_deck(). The handlers
 * are a snapshot of one moment, so they change only when bind() runs again; model, window and deck
 * events call the redraw callback for that reason.
 */
#include "ov_views/shell/secondary_menus/secondary_menus.h"

#include <QEvent>
#include <QVBoxLayout>
#include <array>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/init.h"
#include "ov_ui/keys.h"
#include "ov_ui/text_editor/actions.h"
#include "ov_views/shell/menus/commands.h"

namespace ov_views::shell::secondary_menus {
namespace {

namespace m = menus;
namespace editor = ov_ui::text_editor;

// The size is written out, so it has to change with the list: a name too many does not compile,
// and one too few leaves an empty name at the end that bind() would still ask about.
constexpr std::array<std::string_view, 56> kForwarded = {
    m::TogglePalette::kName,        m::NewSession::kName,          m::OpenMedia::kName,
    m::OpenSession::kName,          m::SaveSession::kName,         m::SaveSessionAs::kName,
    m::RecoverSession::kName,       m::DiscardSessionRecovery::kName, m::RequestExport::kName,
    editor::Undo::kName,            editor::Redo::kName,           m::ShowSimpleMode::kName,
    m::ShowFullMode::kName,         m::ResetLayout::kName,         m::ToggleLibrary::kName,
    m::ToggleModulation::kName,     m::ResetAllParameters::kName,  m::ToggleControlSounds::kName,
    m::ToggleLargerControls::kName, m::ToggleViewer::kName,        m::ZoomIn::kName,
    m::ZoomOut::kName,              m::Fit::kName,                 m::PreviousLook::kName,
    m::NextLook::kName,             m::ToggleSplit::kName,         m::HoldB::kName,
    m::ClearB::kName,               m::SwapAB::kName,              m::SaveLook::kName,
    m::ExportLook::kName,           m::TakeLiveForProgram::kName,  m::TakeTimelineForProgram::kName,
    m::HoldProgram::kName,          m::ResumeProgram::kName,       m::NextStep::kName,
    m::PreviousStep::kName,         m::ToggleSessionLooks::kName,  m::AddCurrentLookToSession::kName,
    m::AddLibraryLookToSession::kName, m::NextSessionLook::kName,  m::PreviousSessionLook::kName,
    m::TapTempo::kName,             m::RestartBar::kName,          m::TogglePlay::kName,
    m::NextFrame::kName,            m::PreviousFrame::kName,       m::GoToStart::kName,
    m::ToggleLoop::kName,           m::ShowKeyboardShortcuts::kName, m::ExportImage::kName,
    m::ImportLook::kName,           m::ToggleFavourite::kName,     m::ToggleFinish::kName,
    m::OpenRecentSession::kName,    m::TriggerSessionLook::kName,
};

// Gives the root the keyboard when its window shows without a focused
// element: a view is made before it is put into its window, and the move
// takes away the focus it took then. Keys and menu commands start at the
// focused element, so without it they would miss the root's handlers.
class FocusWhenShown final : public QObject {
 public:
  // The root is both parent and watched object, so Qt deletes the filter together with it and
  // root_ stays valid for the filter's whole life.
  explicit FocusWhenShown(QWidget* root) : QObject(root), root_(root) { root->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == root_ && event->type() == QEvent::Show && root_->window()->focusWidget() == nullptr)
      root_->setFocus();
    // The show event is only observed; false lets it go on to the root.
    return false;
  }

 private:
  QWidget* root_;
};

// Runs in the secondary window's dispatch, in the bubble phase, and ends the
// command there whether or not the deck took it.
void forward(const std::weak_ptr<DeckWindows>& windows, const ov_ui::Action& command) {
  // Looked up anew, because the target may have changed since bind() made the handler: a modal or
  // a sheet may be up by now, and then the command is dropped.
  const auto target = source(windows);
  if (!target) return;
  const auto copy = command.clone();
  auto live = windows.lock();
  if (!live) return;
  auto deck = live->deck(*target);
  if (!deck) return;
  (void)send_to_deck(*target, deck->focus, *copy);
}

}  // namespace

// Asks without running anything. The path is walked from the deck's focused element, and an update
// that yields no answer is reported as WindowGone, apart from Unavailable.
DeckAnswer deck_takes(const ov_ui::WindowHandle<>& window, const QPointer<QWidget>& focus, std::string_view name) {
  auto answer = window.update([&](QWidget& root) {
    // A focus that was deleted, or that has moved to another window, falls back to the root, so
    // commands handled there still count.
    QWidget* node = focus && focus->window() == &root ? focus.data() : &root;
    return ov_ui::is_handled_on_path(node, name) ? DeckAnswer::Available : DeckAnswer::Unavailable;
  });
  return answer ? *answer : DeckAnswer::WindowGone;
}

// Asks the same question as deck_takes() before it dispatches. Available means that a handler is
// on the path; the dispatch itself also needs a focused element inside this window.
DeckAnswer send_to_deck(const ov_ui::WindowHandle<>& window, const QPointer<QWidget>& focus,
                        const ov_ui::Action& command) {
  auto answer = window.update([&](QWidget& root) {
    const bool drawn = focus && focus->window() == &root;
    if (!ov_ui::is_handled_on_path(drawn ? focus.data() : &root, command.name())) return DeckAnswer::Unavailable;
    if (drawn) ov_ui::dispatch_action(focus.data(), command);
    return DeckAnswer::Available;
  });
  return answer ? *answer : DeckAnswer::WindowGone;
}

// The one place that decides whether commands may go to a deck. bind() and forward() both use it,
// so what is offered and what is carried out follow the same rule: no modal, a preview target with
// a window, and a deck there that presents no sheet.
std::optional<ov_ui::WindowHandle<>> source(const std::weak_ptr<DeckWindows>& windows) {
  const auto live = windows.lock();
  if (!live || live->modal()) return std::nullopt;
  ov_ui::WindowHandle<> window;
  switch (live->preview_target()) {
    case PreviewTarget::Main: window = live->main_window(); break;
    case PreviewTarget::Viewer: window = live->viewer_window(); break;
    case PreviewTarget::None: return std::nullopt;
  }
  if (!window) return std::nullopt;
  const auto deck = live->deck(window);
  if (!deck || deck->presented_sheet) return std::nullopt;
  return window;
}

std::span<const std::string_view> forwarded_commands() { return kForwarded; }

SecondaryMenuBinding::SecondaryMenuBinding(QWidget* window, std::string_view name, std::function<void()> redraw,
                                           const Subscribe& model_events, std::weak_ptr<DeckWindows> windows)
    : window_(window),
      redraw_(std::make_shared<std::function<void()>>(std::move(redraw))),
      ready_(std::make_shared<bool>(false)),
      windows_(std::move(windows)) {
  auto* root = new QWidget(window);
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Group;
  node.label = std::string(name);
  node.apply(*root, "secondary-menu-root");
  // The root can hold the keyboard, which the handlers on it need, yet Tab passes it by.
  root->setFocusPolicy(Qt::ClickFocus);
  ov_ui::set_tab_stop(root, false);
  ov_ui::set_key_context(root, "OvUtilityWindow");
  auto* layout = new QVBoxLayout(root);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  root_ = root;
  // A window whose constructor focused an element of its own keeps it.
  if (!window->focusWidget()) root->setFocus();
  new FocusWhenShown(root);
  const auto move = [root](bool forward) {
    return [root, forward](const ov_ui::Action&, ov_ui::DispatchContext&) { ov_ui::move_focus(root, forward); };
  };
  keys_.push_back(ov_ui::on_action(root, ov_ui::FocusNext::kName, move(true)));
  keys_.push_back(ov_ui::on_action(root, ov_ui::FocusPrevious::kName, move(false)));
  // Plain keys may scroll the page. One that scrolled nothing, or one with a modifier, goes on to
  // other handlers.
  keys_.push_back(ov_ui::on_key_down(root, [root](const ov_ui::KeyDown& down, ov_ui::DispatchContext& context) {
    const auto& key = down.keystroke;
    if (key.control || key.alt || key.shift || key.meta || key.function) return;
    if (ov_ui::scroll_page(root, key.key)) context.stop_propagation();
  }));

  // Holds the callback weakly, since an event can arrive after the binding is gone. The lock also
  // keeps the function alive while it runs, even if the redraw destroys the binding.
  const auto redraw_later = [weak = std::weak_ptr<std::function<void()>>(redraw_)] {
    if (auto redraw = weak.lock()) (*redraw)();
  };
  // Until this deferred step has run, bind() returns the root without any handlers. The flag is
  // shared, so setting it is fine even when the binding has gone in the meantime.
  ov_ui::defer([ready = ready_, redraw_later] {
    *ready = true;
    redraw_later();
  });
  subscriptions_.push_back(model_events(redraw_later));
  if (auto live = windows_.lock()) subscriptions_.push_back(live->observe(redraw_later));
}

SecondaryMenuBinding::~SecondaryMenuBinding() = default;

// Puts the content under the root and renews the handlers. Content that is already there stays in
// place, and null leaves the present content alone.
QWidget* SecondaryMenuBinding::bind(QWidget* content) {
  if (root_ && content && content->parentWidget() != root_) {
    auto* layout = root_->layout();
    // takeAt() hands over the layout item but does not delete its widget, so both are disposed of
    // here. The widget goes later, from the event loop, as it may still be in use further up the
    // call.
    while (auto* item = layout->takeAt(0)) {
      if (auto* previous = item->widget()) previous->deleteLater();
      delete item;
    }
    content->setParent(root_);
    layout->addWidget(content);
    // setParent() hides a widget, so it has to be shown again.
    content->show();
  }
  // Cleared before the early returns below: with no deck to take them, the window is left with no
  // forwarded commands instead of old ones.
  handlers_.clear();

  auto live = windows_.lock();
  if (!*ready_ || !live || !window_ || !live->is_secondary_window(window_)) return root_;
  const auto found = source(windows_);
  // Called even when nothing was found, so that the observation of the former deck ends.
  update_deck(found);
  if (!found) return root_;
  const auto deck = live->deck(*found);
  if (!deck) return root_;
  for (const auto name : kForwarded) {
    if (deck_takes(*found, deck->focus, name) != DeckAnswer::Available) continue;
    handlers_.push_back(ov_ui::on_action(
        root_, name,
        [windows = windows_](const ov_ui::Action& command, ov_ui::DispatchContext&) { forward(windows, command); },
        ov_ui::Phase::Bubble));
  }
  return root_;
}

// Keeps deck_ on the window that was found. The same window keeps its observation, so repeated
// binds do not subscribe again.
void SecondaryMenuBinding::update_deck(const std::optional<ov_ui::WindowHandle<>>& found) {
  if (!found) {
    deck_.reset();
    return;
  }
  if (deck_ && deck_->window == *found) return;
  // Dropped before the new attempt: if that fails, deck_ stays empty and the next bind() tries
  // again.
  deck_.reset();
  auto live = windows_.lock();
  if (!live) return;
  auto observation = live->observe_deck(*found, [weak = std::weak_ptr<std::function<void()>>(redraw_)] {
    if (auto redraw = weak.lock()) (*redraw)();
  });
  if (observation) deck_ = DeckRecord{*found, std::move(*observation)};
}

}  // namespace ov_views::shell::secondary_menus
