// The effect's command dispatcher and the setup commands it answers itself.
#pragma once

#include "orvelune/ae/sdk.h"

namespace orvelune::ae {

inline constexpr A_u_long kEffectVersion = 0x90601;  // 1.2.0, release, build 1

PF_Err pluginDataEntry(void* inPtr, PF_PluginDataCB2 callback);
PF_Err effectMain(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamDef* params[], PF_LayerDef* output,
                  void* extra);

PF_Err paramsSetup(PF_InData* in, PF_OutData* out);

}  // namespace orvelune::ae
