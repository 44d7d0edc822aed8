// tube: the processed signal drawn on the face of a cathode-ray tube, as the
// viewer sees it. For each output pixel: the point of the curved glass
// behind it, the point of the raster behind that, and the light the beam
// left there. Every scan line is a stripe of light whose vertical profile is
// the beam spot (a generalised Gaussian of shape spotShape, of unit area, so
// a flat field keeps its brightness), which widens on bright parts
// (blooming); its strength is the signal raised to the tube gamma. The three
// guns may miss each other (convergence). The deflection has its own errors
// (size, tilt, pincushion, linearity), may sway (wobble), is bent by a
// magnet and shaken by the degauss coil, and collapses when the set is
// switched off. The colour mask lets each gun's light through its own
// phosphor cells only; a magnetised mask lets it hit the wrong ones
// (colour stains). The phosphors turn it into their colours (matrix to
// linear Rec.709); the glass darkens towards the rim, picks up room light
// and shows mains hum; a camera filming it sees only what its shutter
// caught of the fading phosphor. Exposure, rolloff, the output grade and the
// black level then give the finished picture in the source's transfer.
// With emitOnly the light goes to the emission picture instead, for the
// glow passes: the face's light with the face's cover as alpha.
// kFullRaster adds the raster's timing: interlaced fields (the other field
// from the previous picture, faded), the vertical roll and the raster
// statistics (a raster that breathes and a beam current limiter);
// kSplatBeam takes the beam's light from the scan processor's picture.
// texture 0 source sampled
// texture 1 destination write
// texture 2 signal read
// texture 5 previousField read
// texture 6 lineInfo
// texture 8 beamLight sampled
// texture 11 beamCurrent read
// texture 13 emission write
// buffer 0 u TubeUniforms
// buffer 1 r RasterUniforms
#version 450
#extension GL_GOOGLE_include_directive : require
#include "orvelune/kernel.glsl"
#include "orvelune/uniforms.glsl.h"
#include "orvelune/features.glsl.h"
#include "orvelune/colour.glsl"
#include "orvelune/line_info.glsl"
#include "orvelune/image_filter.glsl"

OV_PIXEL_THREADGROUP

layout(constant_id = 0) const bool kFullRaster = false;
layout(constant_id = 1) const bool kSplatBeam = false;

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform writeonly image2D destination;
layout(set = 0, binding = 2, rgba32f) uniform readonly image2D signal;
layout(set = 0, binding = 5, rgba32f) uniform readonly image2D previousField;
layout(set = 0, binding = 6) uniform texture2D lineInfo;
layout(set = 0, binding = 8) uniform texture2D beamLight;
layout(set = 0, binding = 11, rgba32f) uniform readonly image2D beamCurrent;
layout(set = 0, binding = 13) uniform writeonly image2D emission;
OV_RECORD(TubeUniforms);
layout(std430, set = 0, binding = 33) readonly buffer Raster { RasterUniforms rasterRecord; };
// Read once at the top of main, as the record is (see OV_RECORD).
RasterUniforms r;

OV_ALONG_ROW(signalAlong, signal)
OV_ALONG_ROW(previousAlong, previousField)

#include "orvelune/tube_face.glsl"
#include "orvelune/tube_mask.glsl"
#include "orvelune/tube_finish.glsl"

int gridLines() { return imageSize(signal).y; }

// ---- the raster ------------------------------------------------------------

// How strongly a scan line is lit this frame. Interlaced, the current field
// draws its own lines and the other field's lines still glow from the
// previous picture, faded; at field rate only the current field shows.
float fieldGain(int line, out bool fromPrevious) {
  fromPrevious = false;
  if (!kFullRaster || !featureOn(kTubeInterlace) || u.interlaceMode == 0u ||
      (uint(line) & 1u) == u.fieldParity) {
    return 1.0;
  }
  if (u.interlaceMode == 2u) return 0.0;
  fromPrevious = true;
  return u.previousFieldGain;
}

// The beam's strength along scan line `line` at `x` (0..1 across), averaged
// over the width of a pixel.
vec3 signalCurrent(float x, int line, int taps, float spread) {
  bool fromPrevious;
  const float gain = fieldGain(line, fromPrevious);
  if (gain <= 0.0) return vec3(0.0);
  vec3 s = vec3(0.0);
  for (int i = 0; i < taps; ++i) {
    const float at = x + ((float(i) + 0.5) / float(taps) - 0.5) * spread;
    s += fromPrevious ? previousAlong(at, line).rgb : signalAlong(at, line).rgb;
  }
  return gain * pow(max(s / float(taps), 0.0), vec3(u.tubeGamma));
}

// The same where lines are sparser than pixels and each pixel gathers
// several of them: the beam current pass worked it out along every line.
// A place across the raster is the same on every line, so the two places
// it lies between and its share of each are found once for all of them.
struct Along {
  ivec2 places;
  float f;
};

Along alongLines(float x) {
  const int width = imageSize(beamCurrent).x;
  const float at = x * float(width) - 0.5;
  const float left = floor(at);
  const int i = int(left);
  return Along(clamp(ivec2(i, i + 1), 0, width - 1), at - left);
}

vec3 lineCurrent(Along a, int line) {
  return mix(imageLoad(beamCurrent, ivec2(a.places.x, line)), imageLoad(beamCurrent, ivec2(a.places.y, line)), a.f).rgb;
}

bool gaussianSpot() { return pathOn(kTubeGaussianSpot, kTubeShapedSpot, u.gaussianSpot != 0u); }

// The spot's vertical profile at distance d (in line spacings), of unit area.
float spotProfile(float d, float sigma) {
  const float t = abs(d) / sigma;
  return u.spotNormBase / sigma * exp(gaussianSpot() ? -t * t : -pow(t, u.spotShape));
}

// How far from its centre (in line spacings) the widest spot reaches: a
// line farther than three of its widths adds less than e^-9 of its peak
// light (under 2e-4 of a flat field), far below an 8-bit step, and is
// skipped.
float spotReach() {
  const float widest = sqrt(sq(u.spotSigma * max(1.0, 1.0 + 1.5 * u.blooming)) + u.linePrefilter);
  return widest * (gaussianSpot() ? 3.0 : pow(9.0, 1.0 / u.spotShape));
}

// How many lines one gun gathers at most: those within reach on either
// side, and no more than the gather radius allows. The pipeline fixes the
// count where the look fixes the spot (kCount, worked out as here with
// room for rounding); a line past the gun's last adds nothing.
int gatherCount() { return kCount == kAnyCount ? 2 * u.gatherRadius + 1 : kCount; }

// Where lines are denser than pixels, kCount holds the samples averaged
// along a line plus 16 times the lines averaged down a pixel.
int denseTaps(int taps) { return kCount == kAnyCount ? taps : kCount % 16; }
int denseRows(int rows) { return kCount == kAnyCount ? rows : kCount / 16; }

// Light of the beam at raster position rp (0..1 across and down). `line` is
// the position in scan lines, which the full raster may have rolled.
vec3 rasterLight(vec2 rp, float line) {
  const vec2 grid = vec2(imageSize(signal));
  const float lines = grid.y;
  // The active line ends in blanking: no light past its ends.
  const float blank = clamp((0.5 - abs(rp.x - 0.5)) * grid.x + 0.5, 0.0, 1.0);
  if (blank <= 0.0) return vec3(0.0);

  if (pathOn(kTubeDenseRaster, kTubeSparseRaster, u.denseRaster != 0u)) {
    // Several lines fall on one pixel: the pixel shows their average.
    const float across = u.pixelPH / (u.aspect * u.overscanScale);
    const int taps = denseTaps(clamp(int(ceil(0.5 * across * grid.x)), 1, 8));
    const float down = lines * u.pixelPH / u.overscanScale;
    const int rows = denseRows(clamp(int(ceil(0.5 * down)), 1, 8));
    vec3 sum = vec3(0.0);
    for (int j = 0; j < rows; ++j) {
      const float at = line + ((float(j) + 0.5) / float(rows) - 0.5) * down;
      if (at < 0.0 || at >= lines) continue;
      sum += signalCurrent(rp.x, int(at), taps, across);
    }
    return blank * sum / float(rows);
  }

  const float reach = spotReach();
  const int nearest = int(floor(line));
  const int first = max(max(nearest - u.gatherRadius, int(ceil(line - 0.5 - reach))), 0);
  const int last = min(min(nearest + u.gatherRadius, int(floor(line - 0.5 + reach))), int(lines) - 1);
  const Along along = alongLines(rp.x);
  vec3 light = vec3(0.0);
  for (int i = 0; i < gatherCount(); ++i) {
    const int k = first + i;
    const vec3 current = lineCurrent(along, min(k, int(lines) - 1));
    const float sigma = u.spotSigma * (1.0 + u.blooming * clamp(luma(current), 0.0, 1.5));
    // The pixel's own height widens the profile it samples (line prefilter).
    const vec3 spot = current * spotProfile(line - (float(k) + 0.5), sqrt(sigma * sigma + u.linePrefilter));
    light += k <= last ? spot : vec3(0.0);
  }
  return blank * light;
}

// The three guns of a sparse raster, each landing `side` times `shift`
// away: as three calls of rasterLight, each gun working out only its own
// light.
vec3 gunsLight(vec2 rp, float line, vec2 shift, float shiftLines) {
  const vec2 grid = vec2(imageSize(signal));
  const float reach = spotReach();
  vec3 x, at, blank;
  ivec3 first, last;
  Along along[3];
  for (int gun = 0; gun < 3; ++gun) {
    const float side = float(1 - gun);
    x[gun] = rp.x + side * shift.x;
    at[gun] = line + side * shiftLines;
    blank[gun] = clamp((0.5 - abs(x[gun] - 0.5)) * grid.x + 0.5, 0.0, 1.0);
    along[gun] = alongLines(x[gun]);
    const int nearest = int(floor(at[gun]));
    first[gun] = max(max(nearest - u.gatherRadius, int(ceil(at[gun] - 0.5 - reach))), 0);
    last[gun] = min(min(nearest + u.gatherRadius, int(floor(at[gun] - 0.5 + reach))), int(grid.y) - 1);
  }
  vec3 light = vec3(0.0);
  for (int gun = 0; gun < 3; ++gun) {
    for (int i = 0; i < gatherCount(); ++i) {
      const int k = first[gun] + i;
      const vec3 current = lineCurrent(along[gun], min(k, int(grid.y) - 1));
      const float sigma = u.spotSigma * (1.0 + u.blooming * clamp(luma(current), 0.0, 1.5));
      const float spot = current[gun] * spotProfile(at[gun] - (float(k) + 0.5), sqrt(sigma * sigma + u.linePrefilter));
      light[gun] += k <= last[gun] ? spot : 0.0;
    }
  }
  return blank * light;
}

// ---- the deflection --------------------------------------------------------

// The raster statistics of the frame: the mean beam load of the frame and,
// for one line, the load the high voltage has seen when the line is drawn.
float frameLoad() { return rasterFrameLoad(lineInfo, gridLines()); }

float lineLoad(float v) {
  const int lines = gridLines();
  return rasterLineLoad(lineInfo, clamp(int(v * float(lines)), 0, lines - 1));
}

// A magnet's field falls off over magnetSize around its place.
float magnetReach(vec2 p) {
  const vec2 d = p - vec2(r.magnetX, r.magnetY);
  return exp(-dot(d, d) / sq(max(r.magnetSize, 1e-3)));
}

// Which point of the ideal raster lands at `p` (picture heights from the
// centre): the errors of the deflection, each undone in turn. `gain` takes
// the brightening of a collapsing raster and the beam current limiter.
vec2 deflect(vec2 p, inout float gain) {
  if (r.degaussAmp > 0.0) p -= vec2(r.shakeX, r.shakeY);
  if (featureOn(kTubeGeometry) && r.geometryOn != 0u) {
    p /= vec2(max(r.hSize, 0.05), max(r.vSize, 0.05));
    p = mat2(r.tiltCos, -r.tiltSin, r.tiltSin, r.tiltCos) * p;
    const float a = 0.5 * u.aspect;
    // Pincushion bows each axis by the square of the other; linearity
    // stretches one side of the scan and squeezes the other.
    p.x /= 1.0 + r.pincushion * sq(2.0 * p.y);
    p.y /= 1.0 + r.pincushion * sq(p.x / a);
    p.x += r.linearity * (sq(p.x / a) - 1.0) * a * 0.25;
  }
  if (featureOn(kTubeWobble) && r.wobbleOn != 0u) {
    // Interference on the yokes sways the lines sideways down the picture
    // and, less, the picture up and down across it.
    const float f = 2.0 * kPi * r.wobbleFrequency;
    p.x -= r.wobble * sin(f * (p.y + 0.5) + 2.0 * kPi * r.wobblePhaseX);
    p.y -= 0.5 * r.wobble * sin(f * (p.x / u.aspect + 0.5) + 2.0 * kPi * r.wobblePhaseY);
  }
  if (featureOn(kTubeMagnet) && r.magnet > 0.0) {
    // The magnet's field turns the beam around it: the picture swirls
    // towards the magnet and is drawn in.
    const vec2 m = vec2(r.magnetX, r.magnetY);
    const float reach = magnetReach(p);
    const float turn = 1.4 * r.magnet * reach;
    p = m + mat2(cos(turn), sin(turn), -sin(turn), cos(turn)) * (p - m) * (1.0 + 0.35 * r.magnet * reach);
  }
  if (kFullRaster && featureOn(kTubeRasterStats) && r.statsOn != 0u) {
    // A loaded high voltage lets the beam swing wider: bright lines (and a
    // bright frame) draw a larger raster; the limiter dims bright frames.
    const float frame = frameLoad();
    p.y /= 1.0 + r.breathing * frame;
    p.x /= 1.0 + r.breathing * lineLoad(p.y + 0.5);
    gain /= 1.0 + 1.5 * r.abl * max(frame - 0.15, 0.0);
  }
  p /= vec2(max(r.collapseH, 1e-4), max(r.collapseV, 1e-4));
  gain *= r.collapseGain;
  return p;
}

// ---- the beam ---------------------------------------------------------------

// The beam's light at raster position rp, each gun with its own landing.
vec3 beamAt(vec2 rp) {
  // The scan processor drew the drive of the beam along its traces; the
  // tube's power law turns it into light.
  if (kSplatBeam) {
    return pow(max(texture(sampler2D(beamLight, linearClamp), rp).rgb, 0.0), vec3(u.tubeGamma));
  }
  const float lines = float(gridLines());
  float line = rp.y * lines;
  if (kFullRaster && u.rollLines != 0.0) {
    // A rolling picture: the frame slides through a taller scan whose extra
    // lines are the black vertical blanking bar.
    line = mod(line - u.rollLines, max(u.totalLines, lines));
  }
  // Misconverged guns land apart: red to one side and blue to the other,
  // evenly and growing towards the rim. Converged, one landing serves all.
  const float across = u.convergenceUV / lines;
  const float radial = u.convergenceRadial / lines / (0.5 * length(vec2(u.aspect, 1.0)));
  const vec2 shift = vec2(across, 0.0) + (rp - 0.5) * radial;
  if (pathOn(kTubeConvergence, kTubeConverged, u.convergenceOn != 0u)) {
    if (!pathOn(kTubeDenseRaster, kTubeSparseRaster, u.denseRaster != 0u)) {
      return gunsLight(rp, line, shift, shift.y * lines);
    }
    return vec3(rasterLight(rp + shift, line + shift.y * lines).r, rasterLight(rp, line).g,
                rasterLight(rp - shift, line - shift.y * lines).b);
  }
  return rasterLight(rp, line);
}

// A magnetised mask lets each gun land partly on its neighbours' phosphors,
// each gun by its own amount as they come from different angles: the
// colours take a tint that turns around the colour wheel from place to
// place, even in white. Around the magnet it follows its field, around
// where a magnet was it lies in blotches, and a degauss sweeps it round in
// a decaying swirl. Only a colour tube has a mask to get wrong.
vec3 purityError(vec3 light, vec2 p) {
  if (!featureOn(kTubePurity) || r.magnetOn == 0u || u.maskType == 0u) return light;
  const vec2 d = p - vec2(r.magnetX, r.magnetY);
  const float reach = magnetReach(p);
  // The error as an amount and a direction on the colour wheel.
  vec2 error = 0.9 * r.magnet * reach * vec2(cos(atan(d.y, d.x) + 3.0 * length(d)), sin(atan(d.y, d.x) + 3.0 * length(d)));
  if (featureOn(kTubeStain) && r.stain > 0.0) {
    const float blotch = smoothNoise(p * 5.0 + 17.0, 0x5au) + 0.5 * smoothNoise(p * 11.0, 0x5bu);
    const float turn = 2.0 * kPi * (smoothNoise(p * 3.0 + 5.0, 0x5cu) + 0.3 * blotch);
    error += 1.1 * r.stain * sqrt(reach) * smoothstep(0.3, 1.2, blotch) * vec2(cos(turn), sin(turn));
  }
  if (r.degaussAmp > 0.0) {
    const float turn = r.degaussPhase + 7.0 * length(p) + 2.0 * atan(p.y, p.x);
    error += 0.8 * r.degaussAmp * vec2(cos(turn), sin(turn));
  }
  const vec3 gun = vec3(0.0, 2.0943951, 4.1887902);
  return light * max(1.0 + error.x * cos(gun) - error.y * sin(gun), 0.0);
}

// What a camera's shutter caught of row v's light, relative to a camera
// that sees the screen continuously. The beam lights the row once every
// refresh (times n + v, in refresh cycles) and the phosphor then fades with
// time constant decayCycles; the shutter is open for shutterLength cycles
// from shutterStart, later down the picture for a rolling shutter. The hits
// lie a cycle apart, so what each leaves falls by the same factor from one
// to the next: the hits before the shutter opens and the fading after it
// closes are each summed as a geometric series rather than hit by hit.
float shutterExposure(float v) {
  const float start = r.shutterStart + (r.cameraMode == 2u ? r.readoutCycles * v : 0.0);
  const float open = max(r.shutterLength, 1e-3);
  const float d = max(r.decayCycles, 1e-4);
  const float end = start + open;
  // The hits from `first` up to the shutter's end, at most 64, and how many
  // come before it opens. Sixteen decay times or more lie between the first
  // hit and the opening, so each series leaves out its far end, under e^-16
  // of its first term.
  const float first = floor(start - v - 16.0 * d) + v;
  const float hits = min(floor(end - first) + 1.0, 64.0);
  const float early = clamp(ceil(start - first), 0.0, hits);
  const float series = 1.0 / (1.0 - exp(-1.0 / d));
  // What the hits before the opening left when it opens, less what all of
  // them leave after it closes.
  const float before = exp((first + early - 1.0 - start) / d);
  const float after = exp((first + hits - 1.0 - end) / d);
  return ((before - after) * series + hits - early) / open;
}

// Linear Rec.709 light leaving the face at q.
vec3 faceLight(vec2 q) {
  vec2 p = q * u.overscanScale;
  float gain = 1.0;
  p = deflect(p, gain);
  const vec2 rp = p / vec2(u.aspect, 1.0) + 0.5;
  vec3 beam = beamAt(rp) * gain;
  beam = purityError(beam, p);
  beam *= maskFactor(q, beam) * damperShade(q) * coatingTexture(q);
  beam *= vec3(u.ageRed, u.ageGreen, u.ageBlue);
  vec3 light = mat3(vec3(u.matrix[0], u.matrix[4], u.matrix[8]),
                    vec3(u.matrix[1], u.matrix[5], u.matrix[9]),
                    vec3(u.matrix[2], u.matrix[6], u.matrix[10])) * beam;
  if (featureOn(kTubeShutter) && r.cameraMode != 0u) light *= r.cameraGain * shutterExposure(clamp(rp.y, 0.0, 1.0));

  const float rho2 = radial2(q);
  light *= 1.0 - u.vignette * rho2 * (0.55 + 0.45 * rho2);
  // Mains hum: a soft dark bar rolling slowly down the raster.
  if (featureOn(kTubeHum)) light *= 1.0 - u.hum * sq(0.5 + 0.5 * cos(2.0 * kPi * (rp.y - u.humPhase)));
  // Room light on the glass, and the glass's own sheen.
  light += u.ambient + u.screenSurface * 0.015 * (1.0 - 0.5 * rho2);
  return light;
}

vec2 mirrored(vec2 q, vec2 halfSize) {
  const vec2 m = mod(q + halfSize, 4.0 * halfSize);
  return mix(m, 4.0 * halfSize - m, step(2.0 * halfSize, m)) - halfSize;
}

// Light at output pixel centre `pixel`, with the face's cover of the pixel:
// the face where it covers the pixel, then the border where it does not.
vec3 pictureLight(vec2 pixel, out float cover) {
  const FacePoint f = facePoint(pixel);
  cover = f.cover;
  vec3 light = vec3(0.0);
  if (cover > 0.0) light += cover * faceLight(f.q);
  if (featureOn(kTubeBorder) && cover < 1.0 && u.screenBorder >= 2u) {
    // Extend stretches the face's edge outwards, Mirror reflects the picture.
    const vec2 halfSize = faceHalfSize();
    const vec2 at = u.screenBorder == 2u ? clamp(f.q, -halfSize, halfSize) : mirrored(f.q, halfSize);
    light += (1.0 - cover) * u.edgeBrightness * faceLight(at);
  }
  return light;
}

void main() {
  OV_READ_RECORD();
  r = rasterRecord;
  const uvec2 t = gl_GlobalInvocationID.xy;
  uvec2 at;     // where the result is stored
  uvec2 pixel;  // the output pixel it shows
  const bool emitOnly = pathOn(kTubeEmission, kTubePicture, u.emitOnly != 0u);
  if (emitOnly) {
    at = t + uvec2(u.emissionOffsetX, u.emissionOffsetY);
    if (any(greaterThanEqual(at, uvec2(imageSize(emission))))) return;
    pixel = uvec2(u.originX, u.originY) + at;
  } else {
    if (t.x >= u.regionWidth || t.y >= u.regionHeight) return;
    pixel = uvec2(u.originX, u.originY) + t;
    at = u.viewport != 0u ? t : pixel;
    if (any(greaterThanEqual(at, uvec2(imageSize(destination))))) return;
  }
  if (pixel.x >= u.outputWidth || pixel.y >= u.outputHeight) return;

  float cover;
  const vec3 light = pictureLight(vec2(pixel) + 0.5, cover);
  if (emitOnly) {
    imageStore(emission, ivec2(at), vec4(light, cover));
  } else {
    imageStore(destination, ivec2(at), vec4(finish(light, pixel), 1.0));
  }
}
