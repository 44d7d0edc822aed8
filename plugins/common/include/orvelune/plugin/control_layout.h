// How the editor plug-ins lay out the full look as host parameters: six
// families of stages, a section layout for each modulator and ringing band,
// choice labels, hints, locations and start values that differ from the
// application's.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orvelune/look.h"
#include "orvelune/stages.h"

namespace orvelune {

// Six families, every one collapsed by default; stages no family names end
// up in "finish". Built once.
std::span<const StageFamily> pluginStageFamilies();

// Modulator n (1 … 8): essentials, then the sections "Response", "Input",
// "Clock" and "Per Line", present even when empty.
StageControls modulatorControls(int n);

// Ringing band n (1 … 3) of the stage "Bent": essentials, then "Behavior",
// "Voltage Window" and "Color"; only the stage name when the band has no
// section.
StageControls ringingBandControls(int n);

// One label per choice value.
std::vector<std::string> controlChoiceLabels(const ParamDescriptor& d);

std::string pluginControlHint(const ParamDescriptor& d);

// "Mod 3: Off", "Mod 2: Triangle LFO > Glass · Curve".
std::string modulatorSummary(int n, const CRTParameters& look);

// Where the plug-in's page shows a control, e.g. "Modulation > Mod 1 > Response".
std::string pluginControlLocation(const ParamDescriptor& d);

// The host group identifier of a section title.
std::string pluginSectionId(std::string_view title);

// The value a host parameter starts at (the descriptor default at float
// precision, with a few livelier starts).
double pluginStartValue(const ParamDescriptor& d);

// Some enabled modulator with a target and a depth, own or carried global,
// follows sound.
bool listensToAudio(const CRTParameters& look);

}  // namespace orvelune
