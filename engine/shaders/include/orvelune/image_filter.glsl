// Filtered reads of a readonly image, from image loads, which a software
// device does several times faster than one filtered sample: the linear
// filter with clamped edges that a sampled texture gives through
// linearClamp. OV_BILINEAR(name, image) defines `vec4 name(vec2 uv)`;
// OV_ALONG_ROW(name, image) defines `vec4 name(float u, int row)`, the
// same at the height of row's centre, from two loads.
#ifndef ORVELUNE_IMAGE_FILTER_GLSL
#define ORVELUNE_IMAGE_FILTER_GLSL

#define OV_BILINEAR(name, image)                                              \
  vec4 name(vec2 uv) {                                                       \
    const ivec2 size = imageSize(image);                                     \
    const vec2 at = uv * vec2(size) - 0.5;                                   \
    const vec2 base = floor(at);                                             \
    const vec2 f = at - base;                                                \
    const ivec2 i = ivec2(base), last = size - 1;                            \
    const vec4 a = imageLoad(image, clamp(i, ivec2(0), last));               \
    const vec4 b = imageLoad(image, clamp(i + ivec2(1, 0), ivec2(0), last)); \
    const vec4 c = imageLoad(image, clamp(i + ivec2(0, 1), ivec2(0), last)); \
    const vec4 d = imageLoad(image, clamp(i + ivec2(1, 1), ivec2(0), last)); \
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);                         \
  }

#define OV_ALONG_ROW(name, image)                                             \
  vec4 name(float u, int row) {                                              \
    const int width = imageSize(image).x;                                    \
    const float at = u * float(width) - 0.5;                                 \
    const float left = floor(at);                                            \
    const int i = int(left);                                                 \
    const vec4 a = imageLoad(image, ivec2(clamp(i, 0, width - 1), row));     \
    const vec4 b = imageLoad(image, ivec2(clamp(i + 1, 0, width - 1), row)); \
    return mix(a, b, at - left);                                             \
  }

#endif
