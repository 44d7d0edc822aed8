/*
 * Decides what the command palette lists for a query and a scope. sections builds the action
 * table, scores the looks, controls and actions in scope against the lowered query, and groups the
 * matches under titles; entries then flattens those groups into keyed, numbered rows. Nothing is
 * kept between calls, so each result follows from the Source passed in. Items refer to looks by
 * their index in that Source, and mean nothing against one whose looks have moved.
 */
#include "ov_views/shell/command_palette/search.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>

#include "ov_model/model/looks.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/menus/key_bindings.h"

namespace ov_views::shell::command_palette::search {
namespace {

using ov_model::looks::Look;

// Indexed by the numeric value of Command in text, so the order must be that of the enum. A name
// put in the wrong place would compile and give other commands the wrong text and row key.
constexpr std::array<std::string_view, 37> kCommandNames = {
    "Surprise",    "Mutate",       "Open",          "Export",        "Scratch",   "SaveSession", "OpenSession",
    "SaveLook",    "ImportLook",   "Favourite",     "Reset",         "SimpleMode", "FullMode",   "Library",
    "Modulation",  "Viewer",       "FullScreen",    "Split",         "HoldB",     "Fit",         "Degauss",
    "MidiLearn",   "Finish",       "TakeLive",      "TakeTimeline",  "HoldProgram", "ResumeProgram",
    "SessionLooks", "AddToSession", "TapTempo",     "RestartBar",    "RenderQueue", "Setup",     "SetupPage",
    "Updates",     "WorkflowGuide", "ReferenceGuide"};

// Full Unicode lower case, one code point per element.
std::u32string lower(std::string_view text) {
  const auto folded = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
                          .toLower(icu::Locale::getRoot());
  std::u32string out;
  out.reserve(static_cast<std::size_t>(folded.length()));
  // Steps by code point, so a character held as two UTF-16 units becomes one element. The gap and
  // length counts in score_lowered rely on this.
  for (std::int32_t i = 0; i < folded.length(); i = folded.moveIndex32(i, 1))
    out.push_back(static_cast<char32_t>(folded.char32At(i)));
  return out;
}

// Ranks a match in tiers: start of the text, start of a word, inside a word, then letters
// scattered in order. Within the first three a shorter text wins. For "open file…", 10 characters,
// "open" gives 990, "file" 790 and "pen" 590. Zero means no match. Both arguments must be lowered
// already, and an empty query counts as a prefix of everything.
std::int32_t score_lowered(const std::u32string& t, const std::u32string& q) {
  const auto n = static_cast<std::int32_t>(t.size());
  if (t.starts_with(q)) return 1000 - n;
  // A word starts after a space or an opening bracket only; after a slash or a hyphen the match
  // falls to the next tier.
  if (t.find(U" " + q) != std::u32string::npos || t.find(U"(" + q) != std::u32string::npos) return 800 - n;
  if (t.find(q) != std::u32string::npos) return 600 - n;
  std::size_t at = 0;
  std::int32_t gaps = 0;
  // Takes the first place each letter fits and counts the characters skipped, those before the
  // first letter included. "ofl" in "open file…" skips four to reach the f and one to reach the l:
  // 280 - 4 * 5 = 260.
  for (char32_t c : q) {
    while (at < t.size() && t[at] != c) {
      ++at;
      ++gaps;
    }
    if (at == t.size()) return 0;
    ++at;
  }
  // The floor of 1 keeps a widely scattered match above zero, which callers read as no match.
  return gaps == 0 ? 300 : std::max(1, 280 - 4 * gaps);
}

// Asks for the query in one piece. Scattered letters would be found in almost any sentence, so the
// long descriptions are not put through score_lowered.
bool contains_lowered(std::string_view text, const std::u32string& q) { return lower(text).find(q) != std::u32string::npos; }

// A score with a bonus when it matched at all.
std::int32_t boosted(std::int32_t score, std::int32_t bonus) { return score > 0 ? score + bonus : 0; }

// The best field decides; scores are not added up. Name matches keep their full score plus 50,
// category and aliases count half, and tags a third. Halving caps those fields below 500, so only
// the name can lift a look to the 600 that sections asks of a top hit. A summary match is worth a
// flat 120, less than a good name match but more than a faint scattered one.
std::int32_t look_score(const Look& look, const std::u32string& q) {
  std::int32_t best = boosted(score_lowered(lower(look.name), q), 50);
  best = std::max(best, score_lowered(lower(look.category), q) / 2);
  for (const auto& alias : look.aliases) best = std::max(best, score_lowered(lower(alias), q) / 2);
  for (const auto* tags : {&look.character, &look.uses})
    for (const auto& tag : *tags) best = std::max(best, score_lowered(lower(tag), q) / 3);
  if (contains_lowered(look.summary, q)) best = std::max(best, 120);
  return best;
}

// Follows look_score with a smaller bonus of 40 on the label, so at equal length and tier a look's
// name beats a control's label.
std::int32_t control_score(const ov_model::ParamDesc& desc, const std::u32string& q) {
  std::int32_t best = boosted(score_lowered(lower(desc.label), q), 40);
  best = std::max(best, score_lowered(lower(desc.group), q) / 2);
  best = std::max(best, score_lowered(lower(desc.key), q) / 2);
  if (contains_lowered(desc.hint, q)) best = std::max(best, 90);
  return best;
}

// The title's bonus of 60 is the largest of the three kinds. Keywords are scored as one string:
// "load" in "import load" starts a word, so it gives (800 - 11) / 2 = 394.
std::int32_t action_score(const Action& action, const std::u32string& q) {
  std::int32_t best = boosted(score_lowered(lower(action.title), q), 60);
  best = std::max(best, score_lowered(lower(action.keywords), q) / 2);
  if (contains_lowered(action.detail, q)) best = std::max(best, 100);
  return best;
}

// Matched by name to keep this look out of the lists shown for an empty query; a typed query can
// still find it.
constexpr std::string_view kCleanSlate = "Clean Slate";

// Gives the index of the first look with this id, or nothing when the list has no such look, which
// lets callers pass over stale ids.
std::optional<std::size_t> look_with_id(std::span<const Look> looks, std::string_view id) {
  for (std::size_t i = 0; i < looks.size(); ++i)
    if (looks[i].id == id) return i;
  return std::nullopt;
}

struct Scored {
  Item item;
  std::int32_t score;
};

// Identifies an item within a section. The prefix keeps the kinds apart, and a look's key holds
// its index, so it changes when the looks are reordered.
std::string item_key(const Item& item) {
  switch (item.kind) {
    case Item::Kind::Look: return "look:" + std::to_string(item.look);
    case Item::Kind::Control: return "control:" + std::string(item.control.key());
    case Item::Kind::Action: return "action:" + text(item.action);
  }
  return {};
}

struct SetupRow {
  SetupPage page;
  std::string_view title;
  std::string_view detail;
  std::string_view keywords;
};
// Each of these becomes a "Setup › …" row in actions. The Updates page is not among them, as
// "Check for Updates…" is a command of its own.
constexpr std::array<SetupRow, 5> kSetupRows = {{
    {SetupPage::Output, "Video out", "frame share · display · NDI · camera", "output"},
    {SetupPage::Osc, "OSC", "Network control", "osc"},
    {SetupPage::Midi, "MIDI", "Controllers · mappings", "midi"},
    {SetupPage::Agents, "Agents", "MCP server for AI", "agents"},
    {SetupPage::Appearance, "Appearance", "Finish · picture only · sounds", "appearance"},
}};

}  // namespace

std::string_view scope_label(Scope scope) {
  constexpr std::array<std::string_view, kScopeCount> kLabels = {"All", "Controls", "Looks", "Actions"};
  return kLabels[static_cast<std::size_t>(scope)];
}

std::string_view page_name(SetupPage page) {
  // Must follow the order of SetupPage. The returned view points at a string literal, so it
  // outlives this local array.
  constexpr std::array<std::string_view, 6> kNames = {"Updates", "Output", "Osc", "Midi", "Agents", "Appearance"};
  return kNames[static_cast<std::size_t>(page)];
}

// The page is added for SetupPage alone, as in "SetupPage(Midi)". Without it the Setup rows would
// all share one key in entries.
std::string text(const ActionCommand& command) {
  std::string name(kCommandNames[static_cast<std::size_t>(command.command)]);
  if (command.command == Command::SetupPage) name += "(" + std::string(page_name(command.page)) + ")";
  return name;
}

// Makes the menu action that stands for a command, or null for one that has none here: Surprise,
// Mutate, Scratch, Reset, Split, Degauss, SetupPage and Updates. Callers must check for null.
// Because of the default case, a compiler's usual switch warning will not point out a newly added
// Command.
std::unique_ptr<ov_ui::Action> named_command(Command command) {
  namespace m = menus;
  switch (command) {
    case Command::Open: return std::make_unique<m::OpenMedia>();
    case Command::Export: return std::make_unique<m::RequestExport>();
    case Command::SaveSession: return std::make_unique<m::SaveSession>();
    case Command::OpenSession: return std::make_unique<m::OpenSession>();
    case Command::SaveLook: return std::make_unique<m::SaveLook>();
    case Command::ImportLook: return std::make_unique<m::ImportLook>();
    case Command::Favourite: return std::make_unique<m::ToggleFavourite>();
    case Command::SimpleMode: return std::make_unique<m::ShowSimpleMode>();
    case Command::FullMode: return std::make_unique<m::ShowFullMode>();
    case Command::Library: return std::make_unique<m::ToggleLibrary>();
    case Command::Modulation: return std::make_unique<m::ToggleModulation>();
    case Command::Viewer: return std::make_unique<m::ToggleViewer>();
    case Command::FullScreen: return std::make_unique<m::ToggleFullscreen>();
    case Command::HoldB: return std::make_unique<m::HoldB>();
    case Command::Fit: return std::make_unique<m::Fit>();
    case Command::MidiLearn: return std::make_unique<m::ToggleMidiLearn>();
    case Command::Finish: return std::make_unique<m::ToggleFinish>();
    case Command::TakeLive: return std::make_unique<m::TakeLiveForProgram>();
    case Command::TakeTimeline: return std::make_unique<m::TakeTimelineForProgram>();
    case Command::HoldProgram: return std::make_unique<m::HoldProgram>();
    case Command::ResumeProgram: return std::make_unique<m::ResumeProgram>();
    case Command::SessionLooks: return std::make_unique<m::ToggleSessionLooks>();
    case Command::AddToSession: return std::make_unique<m::AddCurrentLookToSession>();
    case Command::TapTempo: return std::make_unique<m::TapTempo>();
    case Command::RestartBar: return std::make_unique<m::RestartBar>();
    case Command::RenderQueue: return std::make_unique<m::OpenRenderQueue>();
    case Command::Setup: return std::make_unique<m::OpenSetup>();
    case Command::WorkflowGuide: return std::make_unique<m::OpenWorkflowGuide>();
    case Command::ReferenceGuide: return std::make_unique<m::OpenReferenceGuide>();
    default: return nullptr;
  }
}

// Trims before lowering and leaves inner spaces alone, so they still have to match. A query that
// trims to nothing is empty, which sections treats as a request to browse.
std::string normalize(std::string_view query) {
  const std::string trimmed = ov_model::looks::trim_white_space(query);
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(trimmed.data(), static_cast<std::int32_t>(trimmed.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

// Returns the Source's own pointer, so it lives no longer than the description behind it; null
// when the id is not in the list.
const ov_model::ParamDesc* control(const Source& source, ov_model::ParamId id) {
  for (const auto* desc : source.controls)
    if (desc->id == id) return desc;
  return nullptr;
}

// Lowers both sides but does not trim, so a trailing space in the query has to match too.
std::int32_t score(std::string_view text, std::string_view query) { return score_lowered(lower(text), lower(query)); }

// Fills in the shortcut from the menu action of the same command; it stays empty where
// named_command gives null. The keywords are passed on as a view, and the rows in actions use
// literals or kSetupRows, which last for the whole run.
Action action(ActionCommand command, std::string title, std::string detail, std::string_view keywords) {
  std::optional<std::string> shortcut;
  // The Setup page rows name no command of their own.
  if (command.command != Command::SetupPage)
    if (auto named = named_command(command.command)) shortcut = menus::shortcut_label(*named);
  return {std::move(title), std::move(detail), std::move(shortcut), keywords, command};
}

// Builds the action table for the present state: titles follow the toggles, and some rows appear
// only when they apply. The order matters, because sections offers the first five rows as
// Suggested and leaves equal scores in table order.
std::vector<Action> actions(const Source& s) {
  const auto row = [](Command command, std::string title, std::string detail, std::string_view keywords) {
    return action({command}, std::move(title), std::move(detail), keywords);
  };
  const bool favourite =
      std::find(s.favourites.begin(), s.favourites.end(), s.current_look_id) != s.favourites.end();
  std::vector<Action> rows = {
      row(Command::Surprise, "Surprise Me", "A new random look", "random dice explore"),
      row(Command::Mutate, "Mutate Look", "A variation of what's on screen", "vary random tweak"),
      row(Command::Open, "Open File…", "An image or a movie", "import load"),
      row(Command::Scratch, "Start from Scratch", "Clean Slate: every stage neutral", "clean reset neutral blank"),
      row(Command::SaveSession, "Save Session…", "Keep media, audio placement and recorded performance",
          "project document save"),
      row(Command::OpenSession, "Open Session…", "Resume saved work", "project document resume"),
      row(Command::SaveLook, "Save to Library…", "Keep these settings in Library › My Looks", "store preset save look"),
      row(Command::ImportLook, "Import Look…", "A look file someone shared with you", "load preset file open"),
      row(Command::Favourite, favourite ? "Remove from Favourites" : "Add to Favourites",
          "The look on air, starred in the library", "star favorite favourite"),
      row(Command::Reset, "Reset to Look", "Undo every change to the current look", "revert"),
      s.simple_mode ? row(Command::FullMode, "Switch to " + std::string(menus::kFullModeName),
                          "The full signal chain", "mode rack panel")
                    : row(Command::SimpleMode, "Switch to " + std::string(menus::kSimpleModeName),
                          "The deck's front panel", "mode rack panel"),
      row(Command::Library, s.library_shown ? "Hide Looks Library" : "Show Looks Library", "The looks rail on the left",
          "browse presets"),
      row(Command::Modulation, s.modulation_shown ? "Hide Modulation" : "Show Modulation",
          "Modulators, session sound and Song sync",
          "modulator lfo audio song sync music timeline drawer panel window"),
      row(Command::Viewer, "Picture Only", "The picture alone, without the controls",
          "viewer fullscreen present watch"),
      row(Command::Split, s.split ? "End A/B Compare" : "A/B Compare", "Split screen against the original or B",
          "before after wipe"),
      row(Command::HoldB, s.b_held ? "Clear B" : "Hold as B", "Compare the current look as you keep changing",
          "compare"),
      row(Command::Fit, "Zoom to Fit", "The whole picture on the monitor", "zoom"),
      row(Command::Degauss, "Degauss", "Thump the tube: colors swirl, then clear", "magnet"),
      row(Command::MidiLearn, s.midi_learn ? "Stop MIDI Learn" : "MIDI Learn",
          "Move a control, then a knob or key on your controller", "controller map mapping learn"),
      row(Command::Finish, "Switch Finish", "Silver or black faceplate", "theme dark light black silver appearance"),
      row(Command::SessionLooks, "Session Looks", "The looks you play in this session", "perform pads cues"),
      row(Command::TapTempo, "Tap Tempo", "Set the beat by tapping", "bpm clock beat tempo"),
      row(Command::RestartBar, "Restart Bar", "Beat one, now", "bpm clock beat downbeat"),
      row(Command::RenderQueue, "Render Queue…", "Renders waiting, running and done", "export batch render queue"),
      row(Command::Setup, "Setup…", "Updates, video out, OSC, MIDI, appearance",
          "settings preferences syphon midi osc"),
  };
  const auto& p = s.perform;
  if (p.can_edit) rows.push_back(row(Command::TakeLive, "Go Live", "The pads drive the picture",
                                     "perform program on air take live"));
  if (p.play_set_available)
    rows.push_back(row(Command::TakeTimeline, "Play Set", "The recorded set drives the picture",
                       "perform program on air timeline record"));
  if (p.hold_available) {
    rows.push_back(row(Command::HoldProgram, "Hold Program", "Freeze the look on air", "perform pause freeze"));
    rows.push_back(row(Command::ResumeProgram, "Resume Program", "Carry on from the held look", "perform continue"));
  }
  // The row goes away once the session holds kMaxSessionLooks looks, so a full session offers no
  // further add.
  if (p.can_edit && p.launch_available && p.session_look_count < menus::kMaxSessionLooks)
    rows.push_back(row(Command::AddToSession, "Add Current Look to Session", "Keep it ready to play", "perform pad cue"));
  // The prefix makes the page title a word start rather than a text start. For "midi", "Setup ›
  // MIDI" scores 800 - 12 + 60 = 848, behind "MIDI Learn" with 1000 - 10 + 60 = 1050.
  for (const auto& setup : kSetupRows)
    rows.push_back(action({Command::SetupPage, setup.page}, "Setup › " + std::string(setup.title),
                          std::string(setup.detail), setup.keywords));
  rows.push_back(row(Command::Updates, "Check for Updates…", "Orvelune", "version upgrade"));
  // The guides have no other way in but the Help menu.
  rows.push_back(row(Command::WorkflowGuide, "Workflow Guide…", "Source, look, shape, then save or deliver",
                     "help tutorial steps learn"));
  rows.push_back(row(Command::ReferenceGuide, "Reference Guide…", "A starting look from a reference picture",
                     "help match photo picture reference"));
  // Index 3 puts Export right after Open, so the first three rows must stay unconditional and in
  // place. It also shifts Suggested: with media loaded the five are Surprise, Mutate, Open, Export
  // and Scratch; without it, Scratch moves up and SaveSession comes in.
  if (s.media_loaded)
    rows.insert(rows.begin() + 3, row(Command::Export, s.export_label + "…",
                                      "Review the treatment, then choose a file and format", "export render save movie"));
  return rows;
}

// An empty query in the All scope gives the browsing list. Any other call filters the kinds in
// scope, puts a strong match first under Top Hit, and lists the rest by kind. An empty query in a
// narrower scope keeps every item but the Clean Slate look.
std::vector<Section> sections(const Source& s, std::string_view query, Scope scope) {
  const std::string normalized = normalize(query);
  const std::u32string q = lower(normalized);
  const auto table = actions(s);
  std::vector<Section> result;

  if (scope == Scope::All && q.empty()) {
    Section recent{"Recent", {}};
    for (const auto& id : s.recent_looks) {
      // Counts looks found, not ids read, so an id without a look does not use up one of the eight
      // places.
      if (recent.items.size() == 8) break;
      if (auto index = look_with_id(s.looks, id)) recent.items.push_back(Item::of_look(*index));
    }
    if (!recent.items.empty()) result.push_back(std::move(recent));
    Section favourites{"Favourites", {}};
    for (const auto& id : s.favourites)
      if (auto index = look_with_id(s.looks, id)) favourites.items.push_back(Item::of_look(*index));
    if (!favourites.items.empty()) result.push_back(std::move(favourites));
    Section suggested{"Suggested", {}};
    for (std::size_t i = 0; i < table.size() && i < 5; ++i) suggested.items.push_back(Item::of_action(table[i].command));
    result.push_back(std::move(suggested));
    std::vector<Section> categories;
    for (std::size_t i = 0; i < s.looks.size(); ++i) {
      const auto& look = s.looks[i];
      if (look.name == kCleanSlate) continue;
      // Categories appear in the order their first look does. A look already under Recent or
      // Favourites is listed here again.
      auto found = std::find_if(categories.begin(), categories.end(),
                                [&](const Section& section) { return section.title == look.category; });
      // Takes the iterator that insert returns, since growing the vector may invalidate any older
      // one.
      if (found == categories.end()) found = categories.insert(categories.end(), Section{look.category, {}});
      found->items.push_back(Item::of_look(i));
    }
    for (auto& category : categories) result.push_back(std::move(category));
    return result;
  }

  std::vector<Scored> looks, controls, rows;
  if (scope == Scope::All || scope == Scope::Looks) {
    for (std::size_t i = 0; i < s.looks.size(); ++i) {
      if (q.empty()) {
        if (s.looks[i].name != kCleanSlate) looks.push_back({Item::of_look(i), 0});
      } else if (auto value = look_score(s.looks[i], q); value > 0) {
        looks.push_back({Item::of_look(i), value});
      }
    }
  }
  if (scope == Scope::All || scope == Scope::Controls) {
    for (const auto* desc : s.controls) {
      // With no query each item gets 0, and the stable sort below then leaves the source order as
      // it was.
      const std::int32_t value = q.empty() ? 0 : control_score(*desc, q);
      if (q.empty() || value > 0) controls.push_back({Item::of_control(desc->id), value});
    }
  }
  if (scope == Scope::All || scope == Scope::Actions) {
    for (const auto& row : table) {
      const std::int32_t value = q.empty() ? 0 : action_score(row, q);
      if (q.empty() || value > 0) rows.push_back({Item::of_action(row.command), value});
    }
  }

  // Holds a copy, because add sorts the lists in place before it compares their items with this
  // one.
  std::optional<Scored> best;
  // With >= a tie goes to the later candidate, so an action wins over a control and a control over
  // a look.
  for (const auto* list : {&looks, &controls, &rows})
    for (const auto& scored : *list)
      if (!best || scored.score >= best->score) best = scored;
  // A match inside a word can still qualify through its bonus: an action title of up to 60
  // characters gets at least 600 - 60 + 60.
  const bool top_hit = !q.empty() && best && best->score >= 600;
  if (top_hit) result.push_back({"Top Hit", {best->item}});

  const auto add = [&](const char* title, std::vector<Scored>& list) {
    std::stable_sort(list.begin(), list.end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });
    Section section{title, {}};
    bool removed = false;
    for (const auto& scored : list) {
      // Takes the top hit out of its own section so that it is not listed twice. It has to be
      // looked for, as a tie may leave it behind others with the same score.
      if (top_hit && !removed && scored.item == best->item) {
        removed = true;
        continue;
      }
      section.items.push_back(scored.item);
    }
    // A section whose only match became the top hit is dropped with its title.
    if (!section.items.empty()) result.push_back(std::move(section));
  };
  // This order is fixed and does not depend on scores; only Top Hit compares across kinds.
  add("Looks", looks);
  add("Controls", controls);
  add("Actions", rows);
  return result;
}

std::vector<Entry> entries(const std::vector<Section>& sections) {
  std::vector<Entry> out;
  for (const auto& section : sections)
    for (const auto& item : section.items) {
      const std::size_t position = out.size();
      // The section title keeps keys apart when one look is listed twice, as in "Recent|look:4"
      // and "Favourites|look:4". The position runs on across sections and equals the entry's index
      // in the result.
      out.push_back({section.title + "|" + item_key(item), item, position});
    }
  return out;
}

}  // namespace ov_views::shell::command_palette::search
