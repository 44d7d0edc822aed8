// One run of the per-field signal chain, shared by the files of its stages:
// the working copies of the records, the two grid textures the passes
// ping-pong between, and the frame-lived side pictures.
#pragma once

#include <cstdint>
#include <utility>

#include "frame_passes.h"

namespace orvelune::gpu {

struct ChainRun {
  ChainRun(Frame& f, FrameContext& c, std::int64_t field)
      : frame(f),
        context(c),
        plan(c.plan),
        fieldIndex(field),
        width(c.plan.gridWidth),
        lines(c.plan.lines),
        signal(c.plan.signal),
        analog(c.plan.analog),
        sync(c.plan.sync),
        lineInfo(c.lineInfo) {}

  Frame& frame;
  FrameContext& context;
  const FramePlan& plan;
  std::int64_t fieldIndex;
  std::uint32_t width, lines;
  SignalUniforms signal;
  AnalogUniforms analog;
  SyncUniforms sync;
  TextureHandle lineInfo;
  bool syncPass = false;
  // The picture so far, and the grid texture free to write.
  TextureHandle current, other;
  // The picture that the encoder scans onto the grid itself, when it is
  // the chain's first pass; the scan is then never written out.
  TextureHandle scanned;
  // The trip before, which the encoder then mixes into what it scans or
  // reads, as loopMix would.
  TextureHandle loopReturn;
  // A scan that later trips read again: no pass writes it.
  TextureHandle kept;
  // Whether the encoder is the next pass to read the picture once the
  // creative stages end, and so may add the pre-glow to what it reads, as
  // preGlowComposite would; and the glow it then adds.
  bool glowIntoEncoder = false;
  TextureHandle preGlow;

  std::uint32_t field32() const { return static_cast<std::uint32_t>(fieldIndex); }

  // `kernel` from the current picture into the other grid texture, which
  // then holds the current picture.
  template <class Record>
  void step(Kernel kernel, const Record& record) {
    step(kernel, record, width, lines);
  }
  template <class Record>
  void step(Kernel kernel, const Record& record, std::uint32_t threadsX, std::uint32_t threadsY) {
    frame.dispatchImage(kernel, current, other, record, threadsX, threadsY);
    advance();
  }
  // The same for a kernel whose threads each write `run` pixels of a line.
  template <class Record>
  void stepRuns(Kernel kernel, const Record& record, std::uint32_t run) {
    frame.dispatchImage(kernel, current, other, record, width, lines, run);
    advance();
  }
  void advance() {
    std::swap(current, other);
    if (other == kept) other = current == context.grid[0] ? context.grid[1] : context.grid[0];
  }
  // A pass outside this file made `picture` the current one.
  void adopt(TextureHandle picture) {
    if (picture == context.grid[0] || picture == context.grid[1]) {
      other = picture == context.grid[0] ? context.grid[1] : context.grid[0];
    }
    current = picture;
  }

  // The frame's texture in `slot` when it has this size, else a new one kept
  // there for later runs.
  TextureHandle cached(TextureHandle& slot, std::uint32_t w, std::uint32_t h) {
    if (slot) {
      const auto info = frame.device().textureInfo(slot);
      if (info && info->width == w && info->height == h) return slot;
    }
    slot = frame.workingTexture(w, h);
    return slot;
  }
  TextureHandle cachedGrid(TextureHandle& slot) { return cached(slot, width, lines); }
};

// The recording camera in front of the chain; `input` becomes what it hands
// on (and the signal copy is fitted to that).
void encodeFootage(ChainRun& run, TextureHandle& input);
// Blob marks, synthesiser, FM link, carrier control, colorizer, pixelate
// and pre-glow, on the resampled picture.
void encodeCreativeStages(ChainRun& run);
// Whether any of them runs.
bool creativeStagesOn(const FramePlan& plan);
// The emulated analog path: tape, encode, rings, line processing, carrier,
// sync, decode, bend and the tape's dub generations. With `run.scanned` set,
// its encoder scans that picture instead of reading the current one.
void encodeAnalogPath(ChainRun& run);
// Whether the path's first pass is the encoder, which can scan the picture
// itself.
bool analogPathOpensWithEncoder(const ChainRun& run);

}  // namespace orvelune::gpu
