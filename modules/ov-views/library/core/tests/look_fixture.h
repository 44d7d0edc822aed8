// A small look list with one look of each kind the library treats apart.
#pragma once

#include <string>
#include <vector>

#include "ov_model/model/looks.h"
#include "ov_views/shell/library/sections.h"

namespace ov_views::shell::library::testing {

struct LookSpec {
  std::string name;
  std::string category;
  std::uint32_t featured = 0;
  std::uint32_t emulation = 0;
  std::vector<std::string> uses;
  std::string family;
  std::vector<std::string> aliases;
  bool user = false;
};

inline ov_model::looks::Look make_look(const LookSpec& spec) {
  ov_model::looks::Look look;
  look.id = (spec.user ? "user:" : "builtin:") + spec.name;
  look.name = spec.name;
  look.category = spec.user ? "My Looks" : spec.category;
  look.featured_rank = spec.featured;
  look.featured = spec.featured != 0;
  look.emulation_order = spec.emulation;
  look.uses = spec.uses;
  look.family = spec.family;
  look.variant = spec.family.empty() ? "" : spec.name.substr(spec.name.rfind(' ') + 1);
  look.aliases = spec.aliases;
  look.is_user = spec.user;
  return look;
}

//  0 Clean Slate        neutral, never listed
//  1 VHS Tape           Tape, featured 2, Home Video
//  2 Camcorder          Tape, Home Video, formerly "vhs-c"
//  3 Sony Bright        Tube, emulation 2, family Sony, featured 5
//  4 Sony Dim           Tube, emulation 1, family Sony
//  5 Glow Tube          Tube, featured 1, Music Video
//  6 Chart              Tube, Reference only
//  7 Insert Chart       Tube, Screen Insert and Reference
//  8 Clean Scanlines    Creative FX
//  9 Sort A             Creative FX, family Sort, Music Video, featured 3
// 10 Sort B             Creative FX, family Sort, Music Video, featured 7
// 11 look 10            saved
// 12 look 2             saved
inline std::vector<ov_model::looks::Look> fixture_looks() {
  const std::vector<LookSpec> specs = {
      {"Clean Slate", "Utility", 0, 0, {}, "", {}, false},
      {"VHS Tape", "Tape", 2, 0, {"Home Video"}, "", {}, false},
      {"Camcorder", "Tape", 0, 0, {"Home Video"}, "", {"vhs-c"}, false},
      {"Sony Bright", "Tube", 5, 2, {}, "Sony", {}, false},
      {"Sony Dim", "Tube", 0, 1, {}, "Sony", {}, false},
      {"Glow Tube", "Tube", 1, 0, {"Music Video"}, "", {}, false},
      {"Chart", "Tube", 0, 0, {"Reference"}, "", {}, false},
      {"Insert Chart", "Tube", 0, 0, {"Screen Insert", "Reference"}, "", {}, false},
      {"Clean Scanlines", "Creative FX", 0, 0, {}, "", {}, false},
      {"Sort A", "Creative FX", 3, 0, {"Music Video"}, "Sort", {}, false},
      {"Sort B", "Creative FX", 7, 0, {"Music Video"}, "Sort", {}, false},
      {"look 10", "", 0, 0, {}, "", {}, true},
      {"look 2", "", 0, 0, {}, "", {}, true},
  };
  std::vector<ov_model::looks::Look> out;
  for (const auto& spec : specs) out.push_back(make_look(spec));
  return out;
}

// "Title: i j | Title: k" with the cards' representative look indices.
inline std::string describe(const std::vector<CardSection>& sections) {
  std::string out;
  for (const auto& section : sections) {
    if (!out.empty()) out += " | ";
    out += section.title + ":";
    for (const auto& card : section.cards) out += " " + std::to_string(card.index);
  }
  return out;
}

}  // namespace ov_views::shell::library::testing
