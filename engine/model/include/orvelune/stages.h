// The stage vocabulary for user interfaces and agents: stages in order of
// importance, the six families that group them, and each stage's controls
// (essentials first, then titled sections).
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "orvelune/parameters.h"

namespace orvelune {

struct StageFamily {
  std::string_view identifier;  // lower case, e.g. "crt"
  std::string_view title;       // display text; empty for "master"
  std::vector<std::string_view> stages;  // in display order
  bool collapsedByDefault = false;
};

struct ControlSection {
  std::string_view title;
  std::vector<const ParamDescriptor*> controls;
};

struct StageControls {
  std::string_view stage;  // the caller's text, not copied
  std::vector<const ParamDescriptor*> essentials;
  std::vector<ControlSection> sections;
};

// Every stage name, most important first. Built once.
std::span<const std::string_view> stagesByImportance();

// The six families. Built once.
std::span<const StageFamily> stageFamilies();

// The control layout of `stage` (exact, case-sensitive name); an unknown name
// gives empty essentials and no sections. Trigger times appear nowhere.
StageControls stageControls(std::string_view stage);

// Keys of the layout table (each stage's essentials, then its sections, in
// table order) that name no parameter, a parameter of another stage, or a
// trigger time. Empty while the table agrees with the parameter table.
std::vector<std::string_view> misplacedLayoutKeys();

}  // namespace orvelune
