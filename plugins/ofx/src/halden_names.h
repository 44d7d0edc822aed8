// The names of the compact effect's host parameters, stored in hosts'
// projects: built once here for the page and the binding.
#pragma once

#include <string>

#include "orvelune/parameters.h"
#include "orvelune/plugin/halden.h"

namespace orvelune::ofx {

// 0 … 5 "halden" + the knob's label, 6 … 8 the bend knobs.
std::string knobParam(int knobIndex);
std::string customParam(HaldenGroup group);     // "haldenCustom" + key
std::string savedFlagParam(HaldenGroup group);  // "haldenSaved" + key
std::string groupParam(HaldenGroup group);      // "halden" + key + "Group"
std::string settingParam(ParamId id);           // "halden" + capitalised key
std::string savedCopyParam(ParamId id);         // "haldenSaved" + capitalised key

// The groups in page order.
inline constexpr HaldenGroup kHaldenPageOrder[] = {HaldenGroup::Source, HaldenGroup::Signal,  HaldenGroup::Screen,
                                                   HaldenGroup::Camera, HaldenGroup::Shutter, HaldenGroup::Focus};

}  // namespace orvelune::ofx
