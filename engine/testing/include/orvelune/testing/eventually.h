// Waiting in tests for what another thread or process does: poll the
// condition until it holds, never sleep for a guessed time, which a loaded
// machine overruns.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace orvelune::test_support {

// True as soon as `condition` holds; false once `timeout` has passed. The
// timeout only bounds a failing test, so it is generous.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace orvelune::test_support
