// The idle card: the picture the preview shows while no media and no live
// source runs, styled like the start screen of a video recorder. The
// application animates it (key focus, blinking, key presses, a short tear
// on the focused key) by asking for the card of each state; the card is
// drawn at half the output size and enlarged without interpolation, which
// gives it its coarse pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace orvelune::idle {

// 8-bit RGBA, not premultiplied, rows from the top, width × 4 bytes a row.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

inline constexpr std::uint32_t kCardWidth = 960;
inline constexpr std::uint32_t kCardHeight = 540;
inline constexpr std::uint32_t kScreenWidth = 1920;
inline constexpr std::uint32_t kScreenHeight = 1080;

// Which key has the focus.
enum IdleFocus : std::uint32_t { kFocusNone = 0, kFocusOpenFile = 1, kFocusLiveInput = 2, kFocusInstallPlugins = 3 };

struct IdleCardState {
  bool blink = false;  // the "on" phase: the clock shows and the focused key has its cursor
  std::uint32_t focus = kFocusNone;
  bool pressed = false;
  bool noGlitch = false;
  std::uint32_t glitch = 0;  // 0 none, else the tear frame 1 to 4

  bool operator==(const IdleCardState&) const = default;
};

// No tear with noGlitch, tear frames above 4 as 4.
IdleCardState normalised(IdleCardState state);

// Draws the card of a state (960 × 540); empty when no bitmap could be made.
std::shared_ptr<const RgbaImage> drawIdleCard(const IdleCardState& state);

// Every pixel as a `factor` × `factor` block.
RgbaImage enlarged(const RgbaImage& image, std::uint32_t factor);

// Finished cards by normalised state. At most 16 are kept: the seventeenth
// distinct state empties the cache before it is added.
class IdleCardCache {
 public:
  static constexpr std::size_t kCapacity = 16;

  // The card of the state (normalised here), drawn on a miss; empty when
  // drawing failed.
  std::shared_ptr<const RgbaImage> card(const IdleCardState& state);
  std::size_t size() const;
  // How many cards were drawn, hits not counted.
  std::uint64_t draws() const;

 private:
  struct Entry {
    IdleCardState state;
    std::shared_ptr<const RgbaImage> card;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  std::uint64_t draws_ = 0;
};

// The process's cache, kept until it ends.
IdleCardCache& idleCardCache();

// The picture handed to the preview: the cached card enlarged to
// 1920 × 1080. Empty when the card could not be drawn.
std::shared_ptr<const RgbaImage> idleScreen(const IdleCardState& state, IdleCardCache& cache = idleCardCache());

}  // namespace orvelune::idle
