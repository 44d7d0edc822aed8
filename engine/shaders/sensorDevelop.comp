// sensorDevelop: the developed sites brought back onto the output's pixels
// (each site spreads over its cell), sharpened against its neighbouring
// sites as a camera's detail circuit does, and mixed with the source when
// the look runs at less than full intensity. A look leaves out what it
// does not use.
// texture 0 developed sampled
// texture 1 destination write
// texture 7 source sampled
// buffer 0 u SensorUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"

OV_PIXEL_THREADGROUP

layout(set = 0, binding = 0) uniform texture2D developed;
layout(set = 0, binding = 1) uniform writeonly image2D destination;
layout(set = 0, binding = 7) uniform texture2D source;
OV_RECORD(SensorUniforms);

vec3 site(vec2 at) { return texture(sampler2D(developed, linearClamp), at).rgb; }

void main() {
  OV_READ_RECORD();
#ifdef OV_FRAGMENT
  // Drawn over the pixels the threads store to, from where they start.
  const uvec2 t = OV_INVOCATION.xy - (u.viewport != 0u ? uvec2(0u) : uvec2(u.originX, u.originY));
#else
  const uvec2 t = gl_GlobalInvocationID.xy;
#endif
  if (t.x >= u.regionWidth || t.y >= u.regionHeight) OV_SKIP;
  const uvec2 pixel = uvec2(u.originX, u.originY) + t;
  const ivec2 at = ivec2(u.viewport != 0u ? t : pixel);
  if (any(greaterThanEqual(at, imageSize(destination)))) OV_SKIP;
  const vec2 sitesSize = vec2(u.sitesW, u.sitesH);
  const vec2 where = ((vec2(pixel) + 0.5) / u.cell - vec2(u.siteX0, u.siteY0)) / sitesSize;
  vec3 c = site(where);
  if (featureOn(kSensorSharpen) && u.sharpen > 0.0) {
    const vec2 one = 1.0 / sitesSize;
    const vec3 a = 0.25 * (site(where - vec2(one.x, 0.0)) + site(where + vec2(one.x, 0.0)) +
                           site(where - vec2(0.0, one.y)) + site(where + vec2(0.0, one.y)));
    c = max(c + u.sharpen * (c - a), 0.0);
  }
  if (featureOn(kSensorSourceMix) && u.intensity < 1.0) {
    const vec2 centre = (vec2(pixel) + 0.5) / vec2(u.outputWidth, u.outputHeight);
    c = mix(texture(sampler2D(source, linearClamp), centre).rgb, c, u.intensity);
  }
  OV_STORE(destination, at, vec4(c, 1.0));
}
