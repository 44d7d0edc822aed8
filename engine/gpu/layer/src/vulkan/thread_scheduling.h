// A thread's scheduling attributes, as the kernel reads and writes them.
#pragma once

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <optional>

namespace orvelune::gpu::detail {

// The first version of the kernel's layout.
struct ThreadScheduling {
  std::uint32_t size = sizeof(ThreadScheduling);
  std::uint32_t policy = 0;
  std::uint64_t flags = 0;
  std::int32_t nice = 0;
  std::uint32_t priority = 0;
  std::uint64_t slice = 0;  // of the normal policies, in nanoseconds
  std::uint64_t deadline = 0;
  std::uint64_t period = 0;
};

// The calling thread's; none where the kernel can't tell.
inline std::optional<ThreadScheduling> schedulingOfThisThread() {
  ThreadScheduling scheduling;
  if (syscall(SYS_sched_getattr, 0, &scheduling, sizeof scheduling, 0) != 0) return std::nullopt;
  return scheduling;
}

// False where the kernel refuses.
inline bool setSchedulingOfThisThread(ThreadScheduling scheduling) {
  scheduling.size = sizeof scheduling;
  scheduling.flags = 0;
  return syscall(SYS_sched_setattr, 0, &scheduling, 0) == 0;
}

// A background device's threads run this far below the program's others:
// the scheduler gives them a core when nothing nearer the picture wants it.
inline constexpr int kBackgroundNice = 19;

// Moves the calling thread down to the background's nice value (never up:
// that takes privileges). Threads it starts inherit it.
inline void lowerThisThread() {
  const auto thread = static_cast<id_t>(syscall(SYS_gettid));
  if (getpriority(PRIO_PROCESS, thread) < kBackgroundNice) setpriority(PRIO_PROCESS, thread, kBackgroundNice);
}

}  // namespace orvelune::gpu::detail
