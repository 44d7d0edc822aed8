// Registration, cancellation and delivery of listeners.
#include "listeners.h"

#include <algorithm>

#include "boundary.h"
#include "host.h"

namespace orvelune::capi {

// Matches by address, so two registrations with the same function and context stay distinct.
void ListenerSet::remove(const Registration* registration) {
  std::erase_if(registrations_, [&](const auto& r) { return r.get() == registration; });
}

// Clearing the list alone would not stop a delivery under way, which walks its own copy. The flag
// is shared with that copy and ends it there too.
void ListenerSet::deactivateAll() {
  for (const auto& registration : registrations_) registration->active = false;
  registrations_.clear();
}

void ListenerSet::deliver(const void* record) const {
  // The copy keeps every registration alive while callbacks cancel them.
  const std::vector<std::shared_ptr<Registration>> snapshot = registrations_;
  for (const auto& registration : snapshot) {
    // The flag is read just before each call, so a registration cancelled by an earlier callback
    // is skipped. One added during the walk is not in the copy and waits for the next delivery.
    if (registration->active) registration->fn(registration->ctx, record);
  }
}

namespace {

// The handle and the set share one registration, which lets a cancel through the handle reach the
// set and its copies. The host owns the handle; the application gets a plain pointer, or null on
// failure.
ov_listener* addListener(ov_host_handle* host, ListenerKind kind, ov_listener_fn fn, void* ctx) {
  if (host == nullptr) {
    fail(OV_STATUS_INVALID_ARGUMENT, "host is NULL");
    return nullptr;
  }
  if (fn == nullptr) {
    fail(OV_STATUS_INVALID_ARGUMENT, "fn is NULL");
    return nullptr;
  }
  try {
    auto registration = std::make_shared<Registration>(Registration{true, fn, ctx});
    auto handle = std::make_unique<ov_listener>(ov_listener{host, kind, registration});
    // The kind serves as the index into the host's sets, so the enum values must match their
    // order.
    host->listeners[std::size_t(kind)]->add(std::move(registration));
    host->handles.push_back(std::move(handle));
    return host->handles.back().get();
  } catch (...) {
    internalError("out of memory");
    return nullptr;
  }
}

}  // namespace
}  // namespace orvelune::capi

using orvelune::capi::ListenerKind;

extern "C" {

OV_CAPI_EXPORT ov_listener* ov_host_on_media_event(ov_host_handle* host, ov_listener_fn fn, void* ctx) {
  return orvelune::capi::addListener(host, ListenerKind::Media, fn, ctx);
}

OV_CAPI_EXPORT ov_listener* ov_host_on_eval_event(ov_host_handle* host, ov_listener_fn fn, void* ctx) {
  return orvelune::capi::addListener(host, ListenerKind::Eval, fn, ctx);
}

OV_CAPI_EXPORT ov_listener* ov_host_on_frame_timed(ov_host_handle* host, ov_listener_fn fn, void* ctx) {
  return orvelune::capi::addListener(host, ListenerKind::FrameTimed, fn, ctx);
}

OV_CAPI_EXPORT ov_listener* ov_host_on_first_drawable(ov_host_handle* host, ov_listener_fn fn, void* ctx) {
  // A NULL host passes this test on purpose of order: addListener reports it, and testHooks is
  // read only from a real host.
  if (host != nullptr && !host->testHooks) {
    orvelune::capi::failUnsupportedHook();
    return nullptr;
  }
  return orvelune::capi::addListener(host, ListenerKind::FirstDrawable, fn, ctx);
}

// The handle is deleted here, so the application must not use it or cancel it again. NULL is
// ignored.
OV_CAPI_EXPORT void ov_listener_cancel(ov_listener* listener) {
  if (listener == nullptr) return;
  ov_host_handle& host = *listener->host;
  // Cleared before removal, so a delivery already walking its copy skips this registration.
  listener->registration->active = false;
  host.listeners[std::size_t(listener->kind)]->remove(listener->registration.get());
  // Erasing the owner deletes the handle.
  std::erase_if(host.handles, [&](const auto& handle) { return handle.get() == listener; });
}

}  // extern "C"
