// The native services are single-threaded by design; calling them from
// another thread is a programming error that stops the program.
#pragma once

namespace ov_platform {

void require_ui_thread();

}  // namespace ov_platform
