// A lock-protected look with a count of accepted changes, shared between the
// thread that hands in new values and the threads that render.
#pragma once

#include <cstdint>
#include <mutex>

#include "orvelune/look.h"

namespace orvelune {

struct ParameterSnapshot {
  CRTParameters look;
  std::uint64_t revision = 0;
};

class ParameterStore {
 public:
  // Holds `look`, clamped; true when the stored look changed.
  bool set(const CRTParameters& look);
  ParameterSnapshot snapshot() const;

 private:
  mutable std::mutex lock_;
  CRTParameters look_;
  std::uint64_t revision_ = 0;
};

}  // namespace orvelune
