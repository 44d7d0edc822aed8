// The native services are single-threaded by design; a call from another
// thread is a programming error that stops the program with `message`.
#pragma once

namespace ov_platform::native {

inline constexpr const char* kLookPromptThread = "ov-platform runs on the UI thread";
inline constexpr const char* kExportThread = "export UI is main-thread only";

void require_main_thread(const char* message);

}  // namespace ov_platform::native
