// Where the application asks the host to place its preview.
#pragma once

#include <cstdint>
#include <variant>

struct ov_view_ops;

namespace ov_host {

// Views of the application's toolkit, reached through its view functions:
// the preview goes into `superview`, directly below `sibling_above`.
struct ToolkitSurface {
  const ov_view_ops* ops = nullptr;
  void* superview = nullptr;
  void* sibling_above = nullptr;

  bool operator==(const ToolkitSurface&) const = default;
};

// A bare window of the X server, which the host cannot place a preview in.
struct X11Window {
  std::uint32_t window = 0;

  bool operator==(const X11Window&) const = default;
};

using PlatformSurface = std::variant<ToolkitSurface, X11Window>;

}  // namespace ov_host
