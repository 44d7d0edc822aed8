// A thumbnail or representative-frame request waiting for the engine's one
// completion; its host owns it until then.
#pragma once

#include <algorithm>
#include <memory>

#include "ov_host_native/native_host.h"

namespace ov_host_native::detail {

struct Completion {
  virtual ~Completion() = default;
  // No callback follows; the caller hears of the cancellation.
  virtual void abandon() = 0;

  // Takes this completion out of its host's list, which owned it.
  std::unique_ptr<Completion> take() {
    auto& list = host->completions_;
    const auto found = std::find_if(list.begin(), list.end(), [this](const auto& c) { return c.get() == this; });
    if (found == list.end()) return nullptr;
    std::unique_ptr<Completion> owned = std::move(*found);
    list.erase(found);
    return owned;
  }

  NativeHost* host = nullptr;
  const HostApi* api = nullptr;
};

}  // namespace ov_host_native::detail
