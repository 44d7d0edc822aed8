// What the effect does when the user changes one of its parameters and when
// the host asks it to bring the controls' enabled states up to date: looks
// fill the hidden texts and move the knobs home, groups that are not custom
// follow the look, Custom keeps and restores the user's values, Save Look
// writes a look file.
#pragma once

#include <string_view>

#include "orvelune/ae/sdk.h"
#include "orvelune/plugin/halden.h"

namespace orvelune::ae {

PF_Err userChangedParam(PF_InData* in, PF_OutData* out, PF_ParamDef* params[], const PF_UserChangedParamExtra* extra);
PF_Err updateParamsUi(PF_InData* in, PF_ParamDef* params[]);

void reconcileHaldenLook(PF_InData* in, PF_ParamDef* params[]);
void putGroupHome(PF_InData* in, PF_ParamDef* params[], HaldenGroup group);
void restoreGroup(PF_InData* in, PF_ParamDef* params[], HaldenGroup group);
void saveGroup(PF_InData* in, PF_ParamDef* params[], HaldenGroup group);
void setHaldenText(PF_InData* in, PF_ParamDef& param, std::string_view text);

}  // namespace orvelune::ae
