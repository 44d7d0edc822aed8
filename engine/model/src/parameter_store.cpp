#include "orvelune/parameter_store.h"

namespace orvelune {

bool ParameterStore::set(const CRTParameters& look) {
  const CRTParameters next = clamped(look);  // outside the lock: it is the slow part
  std::lock_guard<std::mutex> hold(lock_);
  if (next == look_) return false;
  look_ = next;
  ++revision_;
  return true;
}

ParameterSnapshot ParameterStore::snapshot() const {
  std::lock_guard<std::mutex> hold(lock_);
  return {look_, revision_};
}

}  // namespace orvelune
