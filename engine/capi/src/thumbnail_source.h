// What asynchronous work on the thumbnail source checks before it touches the
// host: loads, clears and source changes move the epoch on, and a result of
// an older epoch (or of a destroyed host) is dropped.
#pragma once

#include <cstdint>

namespace orvelune::capi {

struct ThumbnailSourceState {
  bool alive = true;
  std::uint64_t epoch = 0;

  void advance() { ++epoch; }
};

}  // namespace orvelune::capi
