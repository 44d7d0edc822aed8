// Frames drawn through pipelines specialised for their records against the
// same frames through each kernel's own pipeline, which decides every path
// from the record: a feature bit cleared while its path is in use (or a
// kernel's test and the encoder's disagreeing) shows as a difference.
// Together the cases switch on every path that a look can switch off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "orvelune/engine/pass_log.h"
#include "orvelune/gpu/feedback_state.h"
#include "orvelune/modulation.h"
#include "orvelune/parameters.h"
#include "orvelune/presets.h"
#include "orvelune_shaders/engineShaderLibrary.h"
#include "kernel_harness.h"
#include "pipeline_features.h"
#include "shared_engine.h"
#include "test_pictures.h"

namespace orvelune::gpu {
namespace {

constexpr std::uint32_t kWidth = 160, kHeight = 120;

// The largest difference between two pictures' samples.
double worstDifference(const std::vector<float>& a, const std::vector<float>& b) {
  double worst = 0.0;
  // Goes by the length of `a`, so both pictures must have the same size. Callers read them from
  // the same texture or from two of equal size. Two empty pictures give 0.
  for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, static_cast<double>(std::abs(a[i] - b[i])));
  return worst;
}

// A modulator's number for a destination.
double destination(ParamId p) {
  // The answer is the place in the engine's own list, so the cases below stay right if that list
  // is reordered. The search starts at 1, which leaves 0 to mean that the parameter is not in the
  // list.
  const auto list = modulationDestinations();
  for (std::size_t i = 1; i < list.size(); ++i) {
    if (list[i] == p) return static_cast<double>(i);
  }
  return 0.0;
}

// One preset with changes laid over it, drawn both ways by the first test below. `settings` holds
// parameter keys and values, applied in order after the preset is loaded; `paths` only labels a
// failure.
struct Case {
  const char* look;
  const char* paths;
  std::vector<std::pair<const char*, double>> settings;
  // A tile of a 1440 × 1080 output, where lines are sparser than pixels.
  bool tile = false;
  // A second frame, so that a loop meets a picture of its own.
  int frames = 1;
  // The source picture doubles as the lens's focus mask.
  bool focusMask = false;
};

// The trailing values fill the defaulted members in order: `true` alone asks for the tile, `false,
// 2` for two frames without it, and `false, 1, true` for one frame with the focus mask. A key that
// findParam does not know ends the whole test at that row, so the rows after it are not drawn. A
// new path in a kernel that a look can switch needs a row that switches it on here, or a wrongly
// cleared bit goes unseen.
const Case kCases[] = {
    {"Clean Slate", "dense raster, converged guns", {}},
    {"Living Room TV", "the separating decoder's groups narrowed to share a long line", {{"resolution", 900}}},
    {"Living Room TV", "the picture mirrored past the glass's corners", {{"screenBorder", 3}}},
    {"Living Room TV", "sparse raster, slot mask, coating, glass glow", {}, true},
    {"Living Room TV",
     "shaped spot, shadow mask, uneven cells, coating grains a pixel shows, the mask in the glow, dust",
     {{"spotShape", 3.0}, {"maskType", 3}, {"cellIrregularity", 0.6}, {"maskGrain", 0.5},
      {"screenSize", 9}, {"glowMask", 0.7}, {"glassDust", 0.8}},
     true},
    {"Aperture-Grille TV", "aperture grille, damper wires", {{"damperWires", 1}}, true},
    {"Living Room TV", "the widest blooming spot, gathering eleven lines", {{"spotSize", 0.7}, {"blooming", 1.0}},
     true},
    {"Living Room TV",
     "geometry, wobble, magnet, stain, breathing, interlace, hum",
     {{"pincushion", 0.1}, {"tilt", 2.0}, {"wobble", 0.3}, {"magnet", 0.6}, {"magnetization", 0.7},
      {"breathing", 0.4}, {"abl", 0.3}, {"scanMode", 1}, {"hum", 0.3}},
     true},
    {"Living Room TV",
     "filming camera, soft lens, fringes, grain, rolloff, grade and its knees, source mix",
     {{"camera", 1}, {"lensSoftness", 0.5}, {"lensFringe", 0.6}, {"sensorNoise", 0.4}, {"rolloff", 0.5},
      {"outGain", 1.2}, {"outSoftClipHigh", 0.5}, {"outSoftClipLow", 0.5}, {"intensity", 0.7}, {"bloom", 0.5}},
     true},
    {"Living Room TV", "filming camera, film's grain", {{"camera", 1}, {"sensorNoise", 0.4}, {"grainType", 1}}},
    {"Living Room TV",
     "crisp sampling, input grade, slicer, tint, peaking, clarity, colour noise, hold, line modulation",
     {{"rasterSampling", 1}, {"preExposure", 0.5}, {"slice", 0.3}, {"hue", 10}, {"sharpness", 0.6},
      {"clarity", 0.5}, {"noise", 0.3}, {"noiseColor", 0.8}, {"hHold", 0.2},
      {"mod1Target", destination(ParamId::hue)}, {"mod1Depth", 0.5}, {"mod1Line", 1}}},
    {"TV on Camera (Phone)", "filming lens turned and zoomed, in focus everywhere, source mix",
     {{"intensity", 0.7}}},
    {"Clean Slate", "filming camera's sensor without its detail circuit", {{"camera", 1}, {"sensorMosaic", 0.5}}},
    {"Filmed CRT (Close-Up)", "filming lens out of focus by its zone, a curved field and a turned screen, highlights",
     {{"lensBlur", 30}, {"lensFieldCurve", 0.5}, {"cameraAngleX", 10}, {"bokehHighlights", 0.5}, {"lensBulge", 0.4}}},
    {"Filmed CRT (Close-Up)", "filming lens out of focus where a mask says", {{"lensBlur", 30}}, false, 1, true},
    {"Filmed CRT (Close-Up)", "filming lens out of focus by its zone, straight on, weighing nothing", {}},
    {"Filmed CRT (Close-Up)", "filming lens's exact discs from the row sums, highlights",
     {{"lensBlur", 30}, {"lensBlurAccurate", 1}, {"bokehHighlights", 0.5}}},
    {"Clean Slate", "the grade's knees in the picture the tube finishes",
     {{"outGain", 1.2}, {"outSoftClipHigh", 0.5}, {"outSoftClipLow", 0.5}}},
    {"Clean Slate", "a test signal", {{"signalSource", 2}}},
    {"Clean Slate", "print: halftone in the picture's colours", {{"printStyle", 1}, {"printSourceColor", 1}}},
    {"Clean Slate", "print: stipple", {{"printStyle", 2}, {"printGrain", 0.5}}},
    {"Clean Slate", "print: stipple in the picture's colours", {{"printStyle", 2}, {"printSourceColor", 1}}},
    {"Clean Slate", "print: risograph", {{"printStyle", 3}, {"printGrain", 0.5}}},
    {"Clean Slate", "print: dither", {{"printStyle", 4}}},
    {"Clean Slate", "print: dashes", {{"printStyle", 5}}},
    {"Clean Slate", "print: dashes in the picture's colours", {{"printStyle", 5}, {"printSourceColor", 1}}},
    {"Clean Slate", "feedback: Edge Flow's own mix, diffusing",
     {{"feedback", 0.8}, {"feedbackMode", 1}, {"feedbackStyle", 1}, {"feedbackDiffuse", 3}, {"feedbackEdge", 0.5}},
     false, 2},
    {"Clean Slate", "feedback: Edge Flow drifting in gusts, without turbulence",
     {{"feedback", 0.8}, {"feedbackMode", 1}, {"feedbackStyle", 1}, {"feedbackFlow", 0},
      {"feedbackDriftSpeed", 200}, {"feedbackDriftSmooth", 0.2}},
     false, 2},
    {"Clean Slate", "feedback: Edge Flow drifting smoothly, turbulent, over some of the frame before",
     {{"feedback", 0.8}, {"feedbackMode", 1}, {"feedbackStyle", 1}, {"feedbackFlow", 1.5},
      {"feedbackDriftSpeed", 200}, {"feedbackBlend", 0.4}},
     false, 2},
    {"Clean Slate", "feedback: Edge Flow through the mixer",
     {{"feedback", 0.8}, {"feedbackMode", 1}, {"feedbackStyle", 1}, {"feedbackBlendMode", 2}},
     false, 2},
    {"Clean Slate", "feedback: the camera's loop out of focus, keyed",
     {{"feedback", 0.8}, {"feedbackMode", 1}, {"feedbackFocus", 0.02}, {"feedbackKey", 0.5}},
     false, 2},
    {"Clean Slate", "synthesiser: bars, sine, luma key, gradient",
     {{"synthMix", 0.5}, {"synthShape", 0}, {"synthWave", 0}, {"keyMode", 1}, {"synthPalette", 1}}},
    {"Clean Slate", "synthesiser: grid, triangle, colour key",
     {{"synthMix", 0.5}, {"synthShape", 1}, {"synthWave", 1}, {"keyMode", 2}}},
    {"Clean Slate", "synthesiser: rings, saw, a wipe", {{"synthMix", 0.5}, {"synthShape", 2}, {"synthWave", 2}, {"keyMode", 3}}},
    {"Clean Slate", "synthesiser: diamonds, square, the pattern's key",
     {{"synthMix", 0.5}, {"synthShape", 3}, {"synthWave", 3}, {"keyMode", 7}}},
    {"Clean Slate", "synthesiser: plasma", {{"synthMix", 0.5}, {"synthShape", 4}}},
    {"Clean Slate", "synthesiser: checker, keyed by Source B", {{"synthMix", 0.5}, {"synthShape", 5}, {"keyMode", 8}}},
    {"FM Signal", "FM link: red, green and blue through one fixed pole", {}},
    {"FM Signal", "FM link: three inks through two fixed poles, sent backward",
     {{"fmColorMode", 2}, {"fmLowpass2", 1}, {"fmDirection", 1}}},
    {"FM Signal", "FM link: four inks through three fixed poles, down the columns",
     {{"fmColorMode", 3}, {"fmLowpass2", 1}, {"fmLowpass3", 1}, {"fmOrientation", 1}}},
    {"FM Signal", "FM link: luma with no fixed pole", {{"fmColorMode", 0}, {"fmLowpass1", 0}}},
    {"FM Portrait", "FM link: value, hue and saturation kept", {}},
    {"Clean Slate", "colouriser: bands over the outlines of a negative", {{"colorizer", 1}, {"edge", 0.5}, {"invert", 1}}},
    {"Clean Slate", "colouriser: solarize", {{"colorizer", 2}}},
    {"Clean Slate", "colouriser: spectrum", {{"colorizer", 3}}},
    {"Clean Slate", "colouriser: duotone", {{"colorizer", 4}}},
    {"Clean Slate", "colouriser: a custom gradient", {{"colorizer", 5}, {"colorizerGradientCount", 3}}},
    {"Clean Slate", "pixelate: centres, edges", {{"pixelate", 0.8}, {"pixelateSampling", 1}, {"pixelateMask", 1}}},
    {"Clean Slate", "pixelate: means, edges and noise", {{"pixelate", 0.8}, {"pixelateMask", 3}}},
    {"Clean Slate", "marks: boxes, links, coordinates",
     {{"regionStyle", 1}, {"regionLinks", 1}, {"regionLabels", 2}, {"regionCenters", 0}, {"regionLabelSize", 48}}},
    {"Clean Slate", "marks: corners with centres, numbers", {{"regionStyle", 2}, {"regionLabels", 1}, {"regionLabelSize", 48}}},
    {"Clean Slate", "marks: crosshairs, areas", {{"regionStyle", 3}, {"regionLabels", 3}, {"regionLabelSize", 48}}},
};

// For tests that switch the shared engine between its two kinds of pipeline or replay its passes
// with pipelines of their own.
class SpecialisedPipelines : public testing::EngineTest {
 protected:
  // The engine outlives the test, and a failed ASSERT can leave the loop while specialising is
  // off. Switching it on again here keeps that from reaching the next test in the process. The
  // engine is null when SetUp failed.
  void TearDown() override {
    if (engine) engine->specialisePipelines(true);
    EngineTest::TearDown();
  }
};

// Each case is drawn twice from the same look, source and destination, and only the engine's
// choice of pipeline changes between the two. The destination is read back before the second
// drawing replaces the first.
TEST_F(SpecialisedPipelines, DrawWhatTheKernelsOwnPipelinesDraw) {
  const TextureHandle source = texture(kWidth, kHeight, testing::rampsAndBox(kWidth, kHeight));
  const TextureHandle destination = texture(kWidth, kHeight);
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.look) + ": " + c.paths);
    CRTParameters look = parametersFor(c.look);
    for (const auto& [key, value] : c.settings) {
      const auto id = findParam(key);
      // The ASSERT comes before the dereference, since `id` is empty for an unknown key.
      ASSERT_TRUE(id) << key;
      setValue(look, *id, value);
    }
    std::vector<float> pictures[2];
    // The flag doubles as the index into `pictures`: false fills slot 0 with the kernels' own
    // pipelines, true fills slot 1 with the specialised ones.
    for (const bool specialise : {false, true}) {
      engine->specialisePipelines(specialise);
      RenderRequest request = testing::stillRequest(source, destination, look);
      // Each of the two drawings starts with a new feedback state, so the second does not begin
      // from the picture the first left behind. The request is made outside the frame loop, so the
      // frames of one drawing do share the state, which the two-frame feedback cases depend on.
      request.feedbackState = std::make_shared<FeedbackState>();
      request.hasViewport = c.tile;
      if (c.tile) request.viewport = {1440, 1080, 620, 300};
      if (c.focusMask) request.focusMask.handle = source;
      // With two frames the indices are 0 and 1. Both go to the same destination and only the last
      // is read and compared, so a difference in the first shows only if it lasts into the second.
      for (std::int64_t frame = 0; frame < c.frames; ++frame) {
        request.frameIndex = frame;
        const Status status = render(request);
        ASSERT_FALSE(status.failed) << status.message;
      }
      pictures[specialise] = read(destination);
    }
    // Half an 8-bit step is 0.5 / 255, about 0.00196, which is where the limit of 2e-3 comes from.
    const double worst = worstDifference(pictures[0], pictures[1]);
    // The two compile the same sums in slightly different orders; a path
    // left out changes a picture by far more than half an 8-bit step.
    EXPECT_LT(worst, 2e-3);
  }
}

// A soft lens whose disc stays within a texel, or a texel and a half,
// weighs the texels its taps share and loads each once: it must draw what
// its thirteen bilinear taps draw, at the emission's own places and at the
// colour fringes' shifted ones. The frame's composite is drawn again
// through the pipeline of each path.
TEST_F(SpecialisedPipelines, ASoftLensOfShortReachDrawsWhatItsTapsDraw) {
  const TextureHandle source = texture(kWidth, kHeight, testing::rampsAndBox(kWidth, kHeight));
  const TextureHandle destination = texture(kWidth, kHeight);
  // A look's lens settings and the feature bit that its record must then select. The two numbers
  // go into the look; `path` is what the test checks and later swaps out.
  struct Lens {
    float softness, fringe;
    std::uint32_t path;
  };
  // Discs of 0.4, 0.8, one, 1.2 and 1.48 texels at a tile of a 1080-line
  // output.
  constexpr std::uint32_t kWithin = kCompositeLensSoftWithinATexel, kNear = kCompositeLensSoftNear;
  // The disc sizes listed above are four times the softness: 0.1 gives 0.4 texels and 0.37 gives
  // 1.48. A softness of 0.25 gives exactly one texel and still belongs to kWithin, so that case
  // holds the boundary between the two paths. Each path is tried with and without fringes.
  for (const Lens lens : {Lens{0.1f, 0.0f, kWithin}, Lens{0.2f, 0.6f, kWithin}, Lens{0.25f, 1.0f, kWithin},
                          Lens{0.3f, 0.0f, kNear}, Lens{0.37f, 0.8f, kNear}}) {
    SCOPED_TRACE("softness " + std::to_string(lens.softness) + ", fringe " + std::to_string(lens.fringe));
    CRTParameters look = parametersFor("Living Room TV");
    look.lensSoftness = lens.softness;
    look.lensFringe = lens.fringe;
    RenderRequest request = testing::stillRequest(source, destination, look);
    request.feedbackState = std::make_shared<FeedbackState>();
    request.hasViewport = true;
    // The softness values above are chosen for an output of 1080 lines. With another height here,
    // a case could land on the other path and stop at the feature check below.
    request.viewport = {1440, 1080, 620, 300};
    // The log keeps each pass with its bound textures and the bytes of its records, which is what
    // lets the composite be drawn again later without the rest of the frame.
    PassLog log;
    ASSERT_FALSE(render(request, &log).failed);
    auto composite = std::find_if(log.passes.begin(), log.passes.end(),
                                  [](const EncodedPass& p) { return p.name == "tubeComposite"; });
    ASSERT_NE(composite, log.passes.end());
    // A copy, because its pipeline is replaced for each drawing while its textures and records
    // must stay those of the frame.
    EncodedPass pass = *composite;
    // Binding 0 of the bytes holds the TubeUniforms record, and binding 1 of the textures is the
    // picture the pass writes.
    const auto record = std::find_if(pass.bytes.begin(), pass.bytes.end(), [](const auto& b) { return b.first == 0; });
    const auto output = std::find_if(pass.textures.begin(), pass.textures.end(), [](const auto& t) { return t.first == 1; });
    ASSERT_NE(record, pass.bytes.end());
    ASSERT_NE(output, pass.textures.end());
    // read() takes four floats a pixel and 16 bytes a pixel for its rows, so it can only read this
    // picture back if the composite was drawn into a 32-bit float texture.
    ASSERT_EQ(device->textureInfo(output->second)->format, PixelFormat::RGBA32Float);
    TubeUniforms tube{};
    // The log holds plain bytes, so the size is checked first and the record is then copied into a
    // real TubeUniforms, not read through a cast pointer that might be misaligned.
    ASSERT_GE(record->second.size(), sizeof tube);
    std::memcpy(&tube, record->second.data(), sizeof tube);
    const Specialisation within = *specialisationFor(Kernel::tubeComposite, tube);
    // The record must select the path this case is meant for. Otherwise `within` and `taps` could
    // both use the thirteen taps and agree without the short path having been drawn.
    ASSERT_NE(within.features & lens.path, 0u);
    Specialisation taps = within;
    // Only the lens bits change: the short path's bit goes out and the general soft lens comes in.
    // The other features stay as the frame had them, so a difference in the pictures comes from
    // the way the lens is summed. Clearing the bit without setting the other would leave no soft
    // lens to compare with.
    taps.features = (taps.features & ~lens.path) | kCompositeLensSoft;

    std::vector<float> pictures[2];
    // The cast gives both entries of the list the same pointer type; `within` is const and `taps`
    // is not, and the loop could not deduce one type from the two.
    for (const Specialisation* s : {&within, static_cast<const Specialisation*>(&taps)}) {
      Status status;
      pass.pipeline = device->newComputePipeline({&engineShaderLibrary(), "tubeComposite", functionConstants(*s)}, status);
      ASSERT_TRUE(pass.pipeline) << status.message;
      pass.drawnWith = {};
      CommandBuffer cb = queue->commandBuffer();
      // The replay writes to the frame's own output texture both times, so each result is waited
      // for and read before the next drawing covers it.
      replayPass(pass, cb);
      cb.commit();
      cb.waitUntilCompleted();
      ASSERT_EQ(cb.status(), CommandBufferStatus::Completed) << cb.error();
      // The comparison gives the index: 0 for the short path, 1 for the taps.
      pictures[s == &taps] = read(output->second);
      // The test made this pipeline itself and releases it in each turn of the loop, after the
      // wait, when the device no longer uses it. A failed ASSERT above returns before this line.
      device->release(pass.pipeline);
    }
    const double worst = worstDifference(pictures[0], pictures[1]);
    // The same sums in another order.
    EXPECT_LT(worst, 1e-4);
  }
}

// The analog path's kernels on a few lines of noise, for records that
// together switch on each of their paths, through their own pipelines and
// through those specialised for the records.
class SpecialisedKernels : public testing::KernelTest {
 protected:
  // Runs one kernel over `input` and returns what it wrote. With `specialise` false the constants
  // stay empty, which runs the kernel's own pipeline. The output has the size of the input, and
  // the dispatch covers that same size.
  testing::Picture apply(Kernel kernel, const testing::Picture& input, const AnalogUniforms& u,
                         BufferHandle lineRecords, bool specialise) {
    std::vector<FunctionConstant> constants;
    if (specialise) {
      const std::optional<Specialisation> s = specialisationFor(kernel, u);
      // A kernel without a specialisation is reported as a failure, but the run goes on with no
      // constants instead of reading an empty optional.
      EXPECT_TRUE(s);
      if (s) constants = functionConstants(*s);
    }
    const TextureHandle out = blank(input.width, input.height);
    testing::Bindings b;
    b.texture(0, upload(input)).texture(1, out).record(0, u).buffer(2, lineRecords);
    EXPECT_TRUE(run(kernelName(kernel), b, input.width, input.height, constants));
    return download(out);
  }

  // The degrade pass's chroma blocks from `low`, as the engine works them
  // out for a specialised degrade; one texel, which the degrade's own
  // pipeline takes for none, otherwise.
  TextureHandle chromaBlocks(const FootageUniforms& u, TextureHandle low, bool specialise) {
    const auto size = footageChromaBlocks(u);
    // The degrade's texture 4 is bound in either case. It is a single texel for the kernel's own
    // pipeline, and also when the record yields no size for the blocks.
    if (!specialise || !size) return blank(1, 1);
    // The texture and the dispatch both take the size that footageChromaBlocks gives, one texel
    // for each block. The kernel that fills it is itself run specialised for the same record.
    const TextureHandle blocks = blank((*size)[0], (*size)[1]);
    testing::Bindings b;
    b.texture(0, low).texture(1, blocks).record(0, u);
    EXPECT_TRUE(run("footageChromaBlocks", b, (*size)[0], (*size)[1],
                    functionConstants(*specialisationFor(Kernel::footageChromaBlocks, u))));
    return blocks;
  }
};

// Each case goes through five kernels, each run twice on the same noise. The kernels are run on
// their own, so a difference points to one kernel and not to a chain of passes.
TEST_F(SpecialisedKernels, AnalogKernelsDrawWhatTheirOwnPipelinesDraw) {
  constexpr std::uint32_t kLines = 6;
  // A preset with changes, as in Case, but planned into an AnalogUniforms record and never
  // rendered as a frame.
  struct AnalogCase {
    const char* look;
    const char* paths;
    std::vector<std::pair<const char*, double>> settings;
    // Every line modulated, cross colour by its line modulator alone.
    bool lineModulated = false;
  };
  const AnalogCase cases[] = {
      {"Living Room TV", "RGB", {{"videoInput", 0}}},
      {"Living Room TV", "component", {{"videoInput", 1}}},
      {"Living Room TV", "S-Video", {{"videoInput", 2}}},
      {"Living Room TV", "composite, notch, colour killer", {}},
      {"Living Room TV", "comb, cross colour from the lines", {{"ycSeparation", 1}}, true},
      {"Living Room TV", "sharp notch", {{"ycSeparation", 2}}},
      {"Living Room TV", "three-line comb", {{"ycSeparation", 3}}},
      {"Living Room TV", "2D comb", {{"ycSeparation", 4}}},
      {"Living Room TV", "PAL, adaptive comb, cross colour, bent burst, jitter, slips, ghost, sparkles, fine noise",
       {{"colorStandard", 1}, {"ycSeparation", 5}, {"crossColor", 0.5}, {"burstPhase", 20},
        {"burstJitter", 0.3}, {"burstSlip", 0.5}, {"ghost", 0.3}, {"snow", 0.6}, {"noiseDetail", 2.5}}},
      {"VHS Tape", "tape: colour blend and loss, noise, tracking, head switch, dropouts",
       {{"tapeChromaBlend", 1}, {"chromaLoss", 0.5}, {"tapeWear", 0.5}, {"tracking", 1}, {"headSwitch", 1},
        {"dropouts", 1}}},
  };
  // Nine values for each of the six lines, 54 in all, going through 0, 0.05 and so on up to 0.30
  // and round again. Seven does not divide nine, so each group of nine starts at another step:
  // index 0 holds 0 and index 9 holds 0.10. Lines with equal values would hide a kernel that reads
  // the wrong line's record.
  std::vector<float> offsets(9 * kLines);
  for (std::size_t i = 0; i < offsets.size(); ++i) offsets[i] = 0.05f * static_cast<float>(i % 7);
  const BufferHandle lineRecords = buffer(offsets);
  for (const AnalogCase& c : cases) {
    SCOPED_TRACE(c.paths);
    CRTParameters look = parametersFor(c.look);
    // Set before the case's own settings, so that a case can still choose another amount.
    look.noise = 0.3f;
    for (const auto& [key, value] : c.settings) {
      const auto id = findParam(key);
      ASSERT_TRUE(id) << key;
      setValue(look, *id, value);
    }
    // The plan supplies the record that the look gives, including its grid width. Only the number
    // of lines is then cut to the few that the noise picture has; the two must match.
    AnalogUniforms u = testing::smallPlan(look).analog;
    u.lines = kLines;
    if (c.lineModulated) {
      // The low nine bits are set, as many as there are values for each line in `offsets`.
      u.lineMod = 0x1ffu;
      // With the look's own cross colour at zero, only the line records can bring it in. A
      // specialisation that judged by this field alone would drop a path that is still in use, and
      // this case would show it.
      u.crossColor = 0.0f;
    }
    const testing::Picture input = testing::noisePicture(u.gridWidth, kLines, 7);
    // A record with a frame period goes to the counted encoder, one without to the plain encoder.
    // The other four kernels run for every case, even where the signal chain leaves them out, as
    // it does ycSeparate for S-Video.
    for (const Kernel kernel : {u.framePeriod != 0 ? Kernel::analogEncodeCounted : Kernel::analogEncode,
                                Kernel::ycSeparate, Kernel::chromaDecode, Kernel::chromaDecodeCountedSplitQ,
                                Kernel::tapeDeck}) {
      SCOPED_TRACE(kernelName(kernel));
      const testing::Picture own = apply(kernel, input, u, lineRecords, false);
      const testing::Picture specialised = apply(kernel, input, u, lineRecords, true);
      const double worst = worstDifference(own.pixels, specialised.pixels);
      EXPECT_LT(worst, 1e-4);
    }
  }
}

// The bent box's line circuits, one thread walking each line, with each
// circuit switched on by some case and off by another.
TEST_F(SpecialisedKernels, TheLineCircuitsDrawWhatTheirOwnPipelineDraws) {
  constexpr std::uint32_t kLines = 6;
  struct CircuitCase {
    const char* paths;
    std::vector<std::pair<const char*, double>> settings;
  };
  // The first case changes nothing, so its echo loop and smear come from the preset itself. The
  // second turns that loop off and uses echo taps in its place.
  const CircuitCase cases[] = {
      {"composite, the echo loop and the smear", {}},
      {"RGB, the enhancer along the line in colour, echo taps",
       {{"videoInput", 0}, {"enhance", 1}, {"ringColor", 0.5}, {"echo", 0}, {"echoTaps", 3}}},
      {"S-Video, a boost into the rails and a sagging supply",
       {{"videoInput", 2}, {"bendBoost", 6}, {"drive", 1.5}, {"overload", 0.6}}},
      {"component, every circuit",
       {{"videoInput", 1}, {"enhance", 1}, {"echoTaps", 2}, {"bendBoost", 6}, {"drive", 1.5}, {"overload", 0.6}}},
  };
  // The same stepped line values as in the test of the analog kernels, so the lines differ from
  // each other here too.
  std::vector<float> offsets(9 * kLines);
  for (std::size_t i = 0; i < offsets.size(); ++i) offsets[i] = 0.05f * static_cast<float>(i % 7);
  const BufferHandle lineRecords = buffer(offsets);
  for (const CircuitCase& c : cases) {
    SCOPED_TRACE(c.paths);
    CRTParameters look = parametersFor("Dreamweapon-style");
    for (const auto& [key, value] : c.settings) {
      const auto id = findParam(key);
      ASSERT_TRUE(id) << key;
      setValue(look, *id, value);
    }
    AnalogUniforms u = testing::smallPlan(look).analog;
    u.lines = kLines;
    const testing::Picture input = testing::noisePicture(u.gridWidth, kLines, 7);
    std::vector<float> pictures[2];
    for (const bool specialise : {false, true}) {
      std::vector<FunctionConstant> constants;
      // Dereferenced without a check: lineProcess must have a specialisation for each of these
      // records.
      if (specialise) constants = functionConstants(*specialisationFor(Kernel::lineProcess, u));
      const TextureHandle out = blank(input.width, input.height);
      testing::Bindings b;
      b.texture(0, upload(input)).texture(1, out).texture(6, blank(kLines, 1)).record(0, u).buffer(2, lineRecords);
      // The dispatch is six threads by one although the output is a full picture, because each
      // thread walks a whole line and writes it. Texture 6 has one texel for each line to match.
      ASSERT_TRUE(run("lineProcess", b, kLines, 1, constants));
      pictures[specialise] = download(out).pixels;
    }
    const double worst = worstDifference(pictures[0], pictures[1]);
    EXPECT_LT(worst, 1e-4);
  }
}

// The resonator walked by the line circuits' enhancer and by a band of its
// own both ways along the lines, with each of its paths switched on by some
// case and off by another.
TEST_F(SpecialisedKernels, TheResonatorsDrawWhatTheirOwnPipelinesDraw) {
  constexpr std::uint32_t kLines = 6;
  struct RingCase {
    const char* paths;
    std::vector<std::pair<const char*, double>> settings;
  };
  const RingCase cases[] = {
      {"a plain ring", {}},
      {"bent by luma, inside a window of levels", {{"ringLumaFM", 1.2}, {"ringWindow", 0.6}}},
      {"wandering, singing, in two hues", {{"ringInstability", 0.5}, {"ringExcite", 0.5}, {"ringColor", 0.6}}},
  };
  // All zeros, so the lines are not modulated and the resonator's own settings are what tells the
  // cases apart. Only lineProcess binds this buffer.
  const BufferHandle lineRecords = buffer(std::vector<float>(9 * kLines, 0.0f));
  for (const RingCase& c : cases) {
    SCOPED_TRACE(c.paths);
    for (const Kernel kernel : {Kernel::lineProcess, Kernel::enhanceAxis}) {
      SCOPED_TRACE(kernelName(kernel));
      CRTParameters look = parametersFor("Dreamweapon-style");
      // A copy, because the two settings added below depend on the kernel. They come last and so
      // win over the preset and the case.
      std::vector<std::pair<const char*, double>> settings = c.settings;
      settings.push_back({"enhance", 1});
      // Direction 2 rings both ways along the lines, which takes an enhanceAxis pass of its own,
      // as the bent box in the signal chain test does. With 0 the enhancer stays inside
      // lineProcess.
      settings.push_back({"enhanceDirection", kernel == Kernel::enhanceAxis ? 2 : 0});
      for (const auto& [key, value] : settings) {
        const auto id = findParam(key);
        ASSERT_TRUE(id) << key;
        setValue(look, *id, value);
      }
      AnalogUniforms u = testing::smallPlan(look).analog;
      u.lines = kLines;
      const testing::Picture input = testing::noisePicture(u.gridWidth, kLines, 11);
      std::vector<float> pictures[2];
      for (const bool specialise : {false, true}) {
        std::vector<FunctionConstant> constants;
        if (specialise) constants = functionConstants(*specialisationFor(kernel, u));
        const TextureHandle out = blank(input.width, input.height);
        testing::Bindings b;
        b.texture(0, upload(input)).texture(1, out).record(0, u);
        // lineProcess also needs the line-info texture and the line records; enhanceAxis runs with
        // the input, the output and the record alone.
        if (kernel == Kernel::lineProcess) b.texture(6, blank(kLines, 1)).buffer(2, lineRecords);
        // Both kernels walk along the lines here, so one thread for each line fills the picture in
        // either case.
        ASSERT_TRUE(run(kernelName(kernel), b, kLines, 1, constants));
        pictures[specialise] = download(out).pixels;
      }
      const double worst = worstDifference(pictures[0], pictures[1]);
      EXPECT_LT(worst, 1e-4);
    }
  }
}

// Compares the degrade with its paths switched on and again with them switched off, for three
// transfers. The second half matters as much as the first: there the specialised pipeline has the
// most left out.
TEST_F(SpecialisedKernels, TheFootageDegradeDrawsWhatItsOwnPipelineDraws) {
  FootageUniforms on = testing::smallPlan(parametersFor("VHS Tape")).footage;
  on.lowWidth = 40;
  on.lowHeight = 24;
  on.focusPx = 1.5f;
  on.sharpen = 0.5f;
  on.sharpenThreshold = 0.01f;
  // Blocks of three do not divide the width of 40: 13 blocks fill 39 texels and the last block has
  // one texel only, so the cut block at the edge is compared too.
  on.chromaBlock = 3;
  on.chromaRows = 2;
  on.captureEnabled = 1;
  on.grain = 0.5f;
  on.chromaNoise = 0.5f;
  on.chromaNoiseCell = 2.0f;
  on.levels = 32.0f;
  FootageUniforms off = on;
  // Zero switches these paths off, while a chroma block is off at one texel across, which is why
  // it is set apart below.
  off.focusPx = off.sharpen = off.grain = off.chromaNoise = off.levels = 0.0f;
  off.chromaBlock = 1;
  off.captureEnabled = 0;
  testing::Picture meter(1, 1, 1.5f);
  const TextureHandle low = upload(testing::noisePicture(on.lowWidth, on.lowHeight, 3));
  const TextureHandle blurred = upload(testing::noisePicture(on.lowWidth, on.lowHeight, 4));
  const TextureHandle meterTexture = upload(meter);
  // `u` is a copy, so setting its transfer leaves `on` and `off` as they were.
  for (FootageUniforms u : {on, off}) {
    for (const std::uint32_t transfer : {0u, 2u, 3u}) {
      // The grain is above zero only in `on`, so it tells the two records apart for the label.
      SCOPED_TRACE(std::string(u.grain > 0.0f ? "every path" : "no path") + ", transfer " +
                   std::to_string(transfer));
      u.transfer = transfer;
      testing::Picture pictures[2];
      for (const bool specialise : {false, true}) {
        std::vector<FunctionConstant> constants;
        if (specialise) {
          const Specialisation sp = *specialisationFor(Kernel::footageDegrade, u);
          constants = functionConstants(sp);
        }
        const TextureHandle out = blank(u.lowWidth, u.lowHeight);
        testing::Bindings b;
        b.texture(0, low).texture(1, out).texture(2, blurred).texture(3, meterTexture).record(0, u);
        // The two pipelines get different textures here on purpose: the specialised one reads
        // chroma blocks worked out beforehand, the kernel's own works without them. The pictures
        // must still agree.
        b.texture(4, chromaBlocks(u, low, specialise));
        ASSERT_TRUE(run("footageDegrade", b, u.lowWidth, u.lowHeight, constants));
        pictures[specialise] = download(out);
      }
      const double worst = worstDifference(pictures[0].pixels, pictures[1].pixels);
      EXPECT_LT(worst, 1e-4);
    }
  }
}

// The recording camera's kernels through their own pipelines and through
// those specialised for records that switch on each of their paths: the
// sample grids of the reduction, the reach of the defocus (its runs ending
// inside the picture, its reads clamped at the edges), the sharpening blur's
// radius, the degrade's chroma blocks, the capture's reduction of its
// source, lag, smear and grain and the smear's columns in every transfer.
TEST_F(SpecialisedKernels, TheRecordingCamerasKernelsDrawWhatTheirOwnPipelinesDraw) {
  // `in` for both pipelines, with the textures of `own` for the kernel's own
  // and those of `specialised` for the specialised one.
  const auto compare = [&](const char* kernel, const Specialisation& sp, const testing::Bindings& in,
                           std::uint32_t width, std::uint32_t height, std::uint32_t threadsX,
                           const testing::Bindings& own = {}, const testing::Bindings& specialised = {}) {
    testing::Picture pictures[2];
    for (const bool specialise : {false, true}) {
      std::vector<FunctionConstant> constants;
      if (specialise) constants = functionConstants(sp);
      const TextureHandle out = blank(width, height);
      // A fresh copy in each turn, so the extra textures and the output of the first run are not
      // still bound in the second.
      testing::Bindings b = in;
      const testing::Bindings& extra = specialise ? specialised : own;
      b.textures.insert(b.textures.end(), extra.textures.begin(), extra.textures.end());
      b.texture(1, out);
      // threadsX is passed apart from the width because a kernel may write several texels for each
      // thread, as footageFocus does.
      EXPECT_TRUE(run(kernel, b, threadsX, height, constants));
      pictures[specialise] = download(out);
    }
    const double worst = worstDifference(pictures[0].pixels, pictures[1].pixels);
    EXPECT_LT(worst, 1e-4);
  };

  const TextureHandle source = upload(testing::noisePicture(160, 120, 5));
  // Reductions of a 160 x 120 source: 64 x 48 is exactly 2.5 to 1, 53 x 40 is 3 to 1 down but
  // slightly more across, 160 x 120 is no reduction, and 9 x 7 is more than 17 to 1 both ways.
  const struct {
    std::uint32_t width, height;
  } grids[] = {{64, 48}, {53, 40}, {160, 120}, {9, 7}};
  for (const auto& g : grids) {
    SCOPED_TRACE("footageDown to " + std::to_string(g.width) + " x " + std::to_string(g.height));
    // The braces set every other field to zero, so the record asks for nothing beyond the sizes
    // given here.
    FootageUniforms u{};
    u.sourceWidth = 160;
    u.sourceHeight = 120;
    u.lowWidth = g.width;
    u.lowHeight = g.height;
    const std::optional<Specialisation> sp = specialisationFor(Kernel::footageDown, u);
    ASSERT_TRUE(sp);
    compare("footageDown", *sp, testing::Bindings{}.texture(0, source).record(0, u), g.width, g.height,
            g.width);
  }

  // Both sides are odd and prime, so no run or block of more than one texel and less than the full
  // side fits evenly, and the cut ones at the edges are drawn as well.
  const TextureHandle low = upload(testing::noisePicture(37, 23, 6));
  for (const float radius : {0.46f, 1.3f, 2.0f, 3.9f}) {
    SCOPED_TRACE("footageFocus over " + std::to_string(radius));
    FootageUniforms u{};
    u.lowWidth = 37;
    u.lowHeight = 23;
    u.focusPx = radius;
    const std::optional<Specialisation> sp = specialisationFor(Kernel::footageFocus, u);
    ASSERT_TRUE(sp);
    // The thread count is the width divided by the run, rounded up, so the texels of the last,
    // partly filled run are written. With a run of 8, for example, (37 + 7) / 8 gives 5 threads,
    // where plain division would give 4 and leave five columns undrawn.
    compare("footageFocus", *sp, testing::Bindings{}.texture(0, low).texture(2, low).record(0, u), 37, 23,
            (37 + kFocusRun - 1) / kFocusRun);
  }

  for (const std::uint32_t radius : {1u, 3u, 12u}) {
    for (const std::uint32_t horizontal : {0u, 1u}) {
      SCOPED_TRACE("footageSharpenBlur over " + std::to_string(radius) + (horizontal ? " across" : " down"));
      // The second value follows the radius at a third of it: a radius of 12 gives 4, a radius of
      // 3 gives 1.
      const GlowUniforms u{0.0f, static_cast<float>(radius) / 3.0f, horizontal, radius};
      const std::optional<Specialisation> sp = specialisationFor(Kernel::footageSharpenBlur, u);
      ASSERT_TRUE(sp);
      compare("footageSharpenBlur", *sp, testing::Bindings{}.texture(0, low).record(0, u), 37, 23, 37);
    }
  }

  // Chroma blocks that do and do not line up with the groups, both ways up.
  const struct {
    // None of the sizes across divides 37: blocks of 8 leave 5 texels over, 7 leave 2, and 3 and 2
    // leave 1. Pairs of rows leave one of the 23 over, so pairs counted from the bottom do not
    // fall on the same rows as pairs counted from the top.
    std::uint32_t across, rows, rowZeroIsBottom;
  } blocks[] = {{8, 2, 0}, {3, 2, 1}, {7, 1, 0}, {2, 2, 1}};
  const TextureHandle meter = upload(testing::Picture(1, 1, 1.5f));
  for (const auto& b : blocks) {
    SCOPED_TRACE("footageDegrade, chroma blocks of " + std::to_string(b.across) + " x " + std::to_string(b.rows) +
                 (b.rowZeroIsBottom ? ", rows from the bottom" : ""));
    FootageUniforms u{};
    u.lowWidth = 37;
    u.lowHeight = 23;
    u.chromaBlock = b.across;
    u.chromaRows = b.rows;
    u.rowZeroIsBottom = b.rowZeroIsBottom;
    const std::optional<Specialisation> sp = specialisationFor(Kernel::footageDegrade, u);
    ASSERT_TRUE(sp);
    // Texture 4 is the one input that differs between the two runs, so it goes in through the
    // separate bindings and not through the shared ones.
    compare("footageDegrade", *sp,
            testing::Bindings{}.texture(0, low).texture(2, low).texture(3, meter).record(0, u), 37, 23, 37,
            testing::Bindings{}.texture(4, chromaBlocks(u, low, false)),
            testing::Bindings{}.texture(4, chromaBlocks(u, low, true)));
  }

  // The textures that all the capture cases share. The record is left out, since each case adds
  // its own to a copy.
  testing::Bindings capture;
  capture.texture(0, source).texture(3, meter)
      .texture(4, upload(testing::noisePicture(37, 1, 7)));
  // Bindings 8 to 14 hold seven past pictures, made with different numbers from 8 to 14. All seven
  // stay bound whatever history count a case sets, so the count in the record decides how many are
  // used.
  for (std::uint32_t k = 0; k < 7; ++k) capture.texture(8 + k, upload(testing::noisePicture(80, 60, 8 + k)));
  const struct {
    // The first case has past pictures but no lag, and the last has lag but no past pictures; in
    // neither should the past show. A count of 9 is more than the seven bound pictures, and those
    // cases expect a lag over seven.
    const char* paths;
    float lag, smear, grain;
    std::uint32_t past, transfer;
  } captures[] = {
      {"none", 0.0f, 0.0f, 0.0f, 7, 0},
      {"lag over three past pictures", 0.5f, 0.0f, 0.0f, 3, 1},
      {"lag over seven, smear, grain", 0.8f, 0.2f, 0.5f, 9, 0},
      {"lag over seven, smear, grain", 0.8f, 0.2f, 0.5f, 9, 2},
      {"lag without past pictures", 0.5f, 0.0f, 0.0f, 0, 3},
  };
  for (const auto& c : captures) {
    SCOPED_TRACE(std::string("cameraCapture, ") + c.paths + ", transfer " + std::to_string(c.transfer));
    CameraCaptureUniforms u{};
    u.sourceWidth = 160;
    u.sourceHeight = 120;
    u.lowWidth = 37;
    u.lowHeight = 23;
    u.transfer = c.transfer;
    u.historyCount = c.past;
    u.frameIndex = 4;
    u.lag = c.lag;
    u.smear = c.smear;
    u.grain = c.grain;
    const std::optional<Specialisation> sp = specialisationFor(Kernel::cameraCapture, u);
    ASSERT_TRUE(sp);
    // Copied so that the records of earlier cases do not gather in `capture`.
    testing::Bindings b = capture;
    b.record(0, u);
    compare("cameraCapture", *sp, b, 37, 23, 37);
  }

  // Unlike the capture cases above, which pair a transfer with other settings, this loop changes
  // the transfer alone.
  for (const std::uint32_t transfer : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE("cameraColumnSmear, transfer " + std::to_string(transfer));
    CameraCaptureUniforms u{};
    u.sourceWidth = 160;
    u.sourceHeight = 120;
    u.lowWidth = 37;
    u.lowHeight = 23;
    u.transfer = transfer;
    u.smear = 0.3f;
    const std::optional<Specialisation> sp = specialisationFor(Kernel::cameraColumnSmear, u);
    ASSERT_TRUE(sp);
    // The smear is a single row, one texel for each of the 37 columns of the reduced picture. That
    // is the size of the texture bound at 4 for the capture cases.
    compare("cameraColumnSmear", *sp, testing::Bindings{}.texture(0, source).texture(3, meter).record(0, u), 37, 1,
            37);
  }
}

}  // namespace
}  // namespace orvelune::gpu
