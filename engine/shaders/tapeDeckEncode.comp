// tapeDeckEncode: tapeDeck with analogEncode taking each sample as the deck
// plays it back, for a chain where nothing runs between the two and the
// encoder reads no other sample than its own (no ghost): the played-back
// picture is never written and read back.
// texture 0 inputPicture read
// texture 1 outputPicture write
// buffer 0 u AnalogUniforms
// buffer 2 lineMod float[]
#version 450
#extension GL_GOOGLE_include_directive : require
#define OV_MERGED 1
#define OV_TAPE_FIRST 1
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"

// A work group records a stretch of one line.
OV_THREADGROUP(48, 1, 1)

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
OV_RECORD(AnalogUniforms);
layout(std430, set = 0, binding = 34) readonly buffer LineMod { float lineMod[]; };

#include "orvelune/analog_encode.glsl"

// The line's part of each sample's encoding, worked out once for the run.
WireLine line;
void playbackLine(int y) { line = wireLine(y); }
vec3 playedBack(ivec2 p, vec3 picture) { return received(p, wireOf(picture, p.x, line)); }

#include "orvelune/tape_deck.glsl"
