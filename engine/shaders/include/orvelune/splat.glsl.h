// How the scan processor hands its beam from the kernel that follows the
// beam along each traced line to the kernels that light the picture. The
// beam is cut into chunks of kSplatChunk steps, each with the rectangle
// around its steps: a pixel weighs every step of each chunk whose rectangle
// holds it, so longer chunks would cost less to list, but the rectangle of a
// chunk whose steps jump covers much that none of them reach.
//
// A chunk's texels in the segments picture, kSplatChunksPerRow chunks a row:
// first the rectangle (left, top, right, bottom in picture heights; left
// past right when nothing of the chunk is lit), then four texels for each
// step, worked out once for the many pixels its spot reaches: its start and
// direction; its length, its reach (zero where nothing is drawn), the error
// function's scale and the Gaussian's exponent; the start colour and the
// spot's height across, weighed by the line pitch; the end colour and the
// sweep's scale along (the spot's height, negated, for a step too short to
// sweep).
//
// The beam picture is lit by tiles of kSplatTile × kSplatTile pixels, each
// walking the chunks whose rectangles touch it, in the order the chunks were
// followed, so that the light adds up in the same order everywhere. The tiles' lists share one buffer of words: each tile's count,
// the start of each tile's list (and past the last, their total), a cursor
// for each tile while the lists fill, then the lists, room for
// kSplatTileEntriesPerChunk tiles a chunk. A tile whose list would not fit
// walks every chunk instead.
//
// Declared once for the C++ encoder and the GLSL shaders, like the records.
#ifndef ORVELUNE_SPLAT_GLSL_H
#define ORVELUNE_SPLAT_GLSL_H

#ifdef __cplusplus
#include <cstdint>
namespace orvelune::gpu {
inline constexpr std::uint32_t kSplatChunk = 4;
inline constexpr std::uint32_t kSplatChunkTexels = 1 + 4 * kSplatChunk;
inline constexpr std::uint32_t kSplatChunksPerRow = 128;
inline constexpr std::uint32_t kSplatTile = 8;
inline constexpr std::uint32_t kSplatTileEntriesPerChunk = 32;
inline constexpr std::uint32_t kSplatTileEntryWords = 2;
}  // namespace orvelune::gpu
#else
const int kSplatChunk = 4;
const int kSplatChunkTexels = 1 + 4 * kSplatChunk;
const int kSplatChunksPerRow = 128;
const int kSplatTile = 8;

// The first texel of chunk `chunk`.
ivec2 splatChunkTexel(int chunk) {
  return ivec2((chunk % kSplatChunksPerRow) * kSplatChunkTexels, chunk / kSplatChunksPerRow);
}
#endif

#endif  // ORVELUNE_SPLAT_GLSL_H
