/*
 * Gives each Setup page its key and display texts from one table, and holds the state, shared
 * across the program, that names the current page. SetupWindow both writes that state and observes
 * it.
 */
#include "ov_views/shell/setup/setup_page.h"

namespace ov_views::shell::setup {
namespace {

struct PageText {
  std::string_view key;
  std::string_view title;
  std::string_view subtitle;
  std::string_view name;
};

// In SetupPage order.
constexpr std::array<PageText, 6> kPageTexts{{
    {"updates", "Updates", "Version \u00b7 Plugins", "Updates"},
    {"output", "Video out", "frame share \u00b7 display \u00b7 NDI \u00b7 camera", "Output"},
    {"osc", "OSC", "Network control", "Osc"},
    {"midi", "MIDI", "Controllers \u00b7 mappings", "Midi"},
    {"agents", "Agents", "MCP server for AI", "Agents"},
    {"appearance", "Appearance", "Finish \u00b7 picture only \u00b7 sounds", "Appearance"},
}};

// The enum's value is the row number, so a page added to or moved in SetupPage needs the same
// change in the table.
const PageText& text(SetupPage page) { return kPageTexts[static_cast<std::size_t>(page)]; }

}  // namespace

std::string_view page_key(SetupPage page) { return text(page).key; }
std::string_view page_title(SetupPage page) { return text(page).title; }
std::string_view page_subtitle(SetupPage page) { return text(page).subtitle; }
std::string_view page_name(SetupPage page) { return text(page).name; }

// The match is exact: "midi" finds the MIDI page, "MIDI" finds none.
std::optional<SetupPage> from_key(std::string_view key) {
  for (const SetupPage page : kSetupPages)
    if (page_key(page) == key) return page;
  return std::nullopt;
}

// Made on the first call, so it does not depend on the order in which files set up their statics.
ov_ui::Global<SetupPage>& setup_page_state() {
  static ov_ui::Global<SetupPage> state("ov_views::shell::setup::SetupPageState");
  return state;
}

}  // namespace ov_views::shell::setup
