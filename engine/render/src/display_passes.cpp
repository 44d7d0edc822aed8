// The display passes: the tube draws the processed signal onto the output
// raster, into the destination or into a full-output intermediate that the
// requested region is cut from.
#include "frame_passes.h"

namespace orvelune::gpu {

TextureHandle encodeDisplayPasses(Frame& frame, FrameContext& context, TextureHandle current,
                                  TextureHandle previousField, TextureHandle beam) {
  const FramePlan& plan = context.plan;
  Engine::Impl& engine = frame.engine();

  // The picture target: the destination, unless the region is cut out of a
  // whole rendered output afterwards.
  TextureHandle pictureTarget = context.destination;
  if (context.croppedRegion) {
    pictureTarget = frame.workingTexture(context.outWidth, context.outHeight,
                                         context.destinationFormat);
  }
  TubeUniforms tube = plan.tube;
  // A destination that shows part of a larger output is written from its
  // own first pixel.
  tube.viewport = pictureTarget == context.destination && context.request.hasViewport ? 1u : 0u;
  const TextureHandle tubeTarget = pictureTarget;

  const ComputePipelineHandle pipeline =
      engine.tube[tube.rasterSimple ? 0 : 1][plan.deflectionOn ? 1 : 0];
  frame.setTexture(context.source, 0);
  frame.setTexture(tubeTarget, 1);
  frame.setTexture(current, 2);
  frame.setTexture(previousField, 5);
  frame.setTexture(context.lineInfo, 6);
  frame.setTexture(beam, 8);
  frame.setBytes(plan.raster, 1);
  // Without glows the tube writes the picture directly; its emission output
  // is the same texture and stays unwritten.
  frame.setTexture(tubeTarget, 13);
  if (tubeTarget) {
    frame.dispatch(pipeline, "tube", &tube, sizeof tube, tube.regionWidth, tube.regionHeight);
  }
  return context.croppedRegion ? pictureTarget : TextureHandle{};
}

}  // namespace orvelune::gpu
