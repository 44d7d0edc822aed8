// What an export holds while it runs, counted against what the whole process
// may hold: on a software device every texture and buffer is the process's
// own memory, and a 4K movie's frames on their way (decoded, converted,
// read back, encoded) and its past frames weigh as much as the look's
// working textures.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orvelune/export/export_session.h"
#include "orvelune/media/pixel_buffer.h"

namespace orvelune::media::exporting {

// The most the process may hold while an export runs, everything counted.
inline constexpr std::uint64_t kExportProcessBudget = std::uint64_t{2} << 30;
// What is planned for: what the counts below leave out (the heap's own
// slack, the libraries' pages touched for the first time) stays within
// the rest.
inline constexpr std::uint64_t kExportPlannedBytes = kExportProcessBudget / 100 * 92;
// The least a frame's working textures are allowed, however little is
// left: a look planned with its fewest lines and samples takes about this.
inline constexpr std::uint64_t kExportFewestFrameBytes = std::uint64_t{64} << 20;

struct ExportMemoryNeeds {
  std::uint64_t resident = 0;  // what the process holds as the export begins
  int width = 0;               // the movie's pictures, upright
  int height = 0;
  PixelFormat written = PixelFormat::BGRA8;  // the frames handed to the encoder
  OVLExportCodec codec = OVLExportCodec::ProRes422HQ;
  std::uint64_t pastFrames = 0;  // movie frames the look reads back
  bool loopBlend = false;        // frames keep their texture until written
  bool lanesHelp = false;        // frames stand alone: another device could render beside
  std::uint64_t frameBytes = 0;  // the first frame's working textures, the look as it is
};

struct ExportMemoryPlan {
  std::size_t lanes = 1;          // devices that render, the engine's own among them
  std::uint64_t frameBudget = 0;  // working texture bytes a frame may take on each
  std::uint64_t pastFrames = 0;   // movie frames kept for the look to read back
  // Fewer past frames than the look reads: it is drawn with less of its
  // trail, as at a movie's start.
  bool pastFramesCut = false;
};

// Bytes the export will add to what the process holds, but for the frames'
// working textures, rendering on `lanes` devices.
std::uint64_t exportHoldings(const ExportMemoryNeeds& needs, std::size_t lanes);

// The devices, the frames' budget and the past frames that keep the process
// within kExportPlannedBytes: a second device only where it leaves the look
// as it is, the look drawn smaller only where one device cannot, and with
// fewer past frames only where even its fewest lines leave no room.
ExportMemoryPlan planExportMemory(const ExportMemoryNeeds& needs);

// Working texture bytes a still's frame of `width` × `height` may take, the
// process holding `resident` bytes before it: beside it the picture, its
// host copy and the PNG made of it.
std::uint64_t stillFrameBudget(std::uint64_t resident, int width, int height);

// Frames that wait for the encoder of a movie of `width` × `height`: fewer
// for large pictures, whose encoder is far quicker than their rendering.
std::size_t encoderDepth(int width, int height);

// What this process holds now (its resident set), 0 where that cannot be read.
std::uint64_t residentBytes();

}  // namespace orvelune::media::exporting
