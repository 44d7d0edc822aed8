/*
 * Keeps the palette's query, scope and selection, and turns keys, edits of the search field and
 * pointer moves into changes of them. The list of results is not stored: sections() works it out
 * from the model at each use, so the selection is only an index that current() clamps to the list
 * of that moment. The look under the selection is previewed through the host, and close()
 * withdraws the preview. A chosen item leaves as an intent to the host, through a service
 * callback, or as an action dispatched into the window. render() redraws an open view and tells
 * the observers.
 */
#include "ov_views/shell/command_palette/command_palette.h"

#include <QUuid>
#include <algorithm>
#include <QWidget>
#include <cstring>

#include "ov_model/model/model.h"
#include "ov_ui/keys.h"
#include "ov_ui/text_editor/text_editor_view.h"
#include "ov_views/shell/menus/commands.h"
#include "palette_view.h"

namespace ov_views::shell::command_palette {
namespace {

namespace intent = ov_model::intent;
using search::Command;

// The step of Page Up and Page Down, in entries; intercept() asks for no wrapping with it, unlike
// the arrows, which step by one and wrap.
constexpr std::int64_t kPage = 8;

// The element below `window` that gives it the deck's key context; none
// when the window itself has it.
QWidget* deck_root(QWidget* window, QWidget* palette) {
  // A child's contexts are read as the window's followed by its own, so only the entries past the
  // window's count are searched. With one context on the window and two on a child, just the
  // child's second is compared.
  const auto around = ov_ui::key_contexts(window).size();
  for (auto* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // The result becomes the palette's dispatch parent, so the palette itself must never be the
    // answer.
    if (child == palette) continue;
    const auto contexts = ov_ui::key_contexts(child);
    if (contexts.size() > around && std::find(contexts.begin() + around, contexts.end(), "Orvelune") != contexts.end())
      return child;
  }
  return nullptr;
}

ov_model::Intent general(ov_model::ExtensionIntent value) { return intent::General{std::move(value)}; }
ov_model::Intent interface(ov_model::InterfaceIntent value) { return intent::Interface{std::move(value)}; }
ov_model::Intent services(ov_model::ServiceIntent value) { return intent::Services{std::move(value)}; }

std::array<std::uint8_t, 16> random_uuid() {
  // The RFC 4122 form of a UUID is 16 bytes long, so the copy fills the array exactly.
  const QByteArray bytes = QUuid::createUuid().toRfc4122();
  std::array<std::uint8_t, 16> uuid{};
  std::memcpy(uuid.data(), bytes.constData(), uuid.size());
  return uuid;
}

}  // namespace

CommandPalette::CommandPalette(std::shared_ptr<PaletteHost> host, PaletteServices services)
    : host_(std::move(host)), services_(std::move(services)) {
  // Filled in here so that run_action() can call it without a check.
  if (!services_.uuid) services_.uuid = random_uuid;
  // unparented_ owns the view until the first toggle() puts it into a window; view_ refers to it
  // before and after.
  unparented_ = std::make_unique<PaletteView>(*this);
  view_ = unparented_.get();
  subscriptions_.push_back(host_->subscribe([this] { render(); }));
  subscriptions_.push_back(view_->search_field()->editor().events().subscribe([this](ov_ui::text_editor::EditorEvent e) {
    // Enter and Escape reach the palette through its key interception.
    if (e == ov_ui::text_editor::EditorEvent::Changed) query_changed();
  }));
}

CommandPalette::~CommandPalette() {
  // Cancelled first, so that no key reaches the palette while it is being taken down.
  interception_.cancel();
  // Once shown, the view belongs to its window. It is deleted here unless the window went first,
  // in which case view_ is already null.
  if (!unparented_ && view_) delete view_.data();
  // A view that was never shown goes with unparented_.
}

void CommandPalette::set_library(LookThumbnails library) {
  library_ = std::move(library);
  // A library without an observe function leaves an empty subscription, so nothing of the previous
  // library's is kept here.
  library_changes_ = library_.observe ? library_.observe([this] { render(); }) : ov_ui::Subscription();
}

QWidget* CommandPalette::element() const { return view_; }

ov_ui::text_editor::TextEditorView* CommandPalette::search_field() const {
  return view_ ? view_->search_field() : nullptr;
}

search::Source CommandPalette::source() const {
  search::Source source = search::Source::of(host_->model());
  // The window's own answer, when there is one, replaces the model's. It has to come before the
  // next line, which drops the session looks whenever the library is not shown.
  if (services_.library_on_screen) source.library_shown = services_.library_on_screen();
  if (!source.library_shown) source.perform.session_looks_shown = false;
  return source;
}

bool CommandPalette::previewing() const { return host_->model().audition.has_value(); }

double CommandPalette::card_width() const {
  const auto& layout = host_->model().state.layout;
  const auto shows = layout.find(ov_prefs::Key::showsLibrary);
  // A layout value that is missing or of another type counts as not set: the library is then taken
  // as hidden, and the width stays empty for the free function to deal with.
  const bool* shown = shows == layout.end() ? nullptr : shows->second.get_if<bool>();
  std::optional<double> width;
  if (const auto found = layout.find(ov_prefs::Key::libraryWidth); found != layout.end()) {
    if (const auto* value = found->second.get_if<double>()) width = *value;
  }
  // The stored setting counts only when no service tells what is really on screen.
  const bool on_screen = services_.library_on_screen ? services_.library_on_screen() : shown && *shown;
  return command_palette::card_width(on_screen, width);
}

std::vector<search::Section> CommandPalette::sections() const {
  return search::sections(source(), query_, scope_);
}

std::optional<search::Item> CommandPalette::current() const {
  const auto list = search::entries(sections());
  // Tested before the clamp below, because size() - 1 would wrap round at zero. The clamp covers a
  // list that shrank since the selection was made: index 7 in a list of 3 gives entry 2.
  if (list.empty()) return std::nullopt;
  return list[std::min(selection_, list.size() - 1)].item;
}

void CommandPalette::toggle(QWidget* window) {
  // An open palette closes whatever window is passed, even null.
  if (open_) {
    close();
    return;
  }
  if (!window || !view_) return;
  query_.clear();
  selection_ = 0;
  open_ = true;
  peek_ = false;
  hover_.reset();
  scope_ = search::Scope::All;
  view_->scroll_to_top();
  view_->search_field()->editor().set_text("");
  // Read before the search field takes the focus further down, since close() hands the focus back
  // to this widget.
  restore_focus_ = window->focusWidget();
  window_ = window;
  // The window owns the view from here on; if unparented_ kept it, the view would be deleted
  // twice. On later openings unparented_ is already empty.
  if (unparented_) (void)unparented_.release();
  view_->show_in(window);
  // The deck's handlers sit on its root, a child of the window beside the
  // palette: the commands given in the search field (the global keys) go on
  // there rather than past it.
  ov_ui::set_dispatch_parent(view_.data(), deck_root(window, view_.data()));
  view_->search_field()->setFocus(Qt::OtherFocusReason);
  // In force only while the palette is open; close() cancels it.
  interception_ = ov_ui::intercept_keys(
      [this](QWidget* in, const ov_ui::KeyDown& key) { return intercept(in, key); });
  render();
}

void CommandPalette::close() {
  // An empty PreviewLook ends the preview. run() calls close() before it applies a look, so the
  // look is applied with no preview left over it.
  host_->dispatch(interface(intent::interface::PreviewLook{std::nullopt}));
  open_ = false;
  peek_ = false;
  interception_.cancel();
  // Without a widget to go back to, the window's focus is cleared, so that the hidden search field
  // does not go on holding it.
  if (restore_focus_) {
    restore_focus_->setFocus(Qt::OtherFocusReason);
  } else if (window_) {
    if (QWidget* focused = window_->focusWidget()) focused->clearFocus();
  }
  if (view_) view_->hide();
  render();
}

// Returns true for a key the palette has used and false for one that should go on to the search
// field or the deck.
bool CommandPalette::intercept(QWidget* window, const ov_ui::KeyDown& down) {
  if (!open_ || window != window_.data() || !view_) return false;
  // While an input method is composing, Enter, Escape and the arrows belong to it.
  if (view_->search_field()->editor().buffer.composing()) return false;
  const auto& key = down.keystroke;
  if (key.key == "enter") {
    // With an empty list Enter does nothing, yet it is still used up here.
    if (auto item = current()) run(*item);
    return true;
  }
  if (key.key == "escape") {
    close();
    return true;
  }
  if (key.key == "up" || key.key == "down") {
    move_selection(key.key == "up" ? -1 : 1, true);
    return true;
  }
  if (key.key == "pageup" || key.key == "pagedown") {
    move_selection(key.key == "pageup" ? -kPage : kPage, false);
    return true;
  }
  // Ctrl, Alt and Meta with Tab belong to others.
  if (key.key == "tab") {
    if (key.control || key.alt || key.meta) return false;
    change_scope(next_scope(scope_, key.shift));
    host_->detent();
    return true;
  }
  if (key.key == "left" || key.key == "right") {
    const auto item = current();
    // On a look or an action the arrows move the caret in the search field.
    if (!item || item->kind != search::Item::Kind::Control) return false;
    nudge(item->control, key.key == "left" ? -1 : 1, key.shift);
    return true;
  }
  return false;
}

void CommandPalette::move_selection(std::int64_t step, bool wrap) {
  const auto list = search::entries(sections());
  if (list.empty()) return;
  // The list was checked for being empty above, so moved_selection() gets a size of at least one.
  selection_ = moved_selection(selection_, list.size(), step, wrap);
  hover_.reset();
  view_->scroll_to(selection_);
  preview_current();
  host_->detent();
  render();
}

void CommandPalette::query_changed() {
  // Only committed text filters the list; text still being composed is left out.
  query_ = view_->search_field()->editor().buffer.committed_text();
  selection_ = 0;
  hover_.reset();
  view_->scroll_to_top();
  preview_current();
  render();
}

void CommandPalette::clear_search() {
  // The state is reset here directly, so it is right whether or not set_text() reports a change
  // that leads to query_changed().
  query_.clear();
  view_->search_field()->editor().set_text("");
  selection_ = 0;
  hover_.reset();
  view_->scroll_to_top();
  preview_current();
  render();
}

void CommandPalette::change_scope(search::Scope scope) {
  scope_ = scope;
  selection_ = 0;
  hover_.reset();
  view_->scroll_to_top();
  // A change of scope ends the preview and starts none for the new first entry; the next move or
  // edit does that.
  host_->dispatch(interface(intent::interface::PreviewLook{std::nullopt}));
  view_->search_field()->setFocus(Qt::OtherFocusReason);
  render();
}

void CommandPalette::preview_current() {
  const auto item = current();
  // Stays empty for a control, an action or an empty list, so moving off a look ends its preview.
  std::optional<std::size_t> look;
  if (item && item->kind == search::Item::Kind::Look) look = item->look;
  host_->dispatch(interface(intent::interface::PreviewLook{look}));
}

void CommandPalette::pointer_moved(std::size_t position, double x, double y) {
  // Does nothing unless hover_ counts the coordinates as a move, and nothing on the row already
  // selected, which spares a second preview of the same look.
  if (!hover_.move(x, y) || position == selection_) return;
  selection_ = position;
  preview_current();
  render();
}

void CommandPalette::scrolled() {
  hover_.reset();
  render();
}

void CommandPalette::modifiers_changed(const Modifiers& modifiers) {
  // Modifiers can start a peek only while the palette is open.
  peek_ = open_ && peek(modifiers);
  render();
}

void CommandPalette::backdrop_pressed() {
  if (open_) close();
}

void CommandPalette::nudge(ov_model::ParamId param, std::int32_t direction, bool coarse) {
  host_->dispatch(interface(intent::interface::NudgeParameter{param, direction, coarse}));
  const auto& desc = host_->model().core->descriptor(param);
  if (desc.kind != ov_model::ParamKind::TriggerTime) host_->detent();
}

void CommandPalette::run(const search::Item& item) {
  const auto& model = host_->model();
  switch (item.kind) {
    case search::Item::Kind::Look: {
      // The index comes from a list built earlier, so it is checked against the looks of now.
      if (item.look >= model.looks.size()) return;
      // Copied before close(), whose dispatch may change the model and with it the string behind
      // the index.
      const std::string id = model.looks[item.look].id;
      close();
      host_->dispatch(general(intent::general::ApplyLookById{id}));
      return;
    }
    case search::Item::Kind::Control: {
      const auto& desc = model.core->descriptor(item.control);
      // A trigger is fired with the palette left open, so Enter can fire it again.
      if (desc.kind == ov_model::ParamKind::TriggerTime) {
        host_->dispatch(general(intent::general::Fire{item.control}));
        return;
      }
      // Worked out before close(), since desc refers into the model. A control of this group is
      // revealed by the intent alone; the others also go through reveal_control.
      const bool modulation = desc.group == "Modulation";
      close();
      host_->dispatch(interface(intent::interface::RevealParameter{item.control}));
      if (!modulation && services_.reveal_control) services_.reveal_control(item.control);
      return;
    }
    case search::Item::Kind::Action:
      close();
      run_action(item.action);
      return;
  }
}

void CommandPalette::run_action(const search::ActionCommand& action) {
  const auto& model = host_->model();
  switch (action.command) {
    case Command::Surprise:
    case Command::Mutate:
      host_->dispatch(services(intent::services::Explore{surprise_seed(services_.uuid()),
                                                         action.command == Command::Mutate}));
      return;
    case Command::Scratch:
      host_->dispatch(intent::ChooseLook{"Clean Slate"});
      return;
    case Command::Reset:
      host_->dispatch(general(intent::general::RevertLook{}));
      return;
    case Command::Split:
      // The intent sets a state rather than flipping one, so the opposite of the present state is
      // sent.
      host_->dispatch(general(intent::general::SetSplit{!model.state.split_on}));
      return;
    case Command::HoldB:
      // One entry serves both ways: it clears B when compare values are held and holds B when none
      // are.
      if (model.state.compare_values) host_->dispatch(general(intent::general::ClearB{}));
      else host_->dispatch(general(intent::general::HoldB{}));
      return;
    case Command::Fit:
      host_->dispatch(intent::ResetZoom{});
      return;
    case Command::Degauss:
      if (const auto param = ov_model::ParamId::from_key("degaussAt"))
        host_->dispatch(general(intent::general::Fire{*param}));
      return;
    case Command::Updates:
      // A Linux build has no update controller: updates come from the
      // package manager.
      host_->dispatch(services(intent::services::ShowStatus{"Check for Updates is unavailable in this build."}));
      return;
    case Command::SetupPage:
      // The page is set first, so that it is already chosen when the command to open Setup goes
      // out.
      if (services_.set_setup_page) services_.set_setup_page(action.page);
      send(menus::OpenSetup());
      return;
    case Command::SaveSession:
      // The service goes first when it is given; without it the command is sent into the window
      // like a menu command. The next two cases work alike.
      if (services_.save_session) services_.save_session();
      else send(menus::SaveSession());
      return;
    case Command::OpenSession:
      if (services_.open_session) services_.open_session();
      else send(menus::OpenSession());
      return;
    case Command::Modulation:
      if (services_.toggle_modulation) services_.toggle_modulation();
      else send(menus::ToggleModulation());
      return;
    default:
      // Commands without a case above go out as their named action; one that has no such action
      // does nothing.
      if (auto command = search::named_command(action.command)) send(*command);
      return;
  }
}

void CommandPalette::send(const ov_ui::Action& command) {
  // close() leaves window_ set, and run() relies on that: it closes first, which gives the focus
  // back, so the command starts at the widget that was focused before the palette opened.
  if (!window_) return;
  QWidget* focused = window_->focusWidget();
  // With nothing focused, from the deck's root: the window holds the deck
  // beside the palette, and a command given there would pass the deck's
  // handlers by.
  QWidget* root = focused ? nullptr : deck_root(window_.data(), view_.data());
  ov_ui::dispatch_action(focused ? focused : root ? root : window_.data(), command);
}

void CommandPalette::render() {
  if (view_ && open_) view_->render();
  // Sent with the palette closed too, which is how observers learn of close().
  rerendered_.send();
}

}  // namespace ov_views::shell::command_palette
