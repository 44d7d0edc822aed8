// The deck's answers to the named commands: one listener per command on the
// deck's root, attached in each render only while the menu snapshot enables
// the command, each turning it into one intent, one deck operation, one
// preference write or one window action.
#include "deck_commands.h"

#include <array>

#include "deck_report.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_prefs/prefs.h"
#include "ov_ui/init.h"
#include "ov_ui/keys.h"
#include "ov_ui/text_editor/actions.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/deck.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/menus/preferences.h"
#include "ov_views/shell/model_host_port.h"
#include "ov_views/shell/setup/appearance.h"
#include "ov_views/shell/shell_window.h"

namespace ov_views::shell {

namespace m = menus;
namespace intent = ov_model::intent;
namespace pi = ov_model::perform_controller::intent;
using ov_prefs::Key;
using ov_prefs::PrefValue;

namespace {

using Condition = bool (*)(const m::MenuState&);
using Handler = void (*)(Deck&, const ov_ui::Action&, ov_ui::DispatchContext&);

// The table is constexpr, so each name refers to static storage. The views can therefore be copied
// into lists and listener closures and outlive any one render.
struct Row {
  std::string_view name;
  // A plain function pointer: the lambdas in the table capture nothing, and a condition knows only
  // the snapshot it is handed. A question the snapshot can't answer has to be settled by the
  // caller, as the palette is.
  Condition condition;  // null: always
};

// While the finder is open these commands have no listener on the deck at all, which is not the
// same as a listener that ignores them.
bool palette_closed(const m::MenuState& s) { return !s.finder_open; }
bool movie_and_palette_closed(const m::MenuState& s) { return s.movie.has_value() && !s.finder_open; }
// Strictly less: one below kMaxSessionLooks still leaves room for one look, and at the limit both
// commands that add a look lose their listeners.
bool room_for_session_looks(const m::MenuState& s) { return s.perform.session_look_count < m::kMaxSessionLooks; }

// The attachment order and conditions; TogglePalette only on a deck with a
// palette.
constexpr std::array kRows{
    Row{ov_ui::FocusNext::kName, nullptr},
    Row{ov_ui::FocusPrevious::kName, nullptr},
    Row{m::TogglePalette::kName, nullptr},
    Row{m::NewSession::kName, nullptr},
    Row{m::OpenMedia::kName, nullptr},
    Row{m::OpenSession::kName, nullptr},
    Row{m::OpenRecentSession::kName, [](const m::MenuState& s) { return !s.recent_sessions.empty(); }},
    Row{m::SaveSession::kName, nullptr},
    Row{m::SaveSessionAs::kName, nullptr},
    Row{m::RecoverSession::kName, [](const m::MenuState& s) { return s.recovery_available; }},
    Row{m::DiscardSessionRecovery::kName, [](const m::MenuState& s) { return s.recovery_available; }},
    Row{m::RequestExport::kName, [](const m::MenuState& s) { return s.export_enabled; }},
    Row{m::ExportImage::kName, nullptr},
    Row{ov_ui::text_editor::Undo::kName, [](const m::MenuState& s) { return s.can_undo; }},
    Row{ov_ui::text_editor::Redo::kName, [](const m::MenuState& s) { return s.can_redo; }},
    Row{m::ShowSimpleMode::kName, nullptr},
    Row{m::ShowFullMode::kName, nullptr},
    Row{m::ToggleModulation::kName, nullptr},
    Row{m::ResetLayout::kName, nullptr},
    Row{m::ToggleLibrary::kName, nullptr},
    Row{m::ResetAllParameters::kName, nullptr},
    Row{m::ToggleControlSounds::kName, nullptr},
    Row{m::ToggleLargerControls::kName, nullptr},
    Row{m::ToggleViewer::kName, nullptr},
    Row{m::ToggleFullscreen::kName, nullptr},
    Row{m::CloseViewer::kName, nullptr},
    Row{m::ZoomIn::kName, nullptr},
    Row{m::ZoomOut::kName, nullptr},
    Row{m::Fit::kName, nullptr},
    Row{m::ToggleMidiLearn::kName, nullptr},
    Row{m::PreviousLook::kName, palette_closed},
    Row{m::NextLook::kName, palette_closed},
    Row{m::ToggleSplit::kName, palette_closed},
    Row{m::HoldB::kName, nullptr},
    Row{m::ClearB::kName, [](const m::MenuState& s) { return s.b_held; }},
    Row{m::SwapAB::kName, [](const m::MenuState& s) { return s.b_held; }},
    Row{m::SaveLook::kName, nullptr},
    Row{m::ExportLook::kName, nullptr},
    Row{m::ImportLook::kName, nullptr},
    Row{m::ToggleFavourite::kName, nullptr},
    Row{m::ToggleFinish::kName, nullptr},
    Row{m::TakeLiveForProgram::kName, [](const m::MenuState& s) { return s.perform.can_edit; }},
    Row{m::TakeTimelineForProgram::kName, [](const m::MenuState& s) { return s.perform.play_set_available; }},
    Row{m::HoldProgram::kName, [](const m::MenuState& s) { return s.perform.hold_available; }},
    Row{m::ResumeProgram::kName, [](const m::MenuState& s) { return s.perform.hold_available; }},
    Row{m::NextStep::kName, [](const m::MenuState& s) { return s.perform.hold_available; }},
    Row{m::PreviousStep::kName, [](const m::MenuState& s) { return s.perform.hold_available; }},
    Row{m::ToggleSessionLooks::kName, nullptr},
    Row{m::AddCurrentLookToSession::kName,
        [](const m::MenuState& s) { return s.perform.can_edit && s.perform.launch_available && room_for_session_looks(s); }},
    Row{m::AddLibraryLookToSession::kName,
        [](const m::MenuState& s) { return s.perform.can_edit && room_for_session_looks(s); }},
    Row{m::TriggerSessionLook::kName,
        [](const m::MenuState& s) { return s.perform.launch_available && !s.perform.session_looks.empty(); }},
    Row{m::NextSessionLook::kName, [](const m::MenuState& s) { return !s.perform.session_looks.empty(); }},
    Row{m::PreviousSessionLook::kName, [](const m::MenuState& s) { return !s.perform.session_looks.empty(); }},
    Row{m::TapTempo::kName, nullptr},
    Row{m::RestartBar::kName, nullptr},
    Row{m::TogglePlay::kName, nullptr},
    Row{m::NextFrame::kName, movie_and_palette_closed},
    Row{m::PreviousFrame::kName, movie_and_palette_closed},
    Row{m::GoToStart::kName, movie_and_palette_closed},
    Row{m::ToggleLoop::kName, movie_and_palette_closed},
    Row{m::ShowKeyboardShortcuts::kName, nullptr},
    Row{m::ShowKeyboardShortcutsFromKey::kName, nullptr},
};

// A key that is missing from the layout cache and a value of another type both read as false, so a
// toggle built on this writes true the first time.
bool cached_true(const ov_model::model::Model& model, Key key) {
  const auto found = model.state.layout.find(key);
  const bool* value = found == model.state.layout.end() ? nullptr : found->second.get_if<bool>();
  return value && *value;
}

// Null for a missing key or a value that is not text. The pointer refers to the cached entry and
// is no copy, so use it up before dispatching anything that may write the layout.
const std::string* cached_text(const ov_model::model::Model& model, Key key) {
  const auto found = model.state.layout.find(key);
  return found == model.state.layout.end() ? nullptr : found->second.get_if<std::string>();
}

// The variant is first made to hold an empty SetPreference, which is then filled in place. The
// std::get can't throw, because the line before it has just chosen that alternative.
intent::General set_preference(Key key, PrefValue&& value) {
  intent::General general{ov_model::ExtensionIntent(std::in_place_type<intent::general::SetPreference>)};
  auto& preference = std::get<intent::general::SetPreference>(general.intent);
  preference.key = key;
  preference.value = std::move(value);
  return general;
}

}  // namespace

// Walks the table from top to bottom, so the result keeps the attachment order. The returned views
// point at the table's names and not into `menu`, so they stay valid when the snapshot is gone.
std::vector<std::string_view> deck_command_names(const m::MenuState& menu, bool has_palette) {
  std::vector<std::string_view> names;
  for (const Row& row : kRows) {
    // Whether there is a palette is a fact about the deck and not about the menu, so this row is
    // dropped here and has no condition of its own.
    if (row.name == m::TogglePalette::kName && !has_palette) continue;
    if (row.condition == nullptr || row.condition(menu)) names.push_back(row.name);
  }
  return names;
}

// What each command does on this deck.
struct DeckCommandTable {
  static void run(Deck& deck, std::string_view name, const ov_ui::Action& action, ov_ui::DispatchContext& context);
  static void trigger_session_look(Deck& deck, std::uint64_t position);
  static void step_session_look(Deck& deck, std::int32_t step);
  // A service the application did not supply is an empty std::function, and calling one throws;
  // the test turns the command into a no-op instead.
  static void session(Deck& deck, const std::function<void(QWidget*)>& flow) {
    if (flow) flow(deck.window_);
  }
};

// `position` counts from zero in the session's cues. It is checked against the list as it is now,
// because the menu that offered it was drawn from an earlier snapshot: with three cues, 0 to 2 go
// through and 3 is dropped.
void DeckCommandTable::trigger_session_look(Deck& deck, std::uint64_t position) {
  const auto& cues = deck.model_host_->model().state.session.cues;
  if (!cues || position >= cues->size()) return;
  // The intent carries the cue's id, so what is triggered no longer depends on the order of the
  // list once it is sent.
  deck.dispatch(intent::Perform{pi::TriggerPad{false, 255, (*cues)[position].id}});
}

// Goes from the selected cue to its neighbour, round the ends of the list, and triggers that cue
// through the same path as a direct choice.
void DeckCommandTable::step_session_look(Deck& deck, std::int32_t step) {
  const auto& session = deck.model_host_->model().state.session;
  // The empty test also protects the remainder below, which would otherwise divide by zero.
  if (!session.cues || session.cues->empty()) return;
  // Signed, so that a step back from the first cue gives -1 and not a huge unsigned number.
  const auto count = std::int64_t(session.cues->size());
  // Stays -1 when the selected id matches none of the cues; a step forward from there gives 0, the
  // first cue.
  std::int64_t on_screen = -1;
  for (std::int64_t i = 0; i < count; ++i)
    if (session.selected_cue_id == (*session.cues)[std::size_t(i)].id) on_screen = i;
  // The remainder of a negative number is negative or zero in C++, hence the added count and the
  // second remainder. With four cues, back from 0: -1 % 4 is -1, plus 4 is 3, the last cue.
  // Forward from 3: 4 % 4 is 0, plus 4 is 4, and 4 % 4 is 0, the first.
  const std::int64_t next = ((on_screen + step) % count + count) % count;
  trigger_session_look(deck, std::uint64_t(next));
}

// Runs the one branch whose name matches; a name with no branch does nothing. A new command needs
// both a row in kRows and a branch here: without the row no listener is attached, and without the
// branch the listener takes the command and nothing happens.
void DeckCommandTable::run(Deck& deck, std::string_view name, const ov_ui::Action& action,
                           ov_ui::DispatchContext& context) {
  auto& host = *deck.model_host_;
  // Read when the command arrives, so the toggles below invert the state of this moment and not
  // the state the menu was drawn from.
  const auto& model = host.model();
  // This helper and the two after it wrap an inner intent in its outer kind, so that the branches
  // name only the part that differs. They all go through the deck's own dispatch.
  const auto perform = [&deck](ov_model::perform_controller::IntentVariant value) { deck.dispatch(intent::Perform{std::move(value)}); };
  const auto general = [&deck](ov_model::ExtensionIntent value) { deck.dispatch(intent::General{std::move(value)}); };
  const auto transport = [&deck](ov_model::TransportIntent value) { deck.dispatch(intent::Transport{std::move(value)}); };
  const auto& services = deck.services_;

  // Paired commands share a branch here and further down; the second comparison picks the
  // direction, true meaning forward.
  if (name == ov_ui::FocusNext::kName || name == ov_ui::FocusPrevious::kName) {
    if (deck.window_) ov_ui::move_focus(deck.window_, name == ov_ui::FocusNext::kName);
  } else if (name == m::TogglePalette::kName) {
    deck.toggle_palette();
  } else if (name == m::NewSession::kName) {
    session(deck, services.new_session);
  } else if (name == m::OpenMedia::kName) {
    deck.open_media();
  } else if (name == m::OpenSession::kName) {
    session(deck, services.open_session);
  } else if (name == m::OpenRecentSession::kName) {
    // The cast has no check at run time. It rests on the name test just above, which is what says
    // that the action is an OpenRecentSession and has a path.
    if (services.open_recent_session && deck.window_)
      services.open_recent_session(deck.window_, static_cast<const m::OpenRecentSession&>(action).path);
  } else if (name == m::SaveSession::kName) {
    session(deck, services.save_session);
  } else if (name == m::SaveSessionAs::kName) {
    session(deck, services.save_session_as);
  } else if (name == m::RecoverSession::kName) {
    session(deck, services.recover_session);
  } else if (name == m::DiscardSessionRecovery::kName) {
    session(deck, services.discard_session_recovery);
  } else if (name == m::RequestExport::kName) {
    deck.request_export();
  } else if (name == m::ExportImage::kName) {
    deck.export_image();
  } else if (name == ov_ui::text_editor::Undo::kName) {
    deck.dispatch(intent::Undo{});
  } else if (name == ov_ui::text_editor::Redo::kName) {
    deck.dispatch(intent::Redo{});
  } else if (name == m::ShowSimpleMode::kName || name == m::ShowFullMode::kName) {
    m::set_ui_mode(host, name == m::ShowSimpleMode::kName ? ov_prefs::kSimpleInterfaceMode
                                                          : ov_prefs::kFullInterfaceMode);
  } else if (name == m::ToggleModulation::kName) {
    perform(pi::ShowPerformPanel{"modulation"});
  } else if (name == m::ResetLayout::kName) {
    // Each write on its own: the model host drops each one under a dialog.
    deck.dispatch(set_preference(Key::libraryWidth, PrefValue::of_double(236.0)));
    deck.dispatch(set_preference(Key::inspectorWidth, PrefValue::of_double(460.0)));
    deck.dispatch(set_preference(Key::modulationDrawerHeight, PrefValue::of_double(300.0)));
    deck.dispatch(set_preference(Key::showsLibrary, PrefValue::of_bool(true)));
  } else if (name == m::ToggleLibrary::kName) {
    deck.toggle_library();
  } else if (name == m::ResetAllParameters::kName) {
    general(intent::general::RevertLook{});
  } else if (name == m::ToggleControlSounds::kName) {
    deck.toggle_control_sounds();
  } else if (name == m::ToggleLargerControls::kName) {
    // The new value is the opposite of the cached one. With nothing cached yet the old value
    // counts as false, so the first use turns larger controls on.
    deck.dispatch(set_preference(Key::comfortableControls,
                                 PrefValue::of_bool(!cached_true(model, Key::comfortableControls))));
  } else if (name == m::ToggleViewer::kName) {
    deck.toggle_viewer();
  } else if (name == m::ToggleFullscreen::kName) {
    if (deck.window_) {
      if (deck.window_->isFullScreen()) deck.window_->showNormal();
      else deck.window_->showFullScreen();
    }
  } else if (name == m::CloseViewer::kName) {
    // Escape: the picture-only deck closes; the main deck leaves MIDI learn,
    // as its Done key does, else lets the key go on to whoever else takes it.
    if (deck.viewer_) deck.toggle_viewer();
    else if (model.state.midi_learning && deck.services_.toggle_midi_learn) deck.services_.toggle_midi_learn();
    else if (model.state.midi_learning) general(intent::general::SetMidiLearning{false});
    else context.propagate();
  } else if (name == m::ZoomIn::kName || name == m::ZoomOut::kName) {
    deck.zoom(name == m::ZoomIn::kName ? 2.0 : 0.5);
  } else if (name == m::Fit::kName) {
    deck.fit();
  } else if (name == m::ToggleMidiLearn::kName) {
    // When the application supplies its own toggle, that alone handles the command and no intent
    // is sent from here. Closing with Escape prefers it in the same way, so both routes out of
    // MIDI learn agree.
    if (deck.services_.toggle_midi_learn) deck.services_.toggle_midi_learn();
    else general(intent::general::SetMidiLearning{!model.state.midi_learning});
  } else if (name == m::PreviousLook::kName || name == m::NextLook::kName) {
    deck.step_look(name == m::NextLook::kName ? 1 : -1);
  } else if (name == m::ToggleSplit::kName) {
    // The intent states the wanted setting and is not a flip, so the negation is done here;
    // looping and MIDI learn work alike.
    general(intent::general::SetSplit{!model.state.split_on});
  } else if (name == m::HoldB::kName) {
    general(intent::general::HoldB{});
  } else if (name == m::ClearB::kName) {
    general(intent::general::ClearB{});
  } else if (name == m::SwapAB::kName) {
    general(intent::general::SwapAB{});
  } else if (name == m::SaveLook::kName) {
    deck.present_save_look();
  } else if (name == m::ExportLook::kName) {
    deck.export_look();
  } else if (name == m::ImportLook::kName) {
    deck.open_document();
  } else if (name == m::ToggleFavourite::kName) {
    // The index may lie outside the list, as any index does when there are no looks; the command
    // then does nothing.
    if (model.look_index < model.looks.size())
      general(intent::general::ToggleFavourite{model.looks[model.look_index].id});
  } else if (name == m::ToggleFinish::kName) {
    deck.toggle_finish();
  } else if (name == m::TakeLiveForProgram::kName) {
    perform(pi::ActivateProgram{false});
  } else if (name == m::TakeTimelineForProgram::kName) {
    perform(pi::ActivateProgram{true});
  } else if (name == m::HoldProgram::kName) {
    perform(pi::HoldProgram{});
  } else if (name == m::ResumeProgram::kName) {
    perform(pi::PerformAction{"resume"});
  } else if (name == m::NextStep::kName) {
    perform(pi::PerformAction{"next"});
  } else if (name == m::PreviousStep::kName) {
    perform(pi::PerformAction{"previous"});
  } else if (name == m::ToggleSessionLooks::kName) {
    // The menu names the panel that is not on screen, so that is the one shown.
    const std::string* tab = cached_text(model, Key::sidebarTab);
    // True only when the saved tab is chosen and its panel can be seen. The picture-only deck
    // judges that by the stored preference, the main deck by what is on screen. If "saved" is
    // chosen but the panel is hidden, this is false, so "saved" is written again and the panel is
    // brought up; with no tab stored, "saved" is written too.
    const bool saved_shown = tab && *tab == "saved" && (deck.viewer_ ? cached_true(model, Key::showsLibrary) : deck.library_on_screen());
    // `saved_shown` is worked out before this write because `tab` points into the cache that the
    // write may change.
    deck.dispatch(set_preference(Key::sidebarTab, PrefValue::of_string(saved_shown ? "library" : "saved")));
    deck.show_library();
  } else if (name == m::AddCurrentLookToSession::kName) {
    general(intent::general::AddCurrentLookAsCue{});
  } else if (name == m::AddLibraryLookToSession::kName) {
    // This intent identifies the look by its name, where the favourite toggle above uses its id.
    if (model.look_index < model.looks.size()) perform(pi::AddLibraryLook{model.looks[model.look_index].name});
  } else if (name == m::TriggerSessionLook::kName) {
    // The position comes from the action and is used unchecked here; trigger_session_look does the
    // range test.
    trigger_session_look(deck, static_cast<const m::TriggerSessionLook&>(action).position);
  } else if (name == m::NextSessionLook::kName || name == m::PreviousSessionLook::kName) {
    step_session_look(deck, name == m::NextSessionLook::kName ? 1 : -1);
  } else if (name == m::TapTempo::kName) {
    perform(pi::TapTempo{});
  } else if (name == m::RestartBar::kName) {
    perform(pi::RestartBar{});
  } else if (name == m::TogglePlay::kName) {
    deck.dispatch(intent::TogglePlay{});
  } else if (name == m::NextFrame::kName || name == m::PreviousFrame::kName) {
    transport(intent::transport::StepFrames{name == m::NextFrame::kName ? 1 : -1});
  } else if (name == m::GoToStart::kName) {
    transport(intent::transport::GoToStart{});
  } else if (name == m::ToggleLoop::kName) {
    transport(intent::transport::SetLoop{!model.state.session.looping});
  } else if (name == m::ShowKeyboardShortcuts::kName || name == m::ShowKeyboardShortcutsFromKey::kName) {
    deck.show_shortcut_sheet();
  }
}

// Rebuilds the listeners from nothing. The old ones go first, so no command is answered twice and
// one that has become disabled is no longer answered; without a snapshot the deck is left
// answering none.
void Deck::bind_menu_actions(const std::optional<menus::MenuState>& menu) {
  command_listeners_.clear();
  answered_.clear();
  if (!menu) return;
  // Having a palette object is what counts as having a palette. The names are kept in a member as
  // the record of what this deck now answers.
  answered_ = deck_command_names(*menu, palette_ != nullptr);
  for (std::string_view name : answered_) {
    // The name is captured by value, and it views the static table, so the closure stays good when
    // answered_ is replaced. The bare `this` relies on the deck holding these listeners itself.
    command_listeners_.push_back(ov_ui::on_action(
        this, name, [this, name](const ov_ui::Action& action, ov_ui::DispatchContext& context) {
          DeckCommandTable::run(*this, name, action, context);
        }));
  }
}

// Uses the same function as the two mode commands, so a change of mode takes one route wherever it
// starts.
void Deck::set_ui_mode(const std::string& mode) { menus::set_ui_mode(*model_host_, mode); }

// Sends the same intents as the undo and redo commands, but without their conditions: the caller
// decides whether there is anything to undo.
void Deck::undo_step(bool redo) {
  if (redo) dispatch(intent::Redo{});
  else dispatch(intent::Undo{});
}

// A failure is only reported; the redraw follows in either case, so the deck shows whatever
// setting now holds.
void Deck::toggle_control_sounds() {
  if (auto toggled = model_host_->toggle_sound(); !toggled)
    deck_detail::report("sound preference", toggled.error().text());
  redraw();
}

// Through the appearance settings, as Setup's cards go: every window draws
// the finish they hold, and a preference written beside them is never seen.
void Deck::toggle_finish() {
  namespace appearance = setup::appearance;
  using appearance::AppearanceSettings;
  // Taken before the switch, because both the choice of the other finish and the wording below
  // depend on the finish that was in force. If it is black now, `other` is Silver and the message
  // speaks of silver.
  const AppearanceSettings now = AppearanceSettings::current(*model_host_);
  const bool black = now.dark();
  const auto other = black ? appearance::FinishMode::Silver : appearance::FinishMode::Black;
  // There are three outcomes: an error, a success holding false when the change was not made, and
  // a success holding true when it was.
  const auto set = AppearanceSettings::set_mode(*model_host_, other);
  // A switch asked for and not made says why, on the status strip.
  std::optional<std::string> why;
  // An error goes to the deck's own error text and leaves `why` empty, so the same failure is not
  // announced in two places.
  if (!set) {
    error_text_ = set.error().text();
  } else if (!*set) {
    why = "Finish unchanged while a dialog is open";
  } else if (now.launch_finish != appearance::LaunchFinish::None) {
    // Short enough to read whole on the status strip of the smallest window.
    why = std::string(black ? "Silver from next launch (--finish)" : "Black from next launch (--finish)");
  }
  // Sent only when there is a reason to give; a switch that takes effect at once needs no words.
  if (why) model_host_->dispatch_system(intent::Services{intent::services::ShowStatus{std::move(*why)}});
  // Needed on the error path too, since setting error_text_ does not by itself draw anything here.
  redraw();
}

}  // namespace ov_views::shell
