// A toolkit of plain objects for the host's view functions: views in a tree
// under windows, and preview views that record what the host did to them.
#pragma once

#include <array>
#include <cstdint>

#include "orvelune/ov_capi.h"

namespace orvelune::capi::testing {

struct FakeWindow {
  bool visible = true;
};

struct FakeView {
  FakeView* parent = nullptr;
  FakeWindow* window = nullptr;  // set on a view at the top of a window
  ov_rect frame{0, 0, 0, 0};     // in the parent's points

  // Preview views only.
  FakeView* below = nullptr;  // the sibling it was placed under
  ov_rect pictureFrame{0, 0, 0, 0};
  double pictureScale = 0;
  bool pictureHidden = false;
  std::array<double, 3> surround{-1, -1, -1};
  int placements = 0;
  int presents = 0;
  std::uint32_t presentedWidth = 0;
  std::uint32_t presentedHeight = 0;
  ov_window_changed_fn windowChanged = nullptr;
  void* windowChangedContext = nullptr;

  const FakeWindow* windowOf() const {
    const FakeView* v = this;
    while (v->parent != nullptr) v = v->parent;
    return v->window;
  }
};

struct FakeToolkit {
  int previewsMade = 0;
  int previewsDestroyed = 0;
  bool refusePreview = false;
};

// The toolkit the functions below work for.
FakeToolkit& fakeToolkit();
const ov_view_ops& fakeViewOps();

// Records to hand to the host; they point at `view`.
struct FakeRecord {
  explicit FakeRecord(FakeView& view) : toolkit{sizeof(ov_toolkit_view), 0, &fakeViewOps(), &view} {}
  ov_native_view native() const { return ov_native_view{sizeof(ov_native_view), OV_NATIVE_VIEW_TOOLKIT, &toolkit}; }
  ov_toolkit_view toolkit;
};

// Tells the preview (when watched) that its window changed.
void windowChanged(FakeView& preview);

}  // namespace orvelune::capi::testing
