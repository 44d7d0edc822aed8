// The session sound as the strip chooses it apart from drawing: the current
// source kind, the source menu's entries and what a choice sends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "ov_views/shell/modulation/drawer_state.h"

namespace ov_views::shell::modulation::audio {

// 0 movie, 1 file, 2 input, 3 off.
std::uint8_t source_kind(const Model& model);
// Movie, the file chooser and Off around the live inputs; the inputs alone
// for the Input key.
std::vector<RouteMenuItem> audio_menu_items(const Model& model, bool inputs_only);

enum class MenuOutcome : std::uint8_t { Nothing, Sent, ChooseFile };
MenuOutcome audio_menu_action(DrawerPort& port, std::string_view id);
// A source key: Movie and Off send the source; File and Input ask first.
MenuOutcome source_key(DrawerPort& port, std::uint8_t kind);
void load_song(DrawerPort& port, const std::filesystem::path& path);

}  // namespace ov_views::shell::modulation::audio
