// Installing and replacing the application's event senders: the engine's
// listeners and the facade's subscription, each with its own sender context.
#include "host_events.h"
#include "ov_core/native_core.h"
#include "ov_host_native/native_host.h"

namespace ov_host_native {

using ov_host::HostError;
using ov_host::HostErrorKind;

// Registers the callbacks one by one with a shared context. The sender is copied, so the caller
// can still use its own for the subscription.
HostResult<NativeHost::Listeners> NativeHost::register_listeners(const ov_host::HostEventSender& sender,
                                                                 std::span<const Registration> registrations) {
  Listeners listeners{{}, std::make_unique<SenderContext>(SenderContext{sender})};
  // Taken from the heap object, so the address still holds after listeners is moved out to the
  // caller.
  void* context = &listeners.context->sender;
  for (const Registration& registration : registrations) {
    ov_listener* handle = registration.add(host_, registration.fn, context);
    if (handle == nullptr) {
      // The message is read before anything is cancelled, because a further engine call could
      // replace the last error. If the third of three registrations fails, the two handles already
      // collected are cancelled.
      HostError error{HostErrorKind::Internal, ov_core::last_error(api_.core)};
      (void)release_listeners(std::move(listeners));
      return ov_core::err(std::move(error));
    }
    listeners.handles.push_back(handle);
  }
  return listeners;
}

// The parameter owns the context, which is freed on return, after the loop has gone through the
// handles.
HostResult<void> NativeHost::release_listeners(Listeners listeners) {
  // Cancelling cannot fail here, so the context goes with its listeners.
  for (ov_listener* handle : listeners.handles) api_.listener_cancel(handle);
  return {};
}

// Stores the new subscription first and then cancels the old one. When the cancel succeeds, the
// old context is freed as the local goes out of scope.
void NativeHost::replace_subscription(std::optional<Subscription> next) {
  std::optional<Subscription> old = std::exchange(subscription_, std::move(next));
  if (!old) return;
  // A subscription that would not end may still call into its context.
  if (api_.media_cancel(old->handle) != OV_STATUS_OK) contexts_.push_back(std::move(old->context));
}

// Builds the whole new set in locals and touches the members only when nothing more can fail, so
// an early return leaves the earlier sender installed.
HostResult<void> NativeHost::set_event_sender(std::optional<ov_host::HostEventSender> sender) {
  std::optional<Listeners> next;
  std::optional<Subscription> subscription;
  if (sender) {
    const Registration registrations[] = {
        {api_.on_media_event, events::on_media_event},
        {api_.on_eval_event, events::on_eval_event},
        {api_.on_frame_timed, events::on_frame_timed},
    };
    auto registered = register_listeners(*sender, registrations);
    if (!registered) return ov_core::err(registered.error());

    // The sender can be moved now, since the listeners hold their own copy. The subscription gets
    // a separate context because it is cancelled separately and its context may have to be kept
    // longer.
    auto context = std::make_unique<SenderContext>(SenderContext{std::move(*sender)});
    ov_media_subscription* handle = nullptr;
    const ov_status status = api_.media_subscribe(media_, events::notify, &context->sender, &handle);
    if (status != OV_STATUS_OK || handle == nullptr) {
      // A failed status decides the kind of error; an OK status without a handle has no kind to
      // give and becomes Internal.
      HostError error = status != OV_STATUS_OK ? HostError::from_status(status, ov_core::last_error(api_.core))
                                               : HostError{HostErrorKind::Internal, ov_core::last_error(api_.core)};
      context.reset();
      (void)release_listeners(std::move(*registered));
      return ov_core::err(std::move(error));
    }
    next = std::move(*registered);
    subscription = Subscription{handle, std::move(context)};
  }
  // The new ones are in place before the old ones end.
  replace_subscription(std::move(subscription));
  // Empty on the first install, and then there is nothing to release.
  std::optional<Listeners> old = std::exchange(listeners_, std::move(next));
  if (old) return release_listeners(std::move(*old));
  return {};
}

// The same build-then-swap order as set_event_sender, with a single listener and no subscription.
HostResult<void> NativeHost::set_qa_event_sender(std::optional<ov_host::HostEventSender> sender) {
  std::optional<Listeners> next;
  if (sender) {
    const Registration registrations[] = {{api_.on_first_drawable, events::on_first_drawable}};
    auto registered = register_listeners(*sender, registrations);
    if (!registered) return ov_core::err(registered.error());
    next = std::move(*registered);
  }
  std::optional<Listeners> old = std::exchange(qa_listeners_, std::move(next));
  if (old) return release_listeners(std::move(*old));
  return {};
}

}  // namespace ov_host_native
