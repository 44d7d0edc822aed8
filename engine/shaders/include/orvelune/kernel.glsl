// Shared by every kernel: the layer's fixed samplers and the work-group size,
// which the layer sets per pipeline through specialisation constants.

// Loops of a count that a look fixes (kCount) unroll in the kernels built
// with OV_UNROLLED, which the engine takes for such pipelines: a software
// device's compiler would otherwise unroll them up to their bound in every
// pipeline, fixed or not.
#extension GL_EXT_control_flow_attributes : require
#ifdef OV_UNROLLED
#define OV_UNROLL [[unroll]]
#else
#define OV_UNROLL
#endif
// Loops over the samples of a thread's run always unroll, so that the arrays
// they walk are indexed by constants: a software device keeps an array
// indexed by a counter in scratch memory, which for long runs it did not
// give every thread of a dispatch.
#define OV_EACH_OF_RUN [[unroll]]
#ifdef OV_FRAGMENT
#extension GL_EXT_scalar_block_layout : require
#endif
layout(set = 0, binding = 60) uniform sampler linearClamp;
layout(set = 0, binding = 61) uniform sampler nearestClamp;

// Kernels that gather many texels of the engine's own working pictures
// (RGBA32F) declare them `rgba32f readonly image2D` and use imageLoad: a
// software device loads from an image about three times as cheaply as it
// fetches a texel through a sampler.

// A kernel that writes one picture, one pixel per thread, can also be built
// as a fragment shader (OV_FRAGMENT): a software device writes a render
// target's pixels about three times as cheaply as a storage image's. Such a
// kernel takes its pixel from OV_INVOCATION, writes its picture through
// OV_STORE and leaves a pixel as it was through OV_SKIP.
#ifdef OV_FRAGMENT
#define OV_THREADGROUP(x, y, z)
layout(location = 0) out vec4 ovPicture;
#define OV_INVOCATION uvec3(uvec2(gl_FragCoord.xy), 0u)
#define OV_STORE(image, p, value) ovPicture = (value)
#define OV_SKIP discard
#else
#define OV_THREADGROUP(x, y, z)                                              \
  layout(local_size_x = x, local_size_y = y, local_size_z = z,               \
         local_size_x_id = 100, local_size_y_id = 101, local_size_z_id = 102) in;
#define OV_INVOCATION gl_GlobalInvocationID
#define OV_STORE(image, p, value) imageStore(image, p, value)
#define OV_SKIP return
#endif

// Kernels whose threads each work alone, sharing nothing with the rest of
// their group, take groups of two rows of 128: on a software device such
// groups cost a tenth to a third less than 8 × 8 squares doing the same
// work.
#define OV_PIXEL_THREADGROUP OV_THREADGROUP(128, 2, 1)

// Kernels whose threads each take a run of eight samples along a line take
// groups of four rows of 64: a software device runs a group's threads past
// the line's end as dearly as the rest, and a 1508-sample signal line (189
// runs) filled two groups of 128 threads a quarter idle, but three of 64
// all but whole.
#define OV_RUN_THREADGROUP OV_THREADGROUP(64, 4, 1)

// The chroma decoders' threads each take a run of 32 samples (kDecodeRun):
// a 1508-sample line is 48 runs, three groups of 16 across.
#define OV_DECODE_THREADGROUP OV_THREADGROUP(16, 8, 1)

// Kernels where one thread walks a whole line or column take groups of
// eight: a software device hands each of its threads one equal run of
// groups, and in groups of 64 the 240 lines of a field kept only four of
// eight threads busy.
#define OV_WALKER_THREADGROUP OV_THREADGROUP(8, 1, 1)

// A kernel's record of settings. OV_RECORD(Type) declares it as `u`, a copy
// that main fills first with OV_READ_RECORD(): a software device reads a
// buffer once for all lanes only outside branches and loops, and lane by
// lane inside them, where most kernels read their settings.
#define OV_RECORD(Type)                                                       \
  OV_RECORD_BUFFER(32, Uniforms) { Type record; };                           \
  Type u

// A block of settings at a buffer binding, read alike by every thread. A
// fragment shader reads a storage buffer lane by lane wherever it reads it,
// so twins read a uniform buffer of the same layout, once for all lanes.
#ifdef OV_FRAGMENT
#define OV_RECORD_BUFFER(index, Block) layout(std430, set = 0, binding = index) uniform Block
#else
#define OV_RECORD_BUFFER(index, Block) layout(std430, set = 0, binding = index) readonly buffer Block
#endif
#define OV_READ_RECORD() u = record
