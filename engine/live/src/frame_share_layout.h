// The frame-sharing object as both sides map it: a header page, then three
// frame slots. Every size in it comes from the other program, so a reader
// checks each against what it has really mapped.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace orvelune::live::frame_share {

inline constexpr std::uint32_t kMagic = 0x4F564653;  // "OVFS"
inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::uint32_t kSlotCount = 3;
inline constexpr std::uint32_t kNoSlot = 0xFFFFFFFF;
inline constexpr std::size_t kHeaderBytes = 4096;
inline constexpr std::uint32_t kMaxSide = 16384;

// Each slot is guarded by a sequence number that is odd while it is written;
// a reader copies between two equal even readings.
struct Slot {
  std::atomic<std::uint32_t> sequence;
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t bytesPerRow;
  std::uint64_t offset;
  std::uint64_t frame;
};

struct Header {
  std::uint32_t magic;
  std::uint32_t version;
  std::uint32_t slotCount;
  std::uint32_t reserved;
  std::atomic<std::uint64_t> capacity;  // bytes of the object
  std::atomic<std::uint32_t> frameCounter;  // futex word: moves on with each frame and at retirement
  std::atomic<std::uint32_t> retired;
  std::atomic<std::uint32_t> latestSlot;
  std::uint32_t reserved2;
  Slot slots[kSlotCount];
};
static_assert(sizeof(Header) <= kHeaderBytes);

// The shared-memory object of the server with that UUID.
inline std::string objectNameFor(const std::string& uuid) { return "/orvelune-frames-" + uuid; }

}  // namespace orvelune::live::frame_share
