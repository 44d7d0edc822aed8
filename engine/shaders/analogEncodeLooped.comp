// analogEncodeLooped: analogEncodeScanned on a loop trip, the trip before
// mixed into each scanned sample as loopMix mixes it, for a chain where
// nothing runs between the three: neither the scan nor the mix is written
// and read back.
// It has no fragment twin, as signalResample has none: a software device
// filters a picture's texels more cheaply in a kernel.
// texture 0 source sampled
// texture 1 outputPicture write
// texture 7 previous read
// buffer 0 u AnalogUniforms
// buffer 1 scanRecord SignalUniforms
// buffer 2 lineMod float[]
// buffer 3 loopRecord LoopUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#define OV_MERGED 1
#define OV_SCANNED 1
#define OV_LOOPED 1
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"
#include "orvelune/colour.glsl"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
layout(set = 0, binding = 7, rgba32f) uniform readonly image2D previous;
OV_RECORD(AnalogUniforms);
OV_RECORD_BUFFER(33, ScanRecord) { SignalUniforms scanRecord; };
layout(std430, set = 0, binding = 34) readonly buffer LineMod { float lineMod[]; };
OV_RECORD_BUFFER(35, LoopRecord) { LoopUniforms loopRecord; };

SignalUniforms scan;
#include "orvelune/signal_scan.glsl"
LoopUniforms loop;
#include "orvelune/loop_mix.glsl"

#include "orvelune/analog_encode.glsl"
