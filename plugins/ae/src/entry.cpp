// The effect's two exported entry points.
#include "commands.h"

extern "C" {

// Exported with an unmangled name so that the host can look it up. The suite and the two strings
// it also passes are ignored.
__attribute__((visibility("default"))) PF_Err PluginDataEntryFunction2(void* inPtr,
                                                                      PF_PluginDataCB2 inPluginDataCallBackPtr,
                                                                      SPBasicSuite*, const char*, const char*) {
  return orvelune::ae::pluginDataEntry(inPtr, inPluginDataCallBackPtr);
}

// Must keep the name that pluginDataEntry registers; it only forwards to effectMain, where
// exceptions are caught.
__attribute__((visibility("default"))) PF_Err EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                                        PF_ParamDef* params[], PF_LayerDef* output, void* extra) {
  return orvelune::ae::effectMain(cmd, in_data, out_data, params, output, extra);
}

}
