/*
 * Receives the host's commands, routes each to the code that answers it and turns escaping
 * exceptions into error codes. effectMain wraps dispatch, which casts the untyped extra argument
 * to the structure that belongs to the command. The setup commands answered here declare what the
 * effect can do, with separate flags for Premiere Pro, and prepare an engine for a Metal device.
 * Frames are delegated to classicRender or smartRender, depending on the command.
 */
#include "commands.h"

#include <cstdio>
#include <exception>
#include <new>

#include "arbitrary.h"
#include "engines.h"
#include "failure.h"
#include "host_suites.h"
#include "orvelune/log.h"
#include "param_changes.h"
#include "pre_render.h"
#include "smart_render.h"

namespace orvelune::ae {

namespace {

constexpr PF_OutFlags kOutFlags =
    PF_OutFlag_WIDE_TIME_INPUT | PF_OutFlag_DEEP_COLOR_AWARE | PF_OutFlag_SEND_UPDATE_PARAMS_UI;
constexpr PF_OutFlags2 kOutFlags2Premiere =
    PF_OutFlag2_PARAM_GROUP_START_COLLAPSED_FLAG | PF_OutFlag2_SUPPORTS_SMART_RENDER | PF_OutFlag2_FLOAT_COLOR_AWARE |
    PF_OutFlag2_AUTOMATIC_WIDE_TIME_INPUT | PF_OutFlag2_I_MIX_GUID_DEPENDENCIES |
    PF_OutFlag2_SUPPORTS_THREADED_RENDERING;
// GPU rendering is the one difference between the two sets, so a flag meant for both hosts belongs
// in the Premiere set above.
constexpr PF_OutFlags2 kOutFlags2 = kOutFlags2Premiere | PF_OutFlag2_SUPPORTS_GPU_RENDER_F32;

// A null in gives false, so callers then take the After Effects branch.
bool isPremiere(const PF_InData* in) { return in && in->appl_id == PF_APPL_ID_PREMIERE; }

PF_Err about(PF_OutData* out) {
  if (out) std::snprintf(out->return_msg, sizeof out->return_msg, "%s", "ORVELUNE TOVI 1.2.0\rQuillfen Orvelune");
  return PF_Err_NONE;
}

PF_Err globalSetup(PF_InData* in, PF_OutData* out) {
  out->my_version = kEffectVersion;
  out->out_flags = kOutFlags;
  out->out_flags2 = kOutFlags2;
  if (isPremiere(in)) {
    out->out_flags2 = kOutFlags2Premiere;
    const HostSuite<PF_PixelFormatSuite1> formats(in, kPFPixelFormatSuite, kPFPixelFormatSuiteVersion);
    if (formats) {
      // Cleared first, so that BGRA128 ends up as the sole format offered. Without the suite the
      // list is left untouched.
      formats->ClearSupportedPixelFormats(in->effect_ref);
      formats->AddSupportedPixelFormat(in->effect_ref, PF_PixelFormat_BGRA128);
    }
  }
  log::write(log::Level::Info, "ae", "loaded in %s", isPremiere(in) ? "Premiere Pro" : "After Effects");
  return PF_Err_NONE;
}

PF_Err gpuDeviceSetup(PF_InData* in, PF_OutData* out, const PF_GPUDeviceSetupExtra* extra) {
  // The early exits report success without setting the GPU flag: the device is then not claimed
  // for GPU rendering, which is no error to the host.
  if (!extra || !extra->input || extra->input->what_gpu != PF_GPU_Framework_METAL) return PF_Err_NONE;
  const HostSuite<PF_GPUDeviceSuite1> devices(in, kPFGPUDeviceSuite, kPFGPUDeviceSuiteVersion);
  if (!devices) return PF_Err_NONE;
  PF_GPUDeviceInfo info{};
  if (devices->GetDeviceInfo(in->effect_ref, extra->input->device_index, &info) == PF_Err_NONE) {
    Status status;
    // The engine is made here, not at the first frame, so a device is claimed only when an engine
    // exists for it. A later get() for the same device returns this engine.
    if (engines().get(static_cast<gpu::Device*>(info.devicePV), status) && out) {
      out->out_flags2 = PF_OutFlag2_SUPPORTS_GPU_RENDER_F32;
    }
  }
  return PF_Err_NONE;
}

PF_Err render(PF_InData* in, PF_OutData* out, PF_ParamDef* params[], PF_LayerDef* output) {
  // After Effects is told in globalSetup that smart rendering is supported and gets its frames
  // through those commands, so nothing is drawn here for it.
  if (!isPremiere(in)) return PF_Err_NONE;
  return classicRender(in, out, params, output);
}

PF_Err dispatch(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamDef* params[], PF_LayerDef* output, void* extra) {
  switch (cmd) {
    case PF_Cmd_ABOUT: return about(out);
    case PF_Cmd_GLOBAL_SETUP: return globalSetup(in, out);
    case PF_Cmd_PARAMS_SETUP: return paramsSetup(in, out);
    case PF_Cmd_SEQUENCE_SETUP: return PF_Err_NONE;
    case PF_Cmd_RENDER: return render(in, out, params, output);
    case PF_Cmd_USER_CHANGED_PARAM:
      return userChangedParam(in, out, params, static_cast<const PF_UserChangedParamExtra*>(extra));
    case PF_Cmd_UPDATE_PARAMS_UI: return updateParamsUi(in, params);
    case PF_Cmd_ARBITRARY_CALLBACK: return arbitraryCallback(in, static_cast<PF_ArbParamsExtra*>(extra));
    case PF_Cmd_SMART_PRE_RENDER: return preRender(in, static_cast<PF_PreRenderExtra*>(extra));
    case PF_Cmd_SMART_RENDER: return smartRender(in, out, static_cast<PF_SmartRenderExtra*>(extra), false);
    case PF_Cmd_SMART_RENDER_GPU: return smartRender(in, out, static_cast<PF_SmartRenderExtra*>(extra), true);
    case PF_Cmd_GPU_DEVICE_SETUP:
      return gpuDeviceSetup(in, out, static_cast<const PF_GPUDeviceSetupExtra*>(extra));
    default: return PF_Err_NONE;
  }
}

// Pre-render isn't counted, as it delivers no pixels: an exception there goes to reportFailure,
// which may return success after showing its message.
bool rendersFrames(PF_Cmd cmd) {
  return cmd == PF_Cmd_RENDER || cmd == PF_Cmd_SMART_RENDER || cmd == PF_Cmd_SMART_RENDER_GPU;
}

}  // namespace

PF_Err pluginDataEntry(void* inPtr, PF_PluginDataCB2 callback) {
  if (!callback) return PF_Err_BAD_CALLBACK_PARAM;
  const auto text = [](const char* s) { return reinterpret_cast<const A_u_char*>(s); };
  // The string "EffectMain" must match the symbol exported in entry.cpp, since it tells the host
  // which function to call.
  return callback(inPtr, text("ORVELUNE TOVI"), text("Quillfen Orvelune Halden"), text("Quillfen"),
                  text("EffectMain"), PF_EFFECT_KIND, 13, 29, 8, text("https://quillfen.studio/orvelune"));
}

PF_Err effectMain(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamDef* params[], PF_LayerDef* output,
                  void* extra) {
  // A failed render must not look like a finished frame to the host.
  const auto failure = [&](const char* text) {
    return rendersFrames(cmd) ? renderFailed(out, text) : reportFailure(out, text);
  };
  // Exceptions must end here, because the caller is the host behind a C interface. bad_alloc is
  // caught first, as it derives from std::exception, and returns its code without building a
  // message, which could need memory again.
  try {
    return dispatch(cmd, in, out, params, output, extra);
  } catch (const std::bad_alloc&) {
    return PF_Err_OUT_OF_MEMORY;
  } catch (const std::exception& e) {
    return failure(e.what());
  } catch (...) {
    return failure("an unexpected error");
  }
}

}  // namespace orvelune::ae
