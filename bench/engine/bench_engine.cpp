// The engine's cost for one frame: a 1920 × 1080 still through each look
// named (the looks of the signal path's acceptance unless named), as the
// GPU's own time for the whole frame and for each of its passes, medians
// over several frames. The frame is one command buffer timed only at its two
// ends, as a real frame runs. Each pass is timed by encoding it again on its
// own, with the bindings the frame gave it, less what an empty command buffer
// costs (timed just before it): a frame pays that once, not once a pass. A
// draw (the scan processor's beam) is timed the same way, against a copy of
// the picture it draws into.
// Frames follow one another as in a playback, so that feedback loops build
// up; --set changes a number of every look (a pixel sort, say), --macro
// turns one of the character knobs over it as the window does. --all-looks
// gives one row for each built-in look instead, and the spread of their costs.
// A still has no past pictures; --playback hands the still over as each of
// the past frames a playing movie would give (the most a request takes), so
// that the frame pays what a look costs in a playback or an export: the
// past frames it runs through the signal chain again (phosphor persistence,
// an interlaced tube's previous field, history feedback).
//
// Beside each GPU time stands the processor time the whole program spent
// on it (a software device's render threads do the GPU's work): on a machine
// that others load, a thread that waits for its core adds to the GPU time
// but not to the processor time, so "cpu x copy" tells a change to a kernel
// more steadily.
//
// What a dispatch costs however small (a 1 x 1 copy among others in one
// command buffer) is shown too: the part of every pass that no shader
// change can remove.
//
// A plain copy kernel over the same number of pixels is timed in the same
// run beside every pass, so that a pass's cost reads as a multiple of what
// merely reading and writing its pixels costs on this device, whatever else
// the machine is doing. Each pass shows its share of the frame; passes over
// four copies are marked, with the reason where their work is inherently
// wide, and summed by name below the table. A pass that does the work of
// several in one is allowed four copies for each. Passes that a software
// device draws through their kernel's fragment twin are marked "drawn".
//
//   bench-engine [--preset NAME]... [--all-looks] [--set key=value]... [--macro key=amount]...
//                [--frames N] [--size WxH] [--playback]
//   bench-engine --all-looks --frames 3
//   bench-engine --preset "Feedback Tunnel" --frames 60
//   bench-engine --preset "Clean Slate" --set pixelSort=0.7
//   bench-engine --preset "Living Room TV" --macro halo=0.5 --size 660x399
#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orvelune/engine/engine.h"
#include "orvelune/engine/pass_log.h"
#include "orvelune/gpu/feedback_state.h"
#include "orvelune/macros.h"
#include "orvelune/parameters.h"
#include "orvelune/presets.h"
#include "orvelune_shaders/engineShaderLibrary.h"

namespace {

using namespace orvelune;
using namespace orvelune::gpu;

double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

double processorMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return 1000.0 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

// The processor time of the last command buffer gpuMilliseconds ran.
double lastProcessorMilliseconds = 0.0;

// Milliseconds the GPU spent on a committed and completed command buffer.
double gpuMilliseconds(CommandBuffer& cb) {
  const double start = processorMilliseconds();
  cb.commit();
  cb.waitUntilCompleted();
  lastProcessorMilliseconds = processorMilliseconds() - start;
  if (cb.status() != CommandBufferStatus::Completed) {
    std::fprintf(stderr, "bench-engine: the GPU failed: %s\n", cb.error().c_str());
    std::exit(1);
  }
  return (cb.gpuEndTime() - cb.gpuStartTime()) * 1000.0;
}

// A picture with detail everywhere: colour ramps, fine stripes and a sine.
std::vector<float> picture(std::uint32_t width, std::uint32_t height) {
  std::vector<float> pixels(std::size_t{width} * height * 4, 1.0f);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      float* p = &pixels[(std::size_t{y} * width + x) * 4];
      p[0] = static_cast<float>(x) / width;
      p[1] = static_cast<float>(y) / height;
      p[2] = 0.5f + 0.5f * std::sin(0.05f * static_cast<float>(x * x) / width + 0.01f * y);
    }
  }
  return pixels;
}

bool parseNumber(std::string_view text, std::uint32_t& value) {
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc{} && r.ptr == text.data() + text.size() && value > 0;
}

// The looks a default run reports: the signal path's, the creative stages'
// and the display passes' showpieces (glass and bloom, phosphor-cell glow, a
// camera's lens and sensor, the scan processor).
constexpr const char* kDefaultPresets[] = {
    "Living Room TV", "VHS Tape",    "Broken Set",           "Synth Plasma",
    "FM Signal",      "Newsprint TV", "Dreamy Glow",         "Velvet CRT",
    "Filmed CRT (Close-Up)", "TV on Camera (Phone)", "Scan Processor"};

struct Setting {
  ParamId id;
  double value;
};

// key=number, for a parameter that exists.
bool parseSetting(std::string_view text, std::vector<Setting>& settings) {
  const auto equals = text.find('=');
  if (equals == std::string_view::npos) return false;
  const auto id = findParam(text.substr(0, equals));
  const std::string_view number = text.substr(equals + 1);
  double value = 0.0;
  const auto r = std::from_chars(number.data(), number.data() + number.size(), value);
  if (!id || r.ec != std::errc{} || r.ptr != number.data() + number.size()) return false;
  settings.push_back({*id, value});
  return true;
}

// key=amount, for a macro that exists; the amount in -1 ... +1.
bool parseMacro(std::string_view text, MacroAmounts& amounts) {
  const auto equals = text.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string_view key = text.substr(0, equals), number = text.substr(equals + 1);
  const auto macros = macroDescriptors();
  const auto m = std::find_if(macros.begin(), macros.end(), [&](const MacroDescriptor& d) { return d.key == key; });
  float amount = 0.0f;
  const auto r = std::from_chars(number.data(), number.data() + number.size(), amount);
  if (m == macros.end() || r.ec != std::errc{} || r.ptr != number.data() + number.size() ||
      std::fabs(amount) > 1.0f) {
    return false;
  }
  amounts[static_cast<std::size_t>(m->index)] = amount;
  return true;
}

// Passes whose every pixel gathers from a wide neighbourhood, and so may
// cost more than four copies of their size.
struct WidePass {
  const char* name;
  const char* why;
  // Wide only in looks that ask for this of it (always when null).
  bool (*in)(const CRTParameters&) = nullptr;
};

// Edge Flow (style 1) diffuses its flow, the camera's loop is out of focus:
// either way every pixel gathers a disc of the loop's picture.
bool loopDefocused(const CRTParameters& look) {
  return static_cast<int>(look.feedbackStyle) == 1 ? look.feedbackDiffuse > 0.0f : look.feedbackFocus > 0.0f;
}
bool filmedThroughSoftLens(const CRTParameters& look) { return look.lensSoftness > 0.0f; }
constexpr WidePass kWidePasses[] = {
    {"tube", "every pixel gathers the spots of the lines around it"},
    {"glowBlur", "a Gaussian over up to four sigmas of the glow grid each side"},
    {"glowReduceBlur", "the glow blur, each tap the mean of the two by two texels it halves"},
    {"glowBlurStrip", "the glow blur, across and down"},
    {"glowReduceBlurStrip", "the glow blur across and down, each tap across the mean of the two by two it halves"},
    {"glowReduceBlurStripPair", "two glow blurs of one level, as glowReduceBlurStrip"},
    {"cellGlowBlur", "a phosphor cell's wide skirt, up to 256 tap pairs"},
    {"cellGlowBlurAcross", "a phosphor cell's wide skirt across, as cellGlowBlur"},
    {"bloomSource", "every bloom cell gathers the emission it covers"},
    {"glowFromEmission", "every glass cell gathers up to 12 x 12 samples"},
    {"printCells", "every print cell gathers the picture over the cell it stands for"},
    {"pixelateCells", "every pixelate block gathers a 5 x 5 spread of the picture, and its edges and noise"},
    {"tapeDeck", "the tape's narrow bands: every sample filters luma over up to 48 samples each side, and chroma"},
    {"tapeDeckEncode", "the tape's narrow bands, as tapeDeck, then the encoder"},
    {"syncTimebase", "one thread walks every line of the field, as the set's sync does"},
    // One thread a line (or column), each sample taking the state the one
    // before left: their size is the number of lines.
    {"lineProcess", "one thread walks each line through the box's circuits, each sample fed by the one before"},
    {"enhanceAxis", "one thread walks each line or column, its resonator ringing on from sample to sample"},
    {"enhanceAxisCoupled", "as enhanceAxis, each band driven by the band before it"},
    {"ringCarrier", "one thread walks each line or column, the carrier's phase running on from sample to sample"},
    {"fmModulate", "one thread walks each line or column through the link's filters and discriminator"},
    {"lumaBend", "one thread walks each line, its brightness adding up along it"},
    {"cameraColumnSmear", "one thread gathers all the light down each column of the recording"},
    {"cameraMeterExposure", "one group meters the whole picture"},
    // One thread a row of a block, so its size is an eighth of the picture's.
    {"footageCompress", "every 8 x 8 block through the DCT and back, each thread a row and a column"},
    {"cameraLens", "out of focus, every pixel gathers the disc of its blur"},
    {"footageDown", "every pixel of the recording camera's sensor averages the samples over its footprint"},
    {"footageFocus", "the recording camera's defocus: every pixel gathers the disc of its blur"},
    {"footageChromaBlocks", "every chroma block of the recorder averages the up to 8 x 2 samples it covers"},
    {"feedbackStep", "the loop's defocus: every pixel gathers a disc of the loop's picture (two in Edge Flow's own mix)",
     loopDefocused},
    {"tubeComposite",
     "the filming camera's soft lens: every pixel gathers a disc of the emission for green, and red and blue apart",
     filmedThroughSoftLens},
};

const char* wideReason(const std::string& name, const CRTParameters& look) {
  for (const WidePass& w : kWidePasses) {
    if (name == w.name && (!w.in || w.in(look))) return w.why;
  }
  return nullptr;
}

// Passes that do the work of several in one, so that a picture between them
// is never written and read back; each is allowed four copies a pass.
struct MergedPass {
  const char* name;
  int passes;
  const char* what;
};
constexpr MergedPass kMergedPasses[] = {
    {"analogEncodeScanned", 2, "the scan onto the grid and the encoder in one pass"},
    {"analogEncodeLooped", 3, "the scan onto the grid, the loop's mix and the encoder in one pass"},
    {"analogEncodeMixed", 2, "the loop's mix and the encoder in one pass"},
    {"analogEncodeGlowed", 2, "the pre-glow's composite and the encoder in one pass"},
    {"tapeDeckEncode", 2, "the tape deck and the encoder in one pass"},
    {"ycSeparateDecode", 2, "the Y/C separator and the chroma decoder in one pass"},
    {"glowBlurStrip", 2, "the glow blur across and down in one pass"},
    {"glowReduceBlurStrip", 2, "the glow blur across and down in one pass"},
    {"glowReduceBlurStripPair", 4, "two glow blurs across and down in one pass"},
};

const MergedPass* merged(const std::string& name) {
  for (const MergedPass& m : kMergedPasses) {
    if (name == m.name) return &m;
  }
  return nullptr;
}

// A copy kernel over width × height pixels, timed again for every size
// asked (and kept for the run).
class CopyReference {
 public:
  CopyReference(Device& device, CommandQueue& queue) : device_(device), queue_(queue) {
    Status status;
    pipeline_ = device.newComputePipeline({&engineShaderLibrary(), "copyImage", {}, {0, 0, 0}}, status);
    if (!pipeline_) std::fprintf(stderr, "bench-engine: no copy kernel: %s\n", status.message.c_str());
  }
  ~CopyReference() {
    for (const Sized& s : textures_) {
      device_.release(s.from);
      device_.release(s.to);
    }
  }

  // The copy's GPU time at this size, once more.
  double time(std::uint32_t width, std::uint32_t height) { return copies(width, height, 1); }

  // The GPU time of a command buffer with nothing in it.
  double empty() {
    CommandBuffer cb = queue_.commandBuffer();
    return gpuMilliseconds(cb);
  }

  // What one more 1 x 1 dispatch adds to a command buffer.
  double dispatchCost() {
    constexpr std::uint32_t kMore = 32;
    return (copies(1, 1, kMore + 1) - copies(1, 1, 1)) / kMore;
  }

 private:
  // `count` copies at this size, one after another in one command buffer.
  double copies(std::uint32_t width, std::uint32_t height, std::uint32_t count) {
    if (!pipeline_ || width == 0 || height == 0) return 0.0;
    const Sized& s = textures(width, height);
    CommandBuffer cb = queue_.commandBuffer();
    ComputeEncoder encoder = cb.computeCommandEncoder();
    const std::uint32_t origin[4] = {0, 0, width, height};
    for (std::uint32_t i = 0; i < count; ++i) {
      encoder.setComputePipeline(pipeline_);
      encoder.setTexture(i % 2 ? s.to : s.from, 0);
      encoder.setTexture(i % 2 ? s.from : s.to, 1);
      encoder.setBytes(origin, sizeof origin, 0);
      encoder.dispatchThreads(width, height);
    }
    encoder.endEncoding();
    return gpuMilliseconds(cb);
  }

  struct Sized {
    std::uint32_t width, height;
    TextureHandle from, to;
  };
  const Sized& textures(std::uint32_t width, std::uint32_t height) {
    for (const Sized& s : textures_) {
      if (s.width == width && s.height == height) return s;
    }
    const TextureDescriptor d{PixelFormat::RGBA16Float, width, height,
                              kTextureUsageShaderRead | kTextureUsageShaderWrite, StorageMode::Private,
                              "bench copy"};
    textures_.push_back({width, height, device_.newTexture(d), device_.newTexture(d)});
    return textures_.back();
  }

  Device& device_;
  CommandQueue& queue_;
  ComputePipelineHandle pipeline_;
  std::vector<Sized> textures_;
};

struct Bench {
  Engine& engine;
  CommandQueue& queue;
  RenderRequest request;
  std::uint32_t frames;
  std::vector<Setting> settings;
  MacroAmounts macros;
  CopyReference& copy;
};

// One look's frames and passes, as medians.
struct LookTimes {
  CRTParameters look;
  PassLog passes;
  double frame = 0.0, copy = 0.0, empty = 0.0, dispatch = 0.0;
  double frameCpu = 0.0, copyCpu = 0.0;  // processor time
  std::vector<double> passTime, passCopy;  // compute passes only, else 0
  std::vector<double> passCpu, passCopyCpu;
};

// Passes that can be encoded again on their own: every compute pass, and
// draws whose log keeps their pipeline and target.
bool timed(const EncodedPass& pass) {
  return pass.kind == EncodedPass::Kind::Compute ||
         (pass.kind == EncodedPass::Kind::Render && pass.renderPipeline && pass.target);
}

// The picture a copy of the same size as the pass writes: a compute pass's
// threads times their runs, along its rows or down its columns; a draw's
// target.
std::pair<std::uint32_t, std::uint32_t> copySize(const Device& device, const EncodedPass& pass) {
  if (pass.kind == EncodedPass::Kind::Render) {
    const auto info = device.textureInfo(pass.target);
    return info ? std::pair{info->width, info->height} : std::pair{0u, 0u};
  }
  if (pass.runDown) return {pass.width, pass.height * pass.run};
  return {pass.width * pass.run, pass.height};
}

// Renders a look's frames and times them; false when a frame cannot be
// encoded.
bool measureLook(Bench& bench, const std::string& preset, LookTimes& out) {
  RenderRequest request = bench.request;
  request.look = parametersFor(preset);
  for (const Setting& s : bench.settings) setValue(request.look, s.id, s.value);
  request.look = applyMacros(request.look, bench.macros);
  request.feedbackState = std::make_shared<FeedbackState>();
  std::vector<double> frameTimes, copyTimes, emptyTimes, dispatchTimes, frameCpus, copyCpus;
  std::vector<std::vector<double>> passTimes, passCopies, passCpus, passCopyCpus;
  PassLog passes;
  // The first frame fills the pool and warms the device; it is not counted.
  // A loop's first frame has no past picture and may run fewer passes, so
  // the passes listed are the first counted frame's, and a later frame's
  // pass is timed under that list only where it runs the same kernel.
  for (std::uint32_t f = 0; f <= bench.frames; ++f) {
    PassLog log;
    request.frameIndex = f;
    CommandBuffer cb = bench.queue.commandBuffer();
    if (Status s = bench.engine.encode(cb, request, &log); s.failed) {
      std::fprintf(stderr, "bench-engine: %s: %s\n", preset.c_str(), s.message.c_str());
      return false;
    }
    const double frameTime = gpuMilliseconds(cb);
    if (f == 0) continue;
    if (f == 1) {
      passes = log;
      passTimes.resize(log.passes.size());
      passCopies.resize(log.passes.size());
      passCpus.resize(log.passes.size());
      passCopyCpus.resize(log.passes.size());
    }
    frameTimes.push_back(frameTime);
    frameCpus.push_back(lastProcessorMilliseconds);
    const auto size = bench.engine.device()->textureInfo(request.destination.texture());
    if (size) {
      copyTimes.push_back(bench.copy.time(size->width, size->height));
      copyCpus.push_back(lastProcessorMilliseconds);
    }
    dispatchTimes.push_back(bench.copy.dispatchCost());
    for (std::size_t p = 0; p < log.passes.size() && p < passTimes.size(); ++p) {
      if (!timed(log.passes[p]) || log.passes[p].name != passes.passes[p].name) continue;
      const double empty = bench.copy.empty();
      emptyTimes.push_back(empty);
      CommandBuffer alone = bench.queue.commandBuffer();
      replayPass(log.passes[p], alone);
      passTimes[p].push_back(std::max(0.0, gpuMilliseconds(alone) - empty));
      passCpus[p].push_back(lastProcessorMilliseconds);
      const auto [copyWidth, copyHeight] = copySize(*bench.engine.device(), log.passes[p]);
      passCopies[p].push_back(std::max(0.0, bench.copy.time(copyWidth, copyHeight) - empty));
      passCopyCpus[p].push_back(lastProcessorMilliseconds);
    }
  }
  out.look = request.look;
  out.passes = std::move(passes);
  out.frame = median(frameTimes);
  out.copy = median(copyTimes);
  out.empty = median(emptyTimes);
  out.dispatch = median(dispatchTimes);
  out.frameCpu = median(frameCpus);
  out.copyCpu = median(copyCpus);
  out.passTime.clear();
  out.passCopy.clear();
  out.passCpu.clear();
  out.passCopyCpu.clear();
  for (std::size_t p = 0; p < passTimes.size(); ++p) {
    out.passTime.push_back(median(passTimes[p]));
    out.passCopy.push_back(median(passCopies[p]));
    out.passCpu.push_back(median(passCpus[p]));
    out.passCopyCpu.push_back(median(passCopyCpus[p]));
  }
  return true;
}

// One look's report; false when a frame cannot be encoded.
bool benchPreset(Bench& bench, const std::string& preset) {
  LookTimes times;
  if (!measureLook(bench, preset, times)) return false;
  const RenderRequest& request = bench.request;
  const PassLog& passes = times.passes;
  const Device& device = *bench.engine.device();
  const auto size = device.textureInfo(request.destination.texture());
  std::printf("bench-engine: %s, %u x %u, \"%s\", median of %u frames (GPU time)%s\n",
              device.info().name.c_str(), size ? size->width : 0, size ? size->height : 0,
              preset.c_str(), bench.frames, request.history.empty() ? "" : ", playing");
  const double frame = times.frame;
  const double copy = times.copy;
  std::printf("  frame %33.2f ms  %6.1f x copy  %6.1f cpu x copy  (no per-pass timing in it)\n", frame,
              copy > 0.0 ? frame / copy : 0.0, times.copyCpu > 0.0 ? times.frameCpu / times.copyCpu : 0.0);
  std::printf("  copy kernel, same size %16.2f ms\n", copy);
  std::printf("  empty command buffer %18.2f ms  (taken off every pass and copy below)\n",
              times.empty);
  std::printf("  a 1 x 1 dispatch in a frame %11.2f ms  (the least any pass costs)\n",
              times.dispatch);
  std::printf("  %2s %-25s %13s %11s %6s %8s %8s\n", "", "pass", "size", "time", "share", "x copy", "cpu x");
  // The passes over four copies, by name, for the summary below the table.
  struct Over {
    std::string name;
    double time = 0.0;
    int count = 0;
  };
  std::vector<Over> over;
  for (std::size_t p = 0; p < passes.passes.size(); ++p) {
    const EncodedPass& pass = passes.passes[p];
    const std::uint32_t across = pass.runDown ? 1 : pass.run, down = pass.runDown ? pass.run : 1;
    const std::string grid = std::to_string(pass.width * across) + " x " + std::to_string(pass.height * down);
    if (timed(pass)) {
      const double t = times.passTime[p], c = times.passCopy[p];
      const double multiple = c > 0.0 ? t / c : 0.0;
      const double cpu = times.passCopyCpu[p] > 0.0 ? times.passCpu[p] / times.passCopyCpu[p] : 0.0;
      std::printf("  %2zu %-25s %13s %8.2f ms %5.1f%% %8.1f %8.1f", p + 1, pass.name.c_str(), grid.c_str(),
                  t, frame > 0.0 ? 100.0 * t / frame : 0.0, multiple, cpu);
      if (pass.drawnWith) std::printf("  drawn");
      if (pass.kind == EncodedPass::Kind::Render) {
        const auto [w, h] = copySize(device, pass);
        std::printf("  (instances; a draw into %u x %u)", w, h);
      }
      const MergedPass* m = merged(pass.name);
      if (m) std::printf("  (%s: up to %d x copy)", m->what, 4 * m->passes);
      if (multiple > 4.0 * (m ? m->passes : 1)) {
        const char* why = wideReason(pass.name, times.look);
        std::printf("  over 4 x copy%s%s%s", m ? " a pass" : "", why ? ": " : "", why ? why : "");
        auto o = std::find_if(over.begin(), over.end(), [&](const Over& v) { return v.name == pass.name; });
        if (o == over.end()) o = over.insert(over.end(), Over{pass.name});
        o->time += t;
        ++o->count;
      }
      std::printf("\n");
    } else {
      std::printf("  %2zu %-25s %13s  (not a compute pass)\n", p + 1, pass.name.c_str(), grid.c_str());
    }
  }
  // Those whose work is wide by nature first, then the rest: what is left
  // to make cheaper.
  for (const bool wide : {true, false}) {
    std::string line;
    for (const Over& o : over) {
      if ((wideReason(o.name, times.look) != nullptr) != wide) continue;
      char item[96];
      std::snprintf(item, sizeof item, "%s%s %.1f ms (%.1f%%%s)", line.empty() ? "" : ", ", o.name.c_str(),
                    o.time, frame > 0.0 ? 100.0 * o.time / frame : 0.0,
                    o.count > 1 ? (", " + std::to_string(o.count) + " passes").c_str() : "");
      line += item;
    }
    std::printf("  over 4 x copy, %s: %s\n", wide ? "wide by nature" : "otherwise",
                line.empty() ? "none" : line.c_str());
  }
  std::fflush(stdout);
  return true;
}

// Every built-in look, one row each as a Markdown table: its frame time, that
// as a multiple of the copy kernel of the frame's size timed beside it, and
// the two kernels that cost it most (a kernel's passes summed). Then the
// spread of the multiples, against the goal of 20 copies for every look.
bool benchAllLooks(Bench& bench) {
  constexpr double kGoal = 20.0;
  const Device& device = *bench.engine.device();
  const auto size = device.textureInfo(bench.request.destination.texture());
  std::printf("bench-engine: %s, %u x %u, every built-in look, median of %u frames (GPU time)%s\n\n",
              device.info().name.c_str(), size ? size->width : 0, size ? size->height : 0, bench.frames,
              bench.request.history.empty() ? "" : ", playing");
  std::printf("| look | ms | x copy | cpu x copy | dearest pass | next dearest |\n|---|---|---|---|---|---|\n");
  std::fflush(stdout);
  std::vector<double> multiples, cpuMultiples;
  bool ok = true;
  for (const DisplayPreset& preset : displayPresets()) {
    const std::string name(preset.name);
    LookTimes times;
    if (!measureLook(bench, name, times)) {
      ok = false;
      continue;
    }
    struct Cost {
      std::string name;
      double time = 0.0;
      int count = 0;
    };
    std::vector<Cost> costs;
    for (std::size_t p = 0; p < times.passes.passes.size(); ++p) {
      const EncodedPass& pass = times.passes.passes[p];
      if (!timed(pass)) continue;
      auto c = std::find_if(costs.begin(), costs.end(), [&](const Cost& v) { return v.name == pass.name; });
      if (c == costs.end()) c = costs.insert(costs.end(), Cost{pass.name});
      c->time += times.passTime[p];
      ++c->count;
    }
    std::sort(costs.begin(), costs.end(), [](const Cost& a, const Cost& b) { return a.time > b.time; });
    const auto describe = [&](std::size_t i) {
      if (i >= costs.size()) return std::string("-");
      char text[128];
      std::snprintf(text, sizeof text, "%s%s %.1f ms (%.0f%%)", costs[i].name.c_str(),
                    costs[i].count > 1 ? (" x" + std::to_string(costs[i].count)).c_str() : "", costs[i].time,
                    times.frame > 0.0 ? 100.0 * costs[i].time / times.frame : 0.0);
      return std::string(text);
    };
    const double multiple = times.copy > 0.0 ? times.frame / times.copy : 0.0;
    multiples.push_back(multiple);
    const double cpuMultiple = times.copyCpu > 0.0 ? times.frameCpu / times.copyCpu : 0.0;
    cpuMultiples.push_back(cpuMultiple);
    std::printf("| %s | %.0f | %.1f | %.1f | %s | %s |\n", name.c_str(), times.frame, multiple, cpuMultiple,
                describe(0).c_str(), describe(1).c_str());
    std::fflush(stdout);
  }
  if (multiples.empty()) return ok;
  std::vector<double> sorted = multiples;
  std::sort(sorted.begin(), sorted.end());
  // The nearest rank, so that the figure is one a look really took.
  const std::size_t rank90 = (sorted.size() * 9 + 9) / 10;
  const auto over = std::count_if(sorted.begin(), sorted.end(), [&](double m) { return m > kGoal; });
  std::printf("\n%zu looks: median %.1f x copy, 90th percentile %.1f x, worst %.1f x, %td over %.0f x\n",
              sorted.size(), median(sorted), sorted[rank90 - 1], sorted.back(), over, kGoal);
  std::sort(cpuMultiples.begin(), cpuMultiples.end());
  std::printf("processor time: median %.1f x copy, 90th percentile %.1f x, worst %.1f x\n",
              median(cpuMultiples), cpuMultiples[rank90 - 1], cpuMultiples.back());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> presets;
  std::vector<Setting> settings;
  MacroAmounts macros{};
  std::uint32_t frames = 7, width = 1920, height = 1080;
  bool allLooks = false, playback = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--all-looks" || arg == "--playback") {
      (arg == "--all-looks" ? allLooks : playback) = true;
      continue;
    }
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    bool ok = value != nullptr;
    if (ok && arg == "--preset") {
      presets.emplace_back(value);
    } else if (ok && arg == "--set") {
      ok = parseSetting(value, settings);
    } else if (ok && arg == "--macro") {
      ok = parseMacro(value, macros);
    } else if (ok && arg == "--frames") {
      ok = parseNumber(value, frames);
    } else if (ok && arg == "--size") {
      const std::string_view size = value;
      const auto x = size.find('x');
      ok = x != std::string_view::npos && parseNumber(size.substr(0, x), width) &&
           parseNumber(size.substr(x + 1), height);
    } else {
      ok = false;
    }
    if (!ok) {
      std::fputs(
          "usage: bench-engine [--preset NAME]... [--all-looks] [--set key=value]... [--macro key=amount]...\n"
          "                    [--frames N] [--size WxH] [--playback]\n",
          stderr);
      return 2;
    }
    ++i;
  }
  if (allLooks && !presets.empty()) {
    std::fputs("bench-engine: --all-looks takes no --preset\n", stderr);
    return 2;
  }
  if (presets.empty() && !allLooks) presets.assign(std::begin(kDefaultPresets), std::end(kDefaultPresets));
  for (const std::string& preset : presets) {
    if (!findPreset(preset)) {
      std::fprintf(stderr, "bench-engine: unknown preset '%s'\n", preset.c_str());
      return 1;
    }
  }

  Status status;
  std::unique_ptr<Engine> engine = Engine::create(nullptr, status);
  if (!engine) {
    std::fprintf(stderr, "bench-engine: %s\n", status.message.c_str());
    return 1;
  }
  Device& device = *engine->device();
  const TextureHandle source = device.newTexture(
      {PixelFormat::RGBA32Float, width, height, kTextureUsageShaderRead, StorageMode::Private, "bench source"});
  const TextureHandle destination = device.newTexture(
      {PixelFormat::RGBA32Float, width, height, kTextureUsageShaderRead | kTextureUsageShaderWrite,
       StorageMode::Private, "bench destination"});
  const auto pixels = picture(width, height);
  if (!source || !destination ||
      device.replaceRegion(source, pixels.data(), std::uint64_t{width} * 16).failed) {
    std::fputs("bench-engine: cannot make the pictures\n", stderr);
    return 1;
  }
  auto queue = device.newCommandQueue("bench");

  CopyReference copy(device, *queue);
  Bench bench{*engine, *queue, {}, frames, settings, macros, copy};
  bench.request.source.handle = source;
  bench.request.destination.handle = destination;
  bench.request.sourceEncoding = 258;
  if (playback) bench.request.history.assign(RenderRequest::kMaxHistoryImages, bench.request.source);
  bool ok = true;
  if (allLooks) ok = benchAllLooks(bench);
  for (const std::string& preset : presets) ok = benchPreset(bench, preset) && ok;
  device.release(source);
  device.release(destination);
  return ok ? 0 : 1;
}
