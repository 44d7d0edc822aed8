// Registrations of the application's callbacks and their delivery. A
// delivery walks a snapshot of the set, so a callback may cancel any
// registration, its own included, without locks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "orvelune/ov_capi.h"

namespace orvelune::capi {

enum class ListenerKind : std::uint32_t { Media = 0, Eval = 1, FrameTimed = 2, FirstDrawable = 3 };
inline constexpr std::size_t kListenerKinds = 4;

struct Registration {
  bool active = true;
  ov_listener_fn fn = nullptr;
  void* ctx = nullptr;
};

class ListenerSet {
 public:
  void add(std::shared_ptr<Registration> registration) { registrations_.push_back(std::move(registration)); }
  void remove(const Registration* registration);
  // Ends every registration.
  void deactivateAll();
  // Calls every registration active when the walk reaches it, in the order
  // of registration.
  void deliver(const void* record) const;

 private:
  std::vector<std::shared_ptr<Registration>> registrations_;
};

}  // namespace orvelune::capi

// The handle given to the application; its host owns it until cancelled.
struct ov_listener {
  ov_host_handle* host;
  orvelune::capi::ListenerKind kind;
  std::shared_ptr<orvelune::capi::Registration> registration;
};
