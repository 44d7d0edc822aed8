// Rendering a frame plan into the host's pictures: on the host's GPU
// buffers (smart render on the GPU), or from host memory in one of the
// four host layouts through staging buffers and the engine's own queue.
#pragma once

#include <optional>
#include <vector>

#include "host_layouts.h"
#include "orvelune/ae/sdk.h"
#include "orvelune/gpu/gpu_image.h"
#include "orvelune/status.h"
#include "pre_render.h"

namespace orvelune::ae {

// Commands 24 (gpu false) and 31 (gpu true).
PF_Err smartRender(PF_InData* in, PF_OutData* out, PF_SmartRenderExtra* extra, bool gpu);
// Command 11 in Premiere: the parameters and layers come with the command.
PF_Err classicRender(PF_InData* in, PF_OutData* out, PF_ParamDef* params[], PF_LayerDef* output);

PF_Err renderHost(PF_OutData* out, const FramePlan& plan, HostLayout layout, const PF_LayerDef& source,
                  PF_LayerDef& output, const std::vector<const PF_LayerDef*>& pastFrames);

// Where the output lies inside the source; none when it covers it exactly,
// and a failure when it reaches past it.
std::optional<gpu::Viewport> viewportOf(const PF_LayerDef& source, const PF_LayerDef& output, Status& status);

}  // namespace orvelune::ae
