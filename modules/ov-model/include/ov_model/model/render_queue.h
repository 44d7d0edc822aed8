// The render queue: movies rendered one after another through a look, each
// into a hidden work file beside its destination that is moved into place,
// never over an existing file, when the render is done. Runs on the UI
// thread; the export sessions report through their event channels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ov_host/event_queue.h"
#include "ov_host/evaluate.h"
#include "ov_host/export.h"
#include "ov_host/host.h"
#include "ov_model/model/bank.h"
#include "ov_model/session/id.h"

namespace ov_model::render_queue {

using ov_host::HostResult;

enum class JobState : std::uint8_t { Waiting = 0, Rendering = 1, Completed = 2, Cancelled = 3, Failed = 4 };

struct Job {
  std::filesystem::path source;
  std::filesystem::path destination;  // the path written once completed
  std::string look;
  std::string treatment;
  std::filesystem::path work_path;
  ov_host::ExportRequest request;
  std::optional<std::string> message;
  std::shared_ptr<const Bank> values;  // one copy for a whole batch
  session::Id id;
  double progress = 0;
  std::unique_ptr<ov_host::ExportSession> session;
  std::optional<ov_host::Receiver<ov_host::ExportEvent>> events;
  std::shared_ptr<ov_host::ExportEvaluate> evaluator;
  JobState state = JobState::Waiting;

  bool unfinished() const { return state < JobState::Completed; }
  // A cancelled render stays active until its session reports its end.
  bool active() const { return state == JobState::Rendering || (state == JobState::Cancelled && session); }
};

inline constexpr std::size_t kMaxUnfinished = 64;

// The conditions `update` waits for, as bits of one word.
inline constexpr std::uint32_t kAnotherExport = 0x100;
inline constexpr std::uint32_t kLiveOutput = 0x10000;
inline constexpr std::uint32_t kTooWarm = 0x1000000;

struct RenderQueue {
  std::vector<Job> jobs;  // in queueing order, finished ones included
  std::optional<std::string> error;
  std::optional<std::string> waiting;  // why nothing renders now
  bool paused = false;

  // Every pair is checked before any is prepared; a refusal adds nothing.
  HostResult<void> enqueue(const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& pairs,
                           ov_host::Host& host, const Bank& values,
                           std::shared_ptr<ov_host::ExportEvaluate> evaluator, ov_host::ExportRequest request,
                           const std::string& look, const std::string& treatment);
  // Takes the sessions' events, then pauses, resumes or starts a job.
  HostResult<void> update(std::uint32_t conditions);
  HostResult<void> retry(const session::Id& id, ov_host::Host& host);
  // None cancels every unfinished job.
  HostResult<void> cancel(const std::optional<session::Id>& id);

 private:
  void finish(Job& job, const std::optional<ov_host::HostError>& error);
  void place(Job& job);
};

struct PreparedRender {
  std::filesystem::path temporary_path;
  std::unique_ptr<ov_host::ExportSession> session;
  ov_host::Receiver<ov_host::ExportEvent> events;
};

// "prores", "prores4444", "h264" or "hevc", exactly.
std::optional<ov_host::ExportCodec> codec(std::string_view name);

// The codec of a movie export that asked for none: `current`, unless the
// name says MPEG-4 (.mp4, .m4v), which can't hold ProRes: then H.264.
ov_host::ExportCodec codec_for_name(const std::filesystem::path& destination, ov_host::ExportCodec current);

// The path as the file system resolves it, also for a file not yet there:
// its folder resolved and the name joined; unresolvable paths unchanged.
std::filesystem::path canonical(const std::filesystem::path& path);

// Prepares, without starting, a session that writes a hidden work file in
// the destination's folder.
HostResult<PreparedRender> prepare(ov_host::Host& host, const std::filesystem::path& source,
                                   const std::filesystem::path& destination, const Bank& values,
                                   std::shared_ptr<ov_host::ExportEvaluate> evaluator,
                                   const ov_host::ExportRequest& request);

}  // namespace ov_model::render_queue
