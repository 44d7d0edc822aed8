// The pointer lock on X11: on the first left-button drag it hides the
// cursor, grabs the pointer and warps it back to where the lock began, so
// that every drag reports a relative movement however far the hand goes.
// Where the platform cannot warp (Wayland) the deltas are absolute moves of
// a pointer that keeps moving.
#pragma once

#include <ov_platform/services.h>

namespace ov_platform {

class QtPointerLock final : public PointerLock {
 public:
  LockGuard begin(QWidget* window, MoveCallback on_move, EndCallback on_end) override;
};

}  // namespace ov_platform
