// The pages of the Setup window, in rail order, and the application-wide
// page through which other windows ask for one. QtCore-free.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ov_ui/global.h"

namespace ov_views::shell::setup {

enum class SetupPage : std::uint8_t { Updates = 0, Output = 1, Osc = 2, Midi = 3, Agents = 4, Appearance = 5 };

inline constexpr std::array<SetupPage, 6> kSetupPages{SetupPage::Updates, SetupPage::Output, SetupPage::Osc,
                                                      SetupPage::Midi,    SetupPage::Agents, SetupPage::Appearance};

// "output": the command line's and the URLs' form.
std::string_view page_key(SetupPage page);
// "Video out", as the rail and the accessibility tree name it.
std::string_view page_title(SetupPage page);
std::string_view page_subtitle(SetupPage page);
// The variant's name ("Output"): where a page is printed.
std::string_view page_name(SetupPage page);
// The page whose key is exactly `key` (case and spaces count).
std::optional<SetupPage> from_key(std::string_view key);

// The page the Setup window shows, mirrored by the window and set by whoever
// asks for a page; it outlives the window.
ov_ui::Global<SetupPage>& setup_page_state();

}  // namespace ov_views::shell::setup
