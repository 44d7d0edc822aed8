/*
 * Stands in for a platform's view toolkit with plain structs: the operation table casts its void
 * pointers to FakeView and either answers from the fields or records in them what it was asked to
 * do, for tests to read afterwards. Counts and the refusal switch sit in one FakeToolkit shared by
 * the whole process, so they carry over between tests unless reset. A preview is allocated by the
 * create operation and lives until the destroy operation deletes it.
 */
#include "fake_toolkit.h"

namespace orvelune::capi::testing {

namespace {

FakeView& as(void* view) { return *static_cast<FakeView*>(view); }

// Sums the frame offsets from the view up to its topmost parent, so the parent chain must not
// contain a cycle.
ov_rect origin(const FakeView& view) {
  ov_rect at{0, 0, 0, 0};
  for (const FakeView* v = &view; v != nullptr; v = v->parent) {
    at.x += v->frame.x;
    at.y += v->frame.y;
  }
  return at;
}

}  // namespace

FakeToolkit& fakeToolkit() {
  static FakeToolkit toolkit;
  return toolkit;
}

const ov_view_ops& fakeViewOps() {
  static const ov_view_ops ops{
      sizeof(ov_view_ops),
      0,
      [](void* view) -> void* { return as(view).parent; },
      [](void* view) -> std::uint32_t {
        const FakeWindow* window = as(view).windowOf();
        if (window == nullptr) return 0;
        return OV_WINDOW_PRESENT | (window->visible ? OV_WINDOW_VISIBLE : 0);
      },
      [](void* from, void* to, ov_rect rect) {
        // With origins (10, 20) for from and (3, 5) for to, a rectangle at (1, 1) lands at (8,
        // 16). The size is unchanged, as frames have no scale.
        const ov_rect a = origin(as(from));
        const ov_rect b = origin(as(to));
        return ov_rect{rect.x + a.x - b.x, rect.y + a.y - b.y, rect.width, rect.height};
      },
      [](void*) -> void* {
        // A refused preview is not counted, so previewsMade matches the objects handed out.
        if (fakeToolkit().refusePreview) return nullptr;
        ++fakeToolkit().previewsMade;
        return new FakeView();
      },
      [](void* preview, void* superview, void* sibling) {
        FakeView& p = as(preview);
        p.parent = &as(superview);
        p.below = &as(sibling);
        // Fills the superview at the size it has now; a later resize is not followed.
        p.frame = {0, 0, as(superview).frame.width, as(superview).frame.height};
        ++p.placements;
      },
      [](void* preview) {
        as(preview).parent = nullptr;
        as(preview).below = nullptr;
      },
      [](void* preview, ov_rect frame, double scale) {
        as(preview).pictureFrame = frame;
        as(preview).pictureScale = scale;
      },
      [](void* preview, std::uint8_t hidden) { as(preview).pictureHidden = hidden != 0; },
      [](void* preview, double red, double green, double blue) { as(preview).surround = {red, green, blue}; },
      [](void* preview, const ov_preview_picture* picture) {
        FakeView& p = as(preview);
        ++p.presents;
        p.presentedWidth = picture->width;
        p.presentedHeight = picture->height;
      },
      [](void* preview, ov_window_changed_fn changed, void* ctx) {
        as(preview).windowChanged = changed;
        as(preview).windowChangedContext = ctx;
      },
      [](void* preview) {
        ++fakeToolkit().previewsDestroyed;
        delete &as(preview);
      },
  };
  return ops;
}

void windowChanged(FakeView& preview) {
  if (preview.windowChanged != nullptr) preview.windowChanged(preview.windowChangedContext);
}

}  // namespace orvelune::capi::testing
