// Creating and releasing the host, and the error conversion every operation
// shares.
#include "ov_host_native/native_host.h"

#include <unistd.h>

#include <string>

#include "completion.h"
#include "ov_core/native_core.h"
#include "ov_core/utf8.h"

namespace ov_host_native {

using ov_host::HostError;
using ov_host::HostErrorKind;

namespace {

// The process's first thread, which runs the engine's main queue.
bool on_main_thread() { return ::gettid() == ::getpid(); }

HostError internal(std::string message) { return {HostErrorKind::Internal, std::move(message)}; }

}  // namespace

HostResult<std::unique_ptr<NativeHost>> NativeHost::create(bool test_hooks, const HostApi& api) {
  if (!on_main_thread()) {
    return ov_core::err(
        HostError{HostErrorKind::InvalidArgument, "NativeHost is UI-thread only: create it on the main thread"});
  }
  const std::uint32_t version = api.core.capi_version();
  if (version != OV_CAPI_VERSION) {
    return ov_core::err(internal("native C ABI version " + std::to_string(version) + ", bindings expect " +
                                 std::to_string(OV_CAPI_VERSION)));
  }

  ov_host_config config{};
  config.size = sizeof config;
  config.gpu = {sizeof(ov_gpu_device), OV_GPU_BACKEND_DEFAULT, nullptr};
  config.enable_test_hooks = test_hooks ? 1 : 0;
  ov_host_handle* host = nullptr;
  if (const ov_status status = api.host_create(&config, &host); status != OV_STATUS_OK) {
    return ov_core::err(HostError::from_status(status, ov_core::last_error(api.core)));
  }
  if (host == nullptr) return ov_core::err(internal("ov_host_create succeeded without a host"));

  ov_media* media = nullptr;
  const ov_status status = api.media_create(host, &media);
  if (status != OV_STATUS_OK || media == nullptr) {
    // Read before the host goes, which may say something of its own.
    HostError error = status != OV_STATUS_OK ? HostError::from_status(status, ov_core::last_error(api.core))
                                             : internal(ov_core::last_error(api.core));
    api.host_destroy(host);
    return ov_core::err(std::move(error));
  }
  return std::unique_ptr<NativeHost>(new NativeHost(api, host, media));
}

NativeHost::NativeHost(const HostApi& api, ov_host_handle* host, ov_media* media)
    : api_(api), host_(host), media_(media) {}

NativeHost::~NativeHost() {
  // Requests in flight end first: their callers hear of it, and no
  // completion can name a context after this.
  abandon_completions();
  // The facade goes first, so that no notification arrives while its
  // subscription and the listeners are taken down.
  api_.media_destroy(media_);
  if (std::optional<Subscription> subscription = std::exchange(subscription_, std::nullopt)) {
    (void)api_.media_cancel(subscription->handle);
  }
  std::optional<Listeners> listeners = std::exchange(listeners_, std::nullopt);
  std::optional<Listeners> qa_listeners = std::exchange(qa_listeners_, std::nullopt);
  for (const std::optional<Listeners>* set : {&listeners, &qa_listeners}) {
    if (!*set) continue;
    for (ov_listener* handle : (*set)->handles) api_.listener_cancel(handle);
  }
  // Releases the evaluator's reference before the host itself goes.
  (void)api_.set_evaluator(host_, nullptr);
  api_.host_destroy(host_);
  // The sender contexts outlive every callback that could still name them.
}

HostResult<void> NativeHost::check(ov_status status) const {
  if (status == OV_STATUS_OK) return {};
  return ov_core::err(HostError::from_status(status, ov_core::last_error(api_.core)));
}

HostResult<std::string> NativeHost::taken_text(ov_string text) const {
  if (text.data == nullptr) return ov_core::err(internal(ov_core::last_error(api_.core)));
  std::string copy(text.data, text.length);
  api_.core.string_free(text);
  return copy;
}

}  // namespace ov_host_native
