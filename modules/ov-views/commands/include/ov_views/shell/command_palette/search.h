// The command palette's search: the palette's own actions, the score of a
// text against a query, the results in titled sections and the numbered
// entries the view draws, moves through and runs. Nothing is kept: every
// call reads what it is given and returns new values.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ov_model/model/bank.h"
#include "ov_views/shell/menus/menu_state.h"

namespace ov_model::looks {
struct Look;
}
namespace ov_model::model {
class Model;
}
namespace ov_ui {
class Action;
}

namespace ov_views::shell::command_palette::search {

// In Tab order.
enum class Scope : std::uint8_t { All, Controls, Looks, Actions };
inline constexpr int kScopeCount = 4;
// "All", "Controls", "Looks", "Actions".
std::string_view scope_label(Scope scope);

// The Setup window's pages the palette opens.
enum class SetupPage : std::uint8_t { Updates, Output, Osc, Midi, Agents, Appearance };
std::string_view page_name(SetupPage page);

// What an action row does.
enum class Command : std::uint8_t {
  Surprise, Mutate, Open, Export, Scratch, SaveSession, OpenSession, SaveLook, ImportLook, Favourite, Reset,
  SimpleMode, FullMode, Library, Modulation, Viewer, FullScreen, Split, HoldB, Fit, Degauss, MidiLearn, Finish,
  TakeLive, TakeTimeline, HoldProgram, ResumeProgram, SessionLooks, AddToSession, TapTempo, RestartBar,
  RenderQueue, Setup, SetupPage, Updates, WorkflowGuide, ReferenceGuide,
};

struct ActionCommand {
  Command command = Command::Surprise;
  SetupPage page = SetupPage::Output;  // read only for SetupPage
  friend bool operator==(const ActionCommand& a, const ActionCommand& b) {
    return a.command == b.command && (a.command != Command::SetupPage || a.page == b.page);
  }
};
// "TapTempo", "SetupPage(Osc)".
std::string text(const ActionCommand& command);
// The application command a row sends as a menu item would, when it has one
// (FullScreen's ToggleFullscreen included); null for the rows that act
// otherwise.
std::unique_ptr<ov_ui::Action> named_command(Command command);

struct Item {
  enum class Kind : std::uint8_t { Look, Control, Action };
  Kind kind = Kind::Look;
  std::size_t look = 0;  // an index into the looks
  ov_model::ParamId control{};
  ActionCommand action{};

  static Item of_look(std::size_t index) { return {Kind::Look, index}; }
  static Item of_control(ov_model::ParamId id) { return {Kind::Control, 0, id}; }
  static Item of_action(ActionCommand command) { return {Kind::Action, 0, {}, command}; }
  friend bool operator==(const Item& a, const Item& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
      case Kind::Look: return a.look == b.look;
      case Kind::Control: return a.control == b.control;
      case Kind::Action: return a.action == b.action;
    }
    return false;
  }
};

struct Action {
  std::string title;
  std::string detail;
  std::optional<std::string> shortcut;  // the key label of its command
  std::string_view keywords;
  ActionCommand command;
};

struct Section {
  std::string title;
  std::vector<Item> items;
};

struct Entry {
  std::string id;  // "Actions|action:TapTempo", "Top Hit|look:12", "Controls|control:degaussAt"
  Item item;
  std::size_t position = 0;
};

// What a search reads, taken from the model afresh for every call.
struct Source {
  std::span<const ov_model::looks::Look> looks;
  std::vector<const ov_model::ParamDesc*> controls;  // in identifier order
  std::vector<std::string> recent_looks;             // ids, newest first as the model keeps them
  std::vector<std::string> favourites;               // the favouriteLooks preference
  std::string current_look_id;
  bool library_shown = false;
  bool modulation_shown = false;
  bool split = false;
  bool b_held = false;
  bool midi_learn = false;
  bool simple_mode = true;
  bool media_loaded = false;
  std::string export_label;  // "Save Frame", "Export Movie" or "Export Timeline"
  menus::PerformMenu perform;

  static Source of(const ov_model::model::Model& model);
};

// The descriptor of `id` among the source's controls; null when absent.
const ov_model::ParamDesc* control(const Source& source, ov_model::ParamId id);

// How well `query` (trimmed, lower case) matches `text`; 0 when it does not.
std::int32_t score(std::string_view text, std::string_view query);
// The query as scoring expects it: trimmed of white space, lower case.
std::string normalize(std::string_view query);

Action action(ActionCommand command, std::string title, std::string detail, std::string_view keywords);
// The palette's rows for the current state, 31 to 37 of them.
std::vector<Action> actions(const Source& source);
std::vector<Section> sections(const Source& source, std::string_view query, Scope scope);
std::vector<Entry> entries(const std::vector<Section>& sections);

}  // namespace ov_views::shell::command_palette::search
