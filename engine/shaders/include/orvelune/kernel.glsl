// Shared by every kernel: the layer's fixed samplers and the work-group size,
// which the layer sets per pipeline through specialisation constants.
layout(set = 0, binding = 60) uniform sampler linearClamp;
layout(set = 0, binding = 61) uniform sampler nearestClamp;

// Kernels that gather many texels of the engine's own working pictures
// (RGBA32F) declare them `rgba32f readonly image2D` and use imageLoad: a
// software device loads from an image about three times as cheaply as it
// fetches a texel through a sampler.

#define OV_THREADGROUP(x, y, z)                                              \
  layout(local_size_x = x, local_size_y = y, local_size_z = z,               \
         local_size_x_id = 100, local_size_y_id = 101, local_size_z_id = 102) in;

// Kernels whose threads each work alone, sharing nothing with the rest of
// their group, take groups of two rows of 128: on a software device such
// groups cost a tenth to a third less than 8 × 8 squares doing the same
// work.
#define OV_PIXEL_THREADGROUP OV_THREADGROUP(128, 2, 1)

// A kernel's record of settings. OV_RECORD(Type) declares it as `u`, a copy
// that main fills first with OV_READ_RECORD(): a software device reads a
// buffer once for all lanes only outside branches and loops, and lane by
// lane inside them, where most kernels read their settings.
#define OV_RECORD(Type)                                                       \
  layout(std430, set = 0, binding = 32) readonly buffer Uniforms { Type record; }; \
  Type u
#define OV_READ_RECORD() u = record
