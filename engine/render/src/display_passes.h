// The display passes, split by stage: the tube with its glows and composite,
// the edge blur, the camera's lens and sensor. Each stage reads and updates
// one DisplayFrame.
#pragma once

#include "frame_passes.h"

namespace orvelune::gpu {

struct DisplayFrame {
  // The plan's tube record as print needs it (the whole output, neither dither
  // nor the source mix), or the plan's own.
  TubeUniforms base{};
  // The working tube record: `base` patched for the tube target.
  TubeUniforms tube{};
  // What the passes write in the end: the destination or a full-output
  // intermediate.
  TextureHandle pictureTarget;
  // What the tube (and then each camera stage) wrote last.
  TextureHandle tubeTarget;
  // The part of the output the tube draws.
  Region tubeRegion{};
  // Which of the tube kernel's variants draws.
  bool fullRaster = false;
  bool splatBeam = false;
  TextureHandle current;        // the processed signal
  TextureHandle previousField;  // the other field's signal
  TextureHandle beam;           // the scan processor's light, or the signal
  TextureHandle beamCurrent;    // the lines' beam current, or the signal
};

// Binds what the tube and the tube composite read besides their target.
void bindTubeInputs(Frame& frame, FrameContext& context, const DisplayFrame& display);

// The tube pass drawing `record` over width × height, through the pipeline
// specialised for it.
void dispatchTube(Frame& frame, const FrameContext& context, const DisplayFrame& display,
                  const TubeUniforms& record, std::uint32_t width, std::uint32_t height);

// Without glows one tube pass into the tube target; with them the tube's
// emission, the glass, bloom and phosphor-cell glows and the composite.
void encodeTubeAndGlows(Frame& frame, FrameContext& context, DisplayFrame& display);

// The blur of the extended or mirrored border, from a pyramid of the tube
// target.
void encodeEdgeBlur(Frame& frame, FrameContext& context, DisplayFrame& display);

// What the filming lens's blur gathers from besides the screen itself: the
// exact discs' row sums or the blur's pyramid, both made from the whole
// screen.
enum class LensBlurSource { Screen, RowSums, Pyramid };
LensBlurSource lensBlurSource(const FrameContext& context, const TubeUniforms& camera);

// The camera's lens filming the screen: focus mask, blur sources and the
// final lens pass.
void encodeCameraLens(Frame& frame, FrameContext& context, DisplayFrame& display);

// The camera's sensor: mosaic, demosaic and develop into the picture target.
void encodeCameraSensor(Frame& frame, FrameContext& context, DisplayFrame& display);

}  // namespace orvelune::gpu
