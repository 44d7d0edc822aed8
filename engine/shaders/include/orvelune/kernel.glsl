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
