// tapeDeck: a consumer video recorder recording the picture and playing it
// back. Luma goes through the FM channel's narrow bandwidth and comes back
// peaked by the playback sharpening; chroma is recorded "under" at a far
// narrower bandwidth and arrives late, optionally blended with the line
// before (the deck's chroma comb), faded by colour loss. The tape adds its
// noise (streaky in luma, blotchy in colour), dropouts (white streaks where
// the oxide is gone; shorter on 8 mm metal tape), a noise bar where the
// heads mistrack and the head-switching band at the bottom of the field.
// texture 0 inputPicture read
// texture 1 outputPicture write
// buffer 0 u AnalogUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"

// A work group records a stretch of one line.
OV_THREADGROUP(48, 1, 1)

layout(set = 0, binding = 0, rgba32f) uniform readonly image2D inputPicture;
layout(set = 0, binding = 1) uniform writeonly image2D outputPicture;
OV_RECORD(AnalogUniforms);

void playbackLine(int y) {}
vec3 playedBack(ivec2 p, vec3 picture) { return picture; }

#include "orvelune/tape_deck.glsl"
