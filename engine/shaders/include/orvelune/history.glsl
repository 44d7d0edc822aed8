// The past input pictures of the camera kernels, bound at textures 8 to 14
// as one array. Each is read with a constant index, which needs no dynamic
// indexing of image arrays. Include after kernel.glsl.
#ifndef ORVELUNE_HISTORY_GLSL
#define ORVELUNE_HISTORY_GLSL

layout(set = 0, binding = 8) uniform texture2D previous[7];

// Past picture k (0 is the one before this frame) at normalised `uv`.
vec3 pastPicture(int k, vec2 uv) {
  switch (k) {
    case 0: return texture(sampler2D(previous[0], linearClamp), uv).rgb;
    case 1: return texture(sampler2D(previous[1], linearClamp), uv).rgb;
    case 2: return texture(sampler2D(previous[2], linearClamp), uv).rgb;
    case 3: return texture(sampler2D(previous[3], linearClamp), uv).rgb;
    case 4: return texture(sampler2D(previous[4], linearClamp), uv).rgb;
    case 5: return texture(sampler2D(previous[5], linearClamp), uv).rgb;
    default: return texture(sampler2D(previous[6], linearClamp), uv).rgb;
  }
}

#endif
