// Window frames as the shell keeps and chooses them: rectangles in logical
// points in the global coordinates of window bounds (origin at the top left
// of the primary display, y growing downwards). Plain arithmetic, no Qt.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ov_views::shell {

struct Frame {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  friend bool operator==(const Frame&, const Frame&) = default;
};

// A frame of `width` × `height` centred on `display`; in a dimension where
// the display is smaller the frame takes the display's extent. Without a
// display it sits at the origin.
Frame centred(float width, float height, const std::optional<Frame>& display);

// Whether the two rectangles share a positive area.
bool overlaps(const Frame& a, const Frame& b);

namespace panel_window {

// The frame text kept in panelWindowFrames.v1: x,y,w,h, each the shortest
// decimal that reads back as the same single-precision number, never with an
// exponent ("120.5,64,1040,440").
std::string frame_text(const Frame& frame);

// One stored entry: the text after its last ':' must be exactly four finite
// numbers joined by commas, without spaces.
std::optional<Frame> read_frame_text(std::string_view entry);

// The panel window opens at 1040 × 440 centred on the primary display,
// unless a stored frame says otherwise.
inline constexpr float kDefaultWidth = 1040;
inline constexpr float kDefaultHeight = 440;
// Smaller stored frames are not reused. The width is not the window's
// smallest (720): a frame narrower than this came from an older layout.
inline constexpr float kReusableWidth = 976;
inline constexpr float kReusableHeight = 300;

// `frame` moved (and, where the screen is smaller, cut to its extent) so
// that it lies wholly on `screen`.
Frame kept_on(const Frame& frame, const Frame& screen);

// The stored frame to reopen at, from the entries of panelWindowFrames.v1:
// the first entry that reads decides; it is used when it is large enough
// and overlaps one of `screens`, kept on the one it overlaps most. None
// means the default frame.
std::optional<Frame> stored_frame(std::span<const std::string> entries, std::span<const Frame> screens);

}  // namespace panel_window
}  // namespace ov_views::shell
