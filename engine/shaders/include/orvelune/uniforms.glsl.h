// Uniform records of the compute kernels, declared once for the C++ frame
// planner and the GLSL kernels. Members use natural alignment (4-byte scalars,
// 8-byte pairs, 16-byte quads), which is exactly the std430 layout, so a kernel
// reads a record from a readonly std430 buffer as the planner wrote it. Members
// the kernels treat as on/off are u32 holding 0 or 1.
//
// GLSL: enable GL_GOOGLE_include_directive and include this file; the type
// names below become the GLSL types through macros.
#ifndef ORVELUNE_UNIFORMS_GLSL_H
#define ORVELUNE_UNIFORMS_GLSL_H

#ifdef __cplusplus
#include <cstddef>
#include <cstdint>

namespace orvelune::gpu {

using u32 = std::uint32_t;
using i32 = std::int32_t;
using f32 = float;
// The explicit 8-byte alignment is needed because two C++ floats align to only 4, while std430
// starts a vec2 on a multiple of 8. Without it, a pair placed after an odd number of scalars would
// sit 4 bytes earlier in C++ than in the kernel.
struct alignas(8) f32x2 { f32 x, y; };
// It has the same 8-byte rule as f32x2, since std430 aligns a uvec2 by its two 4-byte components
// whatever their type.
struct alignas(8) u32x2 { u32 x, y; };
// 16-byte alignment matches vec4. There is no three-component type here: std430 would align it to
// 16 bytes although it holds only 12, so a plain C++ struct of three floats would not match it.
struct alignas(16) f32x4 { f32 x, y, z, w; };
#else
// These are preprocessor macros, so in a kernel they replace the short names everywhere after the
// include, not just in the records below. A kernel therefore cannot use u32 or f32x2 as names of
// its own.
#define u32 uint
#define i32 int
#define f32 float
#define f32x2 vec2
#define u32x2 uvec2
#define f32x4 vec4
#endif

// Tape, analog encode and decode; also each ring pass and tape dub.
struct AnalogUniforms {
  // The record holds scalars only, so it aligns to 4 bytes and has no padding: the member at
  // position n, counting from zero, lies at byte 4n. When a block holds one record, embed_spirv
  // compares the SPIR-V struct name with the type in the kernel's buffer line, so renaming a
  // record here also means changing those lines.
  u32 gridWidth;
  u32 lines;
  u32 mode;
  u32 pal;
  u32 ycSeparation;
  u32 combStride;
  u32 frameIndex;
  u32 tape;
  u32 chromaRadius;
  u32 tapeChromaRadius;
  // On/off members are u32 and not bool because a C++ bool usually takes one byte, while a kernel
  // reads four bytes per scalar.
  u32 enhanceOn;
  u32 echoOn;
  u32 clipMode;
  u32 chromaClip;
  u32 chromaBent;
  u32 lineMod;
  f32 cyclesPerSample;
  f32 linePhase;
  f32 framePhase;
  f32 sampleMHz;
  f32 chromaSigma;
  f32 chromaDelay;
  f32 componentSigma;
  f32 crossColor;
  f32 noise;
  f32 ghost;
  f32 ghostDelay;
  f32 drive;
  f32 enhanceGain;
  f32 ringA1;
  f32 ringA2;
  // Integer and float members can be mixed in any order because both take four bytes. The declared
  // type alone decides how the bits are read: the bits of 1.0f read as a u32 give 1065353216, so
  // changing a member's type calls for rebuilding both sides.
  u32 enhanceDir;
  f32 enhanceGainV;
  f32 ringA1V;
  f32 ringA2V;
  f32 ringLumaFM;
  f32 ringExcite;
  f32 ringInstability;
  f32 bendBoost;
  f32 echo;
  f32 echoDelay;
  f32 smear;
  f32 burstJitter;
  f32 noisePedestal;
  f32 tapeLumaSigma;
  f32 tapeSharpen;
  f32 tapeChromaSigma;
  f32 tapeChromaDelay;
  f32 tapeNoise;
  f32 tracking;
  f32 trackingPos;
  f32 dropouts;
  f32 headSwitchLines;
  f32 driveBias;
  f32 clipLow;
  f32 clipHigh;
  f32 enhanceProtect;
  f32 overload;
  f32 detunePerSample;
  f32 detunePerLine;
  f32 detuneFrame;
  f32 burstPhase;
  f32 burstLevel;
  f32 killerThreshold;
  f32 chromaDrive;
  f32 chromaTrap;
  u32 echoTaps;
  f32 tapDecay;
  f32 tapGain;
  u32 lumaPrefilter;
  f32 folds;
  f32 foldShift;
  f32 noiseStreak;
  f32 chromaSigmaQ;
  f32 ringWindow;
  f32 ringWindowLow;
  f32 ringWindowHigh;
  f32 ringWindowSoftness;
  u32 ringWindowInvert;
  u32 ringAccumulate;
  u32 tapeChromaBlend;
  f32 chromaLoss;
  f32 snow;
  f32 snowClumping;
  f32 snowScale;
  f32 noiseDetail;
  f32 encodeSigmaI;
  f32 encodeSigmaQ;
  u32 encodeRadius;
  u32 framePeriod;
  f32 ringColor;
  f32 ringHuePositiveI;
  f32 ringHuePositiveQ;
  f32 ringHueNegativeI;
  f32 ringHueNegativeQ;
  f32 ringCoupling;
  f32 burstSlip;
  f32 burstSlipRate;
  f32 burstSlipRecovery;
  f32 burstSlipAge;
  // A member added after this one moves both numbers asserted for the record: the size grows by 4,
  // and the offset check has to name the new last member.
  u32 burstSlipEpisode;
};

// Luma bend.
struct BendUniforms {
  u32 gridWidth;
  u32 lines;
  u32 mode;
  f32 amount;
};

// Bloom source threshold and the weights that combine four glow levels.
struct BloomUniforms {
  f32 threshold;
  f32 knee;
  f32 weightA;
  f32 weightB;
  f32 weightC;
  f32 weightD;
};

// Recording camera: exposure memory, column smear, lag.
struct CameraCaptureUniforms {
  u32 sourceWidth;
  u32 sourceHeight;
  u32 lowWidth;
  u32 lowHeight;
  u32 transfer;
  u32 historyCount;
  u32 frameIndex;
  u32 rowZeroIsBottom;
  f32 gain;
  f32 autoExposure;
  f32 exposureMemory;
  f32 smear;
  f32 lag;
  f32 grain;
};

// Focus-mask blur of the camera lens (built by the encoder).
struct CameraMaskBlur {
  // The four scalars ahead of rect fill exactly 16 bytes, so rect follows without a gap. A fifth
  // scalar before rect would push it to offset 32, with 12 bytes of hidden padding, and grow the
  // record from 32 to 48 bytes.
  f32 sigma;
  u32 horizontal;
  u32 alphaOnly;
  u32 flipY;
  f32x4 rect;
};

// One axis of the ring-carrier spread.
struct CarrierBlurUniforms {
  u32 gridWidth;
  u32 lines;
  u32 mode;
  u32 axis;
  f32 radius;
};

// Ring carrier.
struct CarrierUniforms {
  u32 gridWidth;
  u32 lines;
  u32 mode;
  u32 frameIndex;
  f32 cyclesPerSample;
  f32 phaseDepth;
  f32 lumaFM;
  f32 width;
  f32 gate;
  f32 boost;
  f32 wobble;
  f32 drift;
  f32 amount;
  u32 direction;
  f32 noise;
  f32 noiseTime;
  u32 spread;
  f32 grit;
  f32 level;
  f32 controlAlpha;
  f32 freqNoise;
  f32 syncLock;
  u32 redraw;
  f32 halo;
  f32 windowHigh;
  f32 windowSoftness;
  u32 windowInvert;
};

// One tap pair of the phosphor-cell glow blur.
struct CellGlowTap {
  // Two separate floats keep the tap at 4-byte alignment and 8 bytes in size, so consecutive taps
  // are 8 bytes apart with nothing between them.
  f32 offset;
  f32 weight;
};

// One axis of the phosphor-cell glow blur; always bound with all 256 taps.
struct CellGlowUniforms {
  // Four scalars form a 16-byte head in front of the tap array.
  u32 horizontal;
  u32 radius;
  u32 tapCount;
  f32 centerWeight;
  // The array has a fixed length, so the record is 2064 bytes whatever tapCount says. In the
  // SPIR-V it is therefore an ordinary array, and embed_spirv counts it in the record size instead
  // of treating it as a runtime array.
  CellGlowTap taps[256];
};

// One colour stop of a custom gradient.
struct GradientStopUniform {
  // Four floats instead of one f32x4 keep the stop's alignment at 4. This lets a gradient start at
  // any multiple of 4 inside another record.
  f32 hue;
  f32 saturation;
  f32 value;
  f32 position;
};

// A custom gradient of two to four stops, sorted by position.
struct GradientUniforms {
  // All four slots take up space even when count is 2, so count and space stay at offsets 64 and
  // 68.
  GradientStopUniform stops[4];
  u32 count;
  u32 space;
};

// Colorizer.
struct ColorizeUniforms {
  u32 mode;
  u32 invert;
  f32 bands;
  f32 softness;
  f32 hueRadians;
  f32 mix;
  f32 edge;
  f32 hue2Radians;
  f32 saturation;
  f32 value;
  f32 secondSaturation;
  f32 secondValue;
  // Twelve scalars come first, so the nested gradient starts at 48 and the record ends at 48 + 72
  // = 120. Any change to the size of GradientUniforms changes this record and SynthUniforms as
  // well.
  GradientUniforms gradient;
};

// Micro distortion.
struct DistortUniforms {
  u32 gridWidth;
  u32 lines;
  f32 aspect;
  f32 amount;
  f32 vertical;
  f32 grainScale;
  f32 patchScale;
  f32 coverage;
  f32 time;
  f32 contrast;
  u32 shape;
};

// Feedback.
struct FeedbackUniforms {
  f32 amount;
  f32 zoomInverse;
  f32 rotateCos;
  f32 rotateSin;
  f32 hueCos;
  f32 hueSin;
  f32 key;
  f32 aspect;
  f32 gain;
  f32 focus;
  f32 offsetX;
  f32 offsetY;
  u32 invert;
  u32 signalInput;
  f32 tubeGamma;
  u32 keyMode;
  u32 keyInvert;
  f32 keyLow;
  f32 keyHigh;
  f32 keySoftness;
  f32 keyHue;
  f32 keyTolerance;
  u32 style;
  f32 edge;
  f32 diffuse;
  f32 flow;
  f32 fade;
  f32 time;
  f32 step;
  f32 blend;
  f32 motion;
  u32 blendMode;
  f32 inputBlur;
  f32 driftSmooth;
  f32 driftX;
  f32 driftY;
};

// FM link.
struct FmUniforms {
  u32 gridWidth;
  u32 lines;
  u32 colorMode;
  u32 vertical;
  u32 backward;
  u32 lowpassFixed;
  f32 carrier;
  f32 deviation;
  f32 amplitude;
  f32 adjustablePole;
  f32 mix;
  f32 fixedPole;
  f32 lineAmount;
  f32 lineHalfWidth;
  f32 windowLow;
  f32 windowHigh;
  f32 windowSoftness;
  u32 windowInvert;
  f32 demodPole;
  f32 inverseDeviation;
};

// Recording camera: resolution, focus, sharpening, compression, noise.
struct FootageUniforms {
  u32 sourceWidth;
  u32 sourceHeight;
  u32 lowWidth;
  u32 lowHeight;
  u32 frameIndex;
  u32 chromaBlock;
  f32 compression;
  f32 levels;
  f32 focusPx;
  f32 sharpen;
  f32 sharpenRadius;
  f32 sharpenThreshold;
  f32 grain;
  f32 chromaNoise;
  f32 chromaNoiseCell;
  u32 chromaRows;
  u32 rowZeroIsBottom;
  u32 dvCamera;
  u32 captureEnabled;
  u32 transfer;
};

// Frame store: bit depth and bit rot.
struct FrameStoreUniforms {
  u32 gridWidth;
  u32 lines;
  u32 stuckHigh;
  u32 stuckLow;
  u32 flip;
  f32 levels;
};

// One pass of a separable glow blur.
struct GlowUniforms {
  f32 tubeGamma;
  f32 sigmaTexels;
  u32 horizontal;
  u32 radius;
};

// Loop stage.
struct LoopUniforms {
  f32 gain;
  f32 shiftSamples;
  f32 hueCos;
  f32 hueSin;
  f32 invGamma;
};

// Magnified output (built by the encoder).
struct MagnifyUniforms {
  // The pairs give the whole record 8-byte alignment, so its size is rounded up to a multiple of
  // 8. One more u32 at the end would make it 24 bytes, not 20.
  f32x2 offset;
  f32x2 scale;
};

// Phosphor persistence: four weights per frame, newest first.
struct PersistUniforms {
  // The 32 weights cover at most eight frames at four weights each, so a larger value here would
  // point past the array.
  u32 frames;
  // Plain floats are packed 4 bytes apart under std430, right after frames. Eight f32x4 would
  // instead start at offset 16 and make the record 144 bytes. A std140 block would also not match,
  // since it spaces array elements 16 bytes apart.
  f32 weights[32];
};

// Pixelate.
struct PixelateUniforms {
  u32 gridWidth;
  u32 lines;
  u32 mask;
  u32 sampling;
  f32 amount;
  f32 cellHeight;
  f32 aspect;
  f32 blockAspect;
  f32 edgeThreshold;
  f32 edgeRadius;
  f32 coverage;
  f32 softness;
  f32 noiseScale;
  f32 noiseDetail;
  f32 time;
};

// Placing a tube-shaped picture in the output (built by the encoder).
struct PlaceTubeUniforms {
  // Three pairs follow one another without padding. A single scalar put between two of them would
  // cost 8 bytes, because the next pair has to start on a multiple of 8.
  u32x2 origin;
  u32x2 tubeOrigin;
  u32x2 tubeSize;
};

// Pre-glow pyramid; weight, first and widerScale vary per pass.
struct PreGlowUniforms {
  f32 threshold;
  f32 knee;
  f32 weight;
  f32 amount;
  u32 first;
  f32 sourceGamma;
  f32 widerScale;
};

// Print stage.
struct PrintUniforms {
  u32 style;
  u32 ink;
  u32 ink2;
  u32 paper;
  u32 sourceColor;
  u32 seed;
  u32 levels;
  u32 viewport;
  u32 originX;
  u32 originY;
  u32 regionWidth;
  u32 regionHeight;
  f32 size;
  f32 angle;
  f32 contrast;
  f32 grain;
  f32 registration;
  f32 alignment;
  f32 mix;
  f32 pixelAspect;
};

// Raster geometry, magnet and degauss, power-off collapse, camera shutter.
struct RasterUniforms {
  u32 geometryOn;
  u32 wobbleOn;
  u32 magnetOn;
  u32 statsOn;
  f32 hSize;
  f32 vSize;
  f32 pincushion;
  f32 linearity;
  f32 tiltCos;
  f32 tiltSin;
  f32 breathing;
  f32 abl;
  f32 wobble;
  f32 wobbleFrequency;
  f32 wobblePhaseX;
  f32 wobblePhaseY;
  f32 magnet;
  f32 magnetX;
  f32 magnetY;
  f32 magnetSize;
  f32 stain;
  f32 degaussAmp;
  f32 degaussPhase;
  f32 shakeX;
  f32 shakeY;
  f32 collapseH;
  f32 collapseV;
  f32 collapseGain;
  u32 cameraMode;
  f32 shutterStart;
  f32 shutterLength;
  f32 readoutCycles;
  f32 decayCycles;
  f32 cameraGain;
};

// Where a blob-tracking label is drawn.
struct RegionLabel {
  // x and y are separate scalars so that the label stays 12 bytes long. An f32x2 would raise its
  // alignment to 8 and its size to 16, and every label after the first in RegionMarksResult would
  // move.
  f32 x;
  f32 y;
  u32 visible;
};

// One tracked blob.
struct RegionMark {
  // Eight u32 values make a mark 32 bytes, which is also the distance between neighbouring marks
  // in the result.
  u32 area;
  u32 firstPixel;
  u32 left;
  u32 top;
  u32 right;
  u32 bottom;
  u32 sumX;
  u32 sumY;
};

// What the blob-tracking kernels write back.
struct RegionMarksResult {
  // Kernels write this record, so its block cannot be readonly and the kernel's buffer line has to
  // say readwrite. embed_spirv stops the build when the declared access and the block disagree.
  u32 count;
  // Both arrays have sixteen entries, and labels starts where regions ends. Changing the length of
  // regions therefore moves labels too.
  RegionMark regions[16];
  RegionLabel labels[16];
};

// Blob-tracking marks.
struct RegionMarksUniforms {
  f32 threshold;
  f32 minimumArea;
  f32 mix;
  f32 lineWidth;
  f32 red;
  f32 green;
  f32 blue;
  f32 pixelAspect;
  u32 dark;
  u32 limit;
  u32 style;
  u32 links;
  u32 rowZeroIsBottom;
  f32 labelSize;
  f32 pictureAspect;
  u32 labels;
  u32 centers;
};

// Camera sensor mosaic, demosaic and develop.
struct SensorUniforms {
  u32 originX;
  u32 originY;
  u32 regionWidth;
  u32 regionHeight;
  // The site origin is signed and can go below zero, unlike the unsigned members around it. Adding
  // it to a u32 converts it to unsigned in both languages, so -1 becomes 4294967295; convert the
  // unsigned side first where a negative result matters.
  i32 siteX0;
  i32 siteY0;
  u32 sitesW;
  u32 sitesH;
  f32 cell;
  f32 mosaic;
  f32 sharpen;
  f32 intensity;
  u32 viewport;
  u32 outputWidth;
  u32 outputHeight;
  u32 rowZeroIsBottom;
};

// Source resample and signal filter.
struct SignalUniforms {
  u32 sourceWidth;
  u32 sourceHeight;
  u32 gridWidth;
  u32 gridHeight;
  u32 rowZeroIsBottom;
  u32 transfer;
  u32 lineMod;
  u32 frameIndex;
  f32 contrast;
  f32 brightness;
  f32 saturation;
  f32 hueCos;
  f32 hueSin;
  f32 filterSigma;
  f32 sharpness;
  f32 tubeGamma;
  u32 syncOn;
  u32 source;
  u32 preOn;
  f32 preSaturation;
  f32 preGainR;
  f32 preGainG;
  f32 preGainB;
  f32 preContrast;
  f32 preGammaInv;
  f32 preLift;
  f32 slice;
  f32 sliceLevel;
  f32 clarity;
  f32 clarityLine;
  f32 claritySoft;
  f32 chromaNoise;
  u32 rasterSampling;
  f32 sourceRowOrigin;
  f32 sourceRowPitch;
};

// Pixel-sort resize (built by the encoder).
struct SortResizeUniforms {
  u32 width;
  u32 height;
  u32 nearest;
};

// Pixel sort.
struct SortUniforms {
  u32 gridWidth;
  u32 lines;
  u32 direction;
  u32 seed;
  f32 lo;
  f32 hi;
  f32 maxSpan;
  u32 sortBy;
  u32 testRadius;
  u32 smoothRadius;
  u32 threadgroupWidth;
};

// Scan-processor splat pipeline.
struct SplatUniforms {
  u32 gridWidth;
  u32 lines;
  u32 outputWidth;
  u32 outputHeight;
  f32 lumaDeflect;
  f32 spotSigma;
  f32 blooming;
  f32 linePitch;
  f32 wobble;
  f32 wobbleFrequency;
  f32 wobblePhaseX;
  f32 wobblePhaseY;
  f32 aspect;
  f32 pixelPH;
  f32 lumaDeflectX;
  f32 zThreshold;
  f32 rotateCos;
  f32 rotateSin;
  u32 lineSkip;
  u32 scanDirection;
  u32 frameIndex;
  f32 zNoise;
};

// Sync and timebase.
struct SyncUniforms {
  u32 lines;
  u32 frameIndex;
  u32 tapeOn;
  u32 signalShift;
  f32 jitter;
  f32 tear;
  f32 pllTime;
  f32 timebase;
  f32 headSwitchLines;
  f32 headSwitch;
  f32 tracking;
  f32 trackingPos;
  f32 falseSyncGain;
  f32 hHold;
  f32 syncMiss;
  f32 hPhaseStart;
  f32 waveSpeed;
  f32 waveDetail;
};

// Synthesiser and keyer.
struct SynthUniforms {
  u32 gridWidth;
  u32 gridHeight;
  u32 shape;
  u32 wave;
  u32 blend;
  u32 keyMode;
  u32 keyFill;
  u32 keyInvert;
  f32 aspect;
  f32 freq;
  f32 phase;
  f32 rotCos;
  f32 rotSin;
  f32 fold;
  f32 color;
  f32 hue;
  f32 lumaFM;
  f32 mix;
  f32 keyLevel;
  f32 keySoft;
  f32 keyBorder;
  f32 keyBorderHue;
  f32 keyMatteHue;
  f32 keyChromaHue;
  u32 hasFill;
  f32 saturation;
  f32 value;
  f32 keyMatteSaturation;
  f32 keyMatteValue;
  f32 keyBorderSaturation;
  f32 keyBorderValue;
  f32 keyChromaSaturation;
  f32 keyChromaValue;
  u32 palette;
  u32 keyChromaMatch;
  // The gradient starts at offset 140, which is not a multiple of 8 or 16. That works only because
  // GradientUniforms aligns to 4; a pair or quad inside it would add padding here.
  GradientUniforms gradient;
};

// CRT tube, glass, camera lens and output grade.
struct TubeUniforms {
  u32 originX;
  u32 originY;
  u32 regionWidth;
  u32 regionHeight;
  u32 outputWidth;
  u32 outputHeight;
  u32 rowZeroIsBottom;
  u32 transfer;
  u32 maskType;
  u32 damperWires;
  u32 convergenceOn;
  u32 glowOn;
  u32 mixSource;
  u32 lines;
  // Signed, so that negating it gives a usable lower bound. Negating a u32 of 3 would give
  // 4294967293.
  i32 gatherRadius;
  u32 gaussianSpot;
  f32 aspect;
  f32 spotSigma;
  f32 blooming;
  f32 spotShape;
  f32 spotNormBase;
  f32 linePrefilter;
  f32 tubeGamma;
  f32 convergenceUV;
  f32 convergenceRadial;
  f32 triadsPerPH;
  f32 maskFootprint;
  f32 maskStrength;
  f32 damperWidthPH;
  f32 pixelPH;
  f32 bloom;
  f32 blackLevel;
  f32 diffusion;
  f32 halation;
  f32 curvature;
  f32 screenZoom;
  u32 screenBorder;
  f32 edgeBrightness;
  f32 cornerRadius;
  f32 overscanScale;
  f32 vignette;
  f32 ambient;
  f32 edgeGlow;
  f32 exposureGain;
  f32 intensity;
  f32 rollLines;
  f32 totalLines;
  f32 hum;
  f32 humPhase;
  u32 syncOn;
  u32 interlaceMode;
  u32 fieldParity;
  u32 rasterSimple;
  u32 denseRaster;
  f32 rolloff;
  u32 bloomOn;
  // Twelve plain floats, not a GLSL matrix: layoutOf in embed_spirv has no case for matrix types
  // and fails the build on one. The array takes 48 bytes at a 4-byte spacing.
  f32 matrix[12];
  u32 emitOnly;
  f32 bloomHeat;
  f32 dither;
  u32 ditherSeed;
  f32 maskLens;
  u32 viewport;
  f32 maskGrain;
  f32 phosphorEdge;
  f32 phosphorTexture;
  f32 maskFill;
  f32 ageRed;
  f32 ageGreen;
  f32 ageBlue;
  f32 glowMask;
  f32 lensSoftPx;
  f32 lensFringe;
  f32 sensorNoise;
  f32 sensorCell;
  u32 opticsOn;
  f32 grainColor;
  f32 cellBloom;
  u32 grainType;
  u32 gradeOn;
  f32 outLift;
  f32 outGammaInv;
  f32 outGain;
  f32 outContrast;
  f32 outSaturation;
  f32 outTemperature;
  f32 outTint;
  f32 outSoftClipHigh;
  f32 outSoftClipLow;
  f32 grainShadows;
  f32 grainMidtones;
  f32 grainHighlights;
  u32 cameraPostOn;
  f32 cameraZoom;
  f32 cameraAimX;
  f32 cameraAimY;
  f32 cameraAngleX;
  f32 cameraAngleY;
  f32 lensBulge;
  f32 lensBulgeX;
  f32 lensBulgeY;
  f32 lensBulgeRadius;
  f32 lensBlur;
  f32 lensFocusX;
  f32 lensFocusY;
  f32 lensFocusWidth;
  f32 lensFocusFalloff;
  u32 focusMaskOn;
  u32 focusMaskAlphaOnly;
  u32 focusMaskFlipY;
  u32 focusMaskInvert;
  f32 focusMaskX;
  f32 focusMaskY;
  f32 focusMaskWidth;
  f32 focusMaskHeight;
  f32 lensFieldCurve;
  f32 previousFieldGain;
  f32 edgeBlur;
  f32 edgeBlurRamp;
  u32 edgeBlurLevels;
  f32 cellGlow;
  f32 screenSurface;
  u32 emissionOffsetX;
  u32 emissionOffsetY;
  f32 glassDust;
  f32 glassDustRadiusPH;
  f32 glassDustGridPH;
  f32 cellIrregularity;
  f32 diffusionCoreWeight;
  f32 bloomCoreWeight;
  f32 lensLevel;
  f32 lensHighlights;
  f32 lensAspect;
  u32 lensPass;
};

#ifdef __cplusplus
// The GPU reads these records byte for byte; a size or offset that moves here
// breaks every kernel that reads the record.
static_assert(sizeof(AnalogUniforms) == 404);
// The size and the last offset together catch an added or removed member, but not two members of
// equal size that changed places. After such a swap both checks still pass, and a kernel built
// from the earlier order would read the wrong values.
static_assert(offsetof(AnalogUniforms, burstSlipEpisode) == 400);
static_assert(sizeof(BendUniforms) == 16);
static_assert(offsetof(BendUniforms, amount) == 12);
static_assert(sizeof(BloomUniforms) == 24);
static_assert(offsetof(BloomUniforms, weightD) == 20);
static_assert(sizeof(CameraCaptureUniforms) == 56);
static_assert(offsetof(CameraCaptureUniforms, grain) == 52);
static_assert(sizeof(CameraMaskBlur) == 32);
// This confirms that the 16-byte alignment adds no gap between flipY at 12 and rect at 16.
static_assert(offsetof(CameraMaskBlur, rect) == 16);
static_assert(sizeof(CarrierBlurUniforms) == 20);
static_assert(offsetof(CarrierBlurUniforms, radius) == 16);
static_assert(sizeof(CarrierUniforms) == 108);
static_assert(offsetof(CarrierUniforms, windowInvert) == 104);
static_assert(sizeof(CellGlowTap) == 8);
static_assert(offsetof(CellGlowTap, weight) == 4);
static_assert(sizeof(CellGlowUniforms) == 2064);
// 16 bytes of head plus 256 taps of 8 bytes give the 2064 checked above.
static_assert(offsetof(CellGlowUniforms, taps) == 16);
static_assert(sizeof(GradientStopUniform) == 16);
static_assert(offsetof(GradientStopUniform, position) == 12);
static_assert(sizeof(GradientUniforms) == 72);
static_assert(offsetof(GradientUniforms, stops) == 0);
// Four stops of 16 bytes end at 64. The 72-byte total also shows that the record is not rounded up
// to a multiple of 16, as std140 would do with a nested struct.
static_assert(offsetof(GradientUniforms, count) == 64);
static_assert(offsetof(GradientUniforms, space) == 68);
static_assert(sizeof(ColorizeUniforms) == 120);
static_assert(offsetof(ColorizeUniforms, gradient) == 48);
static_assert(sizeof(DistortUniforms) == 44);
static_assert(offsetof(DistortUniforms, shape) == 40);
static_assert(sizeof(FeedbackUniforms) == 144);
static_assert(offsetof(FeedbackUniforms, driftY) == 140);
static_assert(sizeof(FmUniforms) == 80);
static_assert(offsetof(FmUniforms, inverseDeviation) == 76);
static_assert(sizeof(FootageUniforms) == 80);
static_assert(offsetof(FootageUniforms, transfer) == 76);
static_assert(sizeof(FrameStoreUniforms) == 24);
static_assert(offsetof(FrameStoreUniforms, levels) == 20);
static_assert(sizeof(GlowUniforms) == 16);
static_assert(offsetof(GlowUniforms, radius) == 12);
static_assert(sizeof(LoopUniforms) == 20);
static_assert(offsetof(LoopUniforms, invGamma) == 16);
static_assert(sizeof(MagnifyUniforms) == 16);
static_assert(offsetof(MagnifyUniforms, offset) == 0);
static_assert(offsetof(MagnifyUniforms, scale) == 8);
static_assert(sizeof(PersistUniforms) == 132);
// 4 + 32 * 4 gives the size of 132, so the weights have no padding before or between them.
static_assert(offsetof(PersistUniforms, weights) == 4);
static_assert(sizeof(PixelateUniforms) == 60);
static_assert(offsetof(PixelateUniforms, time) == 56);
static_assert(sizeof(PlaceTubeUniforms) == 24);
static_assert(offsetof(PlaceTubeUniforms, origin) == 0);
static_assert(offsetof(PlaceTubeUniforms, tubeOrigin) == 8);
static_assert(offsetof(PlaceTubeUniforms, tubeSize) == 16);
static_assert(sizeof(PreGlowUniforms) == 28);
static_assert(offsetof(PreGlowUniforms, widerScale) == 24);
static_assert(sizeof(PrintUniforms) == 80);
static_assert(offsetof(PrintUniforms, pixelAspect) == 76);
static_assert(sizeof(RasterUniforms) == 136);
static_assert(offsetof(RasterUniforms, cameraGain) == 132);
static_assert(sizeof(RegionLabel) == 12);
static_assert(offsetof(RegionLabel, visible) == 8);
static_assert(sizeof(RegionMark) == 32);
static_assert(offsetof(RegionMark, sumY) == 28);
static_assert(sizeof(RegionMarksResult) == 708);
static_assert(offsetof(RegionMarksResult, regions) == 4);
// The count takes 4 bytes and the regions 16 * 32 = 512, which puts labels at 516. Adding 16 * 12
// = 192 for the labels gives the total of 708.
static_assert(offsetof(RegionMarksResult, labels) == 516);
static_assert(sizeof(RegionMarksUniforms) == 68);
static_assert(offsetof(RegionMarksUniforms, centers) == 64);
static_assert(sizeof(SensorUniforms) == 64);
static_assert(offsetof(SensorUniforms, rowZeroIsBottom) == 60);
static_assert(sizeof(SignalUniforms) == 140);
static_assert(offsetof(SignalUniforms, sourceRowPitch) == 136);
static_assert(sizeof(SortResizeUniforms) == 12);
static_assert(offsetof(SortResizeUniforms, nearest) == 8);
static_assert(sizeof(SortUniforms) == 44);
static_assert(offsetof(SortUniforms, threadgroupWidth) == 40);
static_assert(sizeof(SplatUniforms) == 88);
static_assert(offsetof(SplatUniforms, zNoise) == 84);
static_assert(sizeof(SyncUniforms) == 72);
static_assert(offsetof(SyncUniforms, waveDetail) == 68);
static_assert(sizeof(SynthUniforms) == 212);
// 35 scalars precede the gradient, and 35 * 4 = 140. A scalar added before it moves this offset
// and the record size by 4 each.
static_assert(offsetof(SynthUniforms, gradient) == 140);
static_assert(sizeof(TubeUniforms) == 580);
static_assert(offsetof(TubeUniforms, matrix) == 224);
// 224 + 12 * 4 = 272 proves that the matrix floats are tightly packed. With the 16-byte element
// spacing of std140, the next member would start at 416.
static_assert(offsetof(TubeUniforms, emitOnly) == 272);
// 56 scalars, the 12 matrix floats and 76 more scalars come before this member: 144 * 4 = 576. A
// member inserted before matrix moves all three offsets checked here, while one inserted after
// emitOnly moves only this one; the size changes in both cases.
static_assert(offsetof(TubeUniforms, lensPass) == 576);

}  // namespace orvelune::gpu
#endif

#endif  // ORVELUNE_UNIFORMS_GLSL_H
