// One movie export inside the engine, as the application drives it, and the
// engine's two ways back into the application: the look of each exported
// frame and the export's events.
#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include "ov_host/event_queue.h"
#include "ov_host/export.h"
#include "ov_host_native/host_api.h"
#include "preview_evaluator.h"

namespace ov_host_native {

// Set when a frame's look could not be evaluated, so that the export does
// not finish as if every frame had the look asked for.
using EvaluationFailed = std::shared_ptr<std::atomic<bool>>;

struct ExportEvaluatorContext final : EvaluatorContext {
  ExportEvaluatorContext(std::shared_ptr<ov_host::ExportEvaluate> object, EvaluationFailed failed)
      : object(std::move(object)), failed(std::move(failed)) {}
  std::shared_ptr<ov_host::ExportEvaluate> object;
  EvaluationFailed failed;
};

// The context of the engine's export events.
struct ExportEvents {
  ov_host::Sender<ov_host::ExportEvent> sender;
  EvaluationFailed failed;
};

// ctx is an ExportEvaluatorContext. Runs on the export's thread; anything
// malformed or thrown gives false, the look the export was prepared with.
bool evaluate_export(void* ctx, double* values, std::uint64_t count, double seconds);

// ctx is an ExportEvents. Kinds it does not know are ignored.
void notify_export(void* ctx, const ov_export_event* event);

class NativeExport final : public ov_host::ExportSession {
 public:
  static ov_host::HostResult<std::unique_ptr<ov_host::ExportSession>> create(
      const HostApi& api, ov_host_handle* host, const std::optional<ov_host::ExportSource>& source,
      const ov_host::ExportRequest& request, std::shared_ptr<ov_host::ExportEvaluate> evaluate,
      ov_host::Sender<ov_host::ExportEvent> events);
  // The engine's export goes first: after it no event can name the context.
  ~NativeExport() override;
  NativeExport(const NativeExport&) = delete;
  NativeExport& operator=(const NativeExport&) = delete;

  ov_host::HostResult<void> start() override;
  ov_host::HostResult<void> cancel() override;
  ov_host::HostResult<void> set_paused(bool paused) override;
  ov_host::HostResult<void> set_background(bool background) override;
  ov_host::HostResult<ov_host::ExportProgress> state() override;

 private:
  NativeExport(const HostApi& api, ov_host::ExportRequest request, ov_export* handle,
               std::unique_ptr<ExportEvents> events);
  ov_host::HostResult<void> check(ov_status status) const;

  const HostApi api_;
  const ov_host::ExportRequest request_;
  ov_export* handle_;
  std::unique_ptr<ExportEvents> events_;
};

}  // namespace ov_host_native
