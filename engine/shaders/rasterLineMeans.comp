// rasterLineMeans: not written yet; a stand-in that does nothing, so that engine
// creation finds the kernel.
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"

OV_THREADGROUP(64, 1, 1)

void main() {}
