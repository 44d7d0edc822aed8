// The launch run: the command line's inputs and outputs turned into intents
// of the windowed application. It restores the saved outputs, loads Source B,
// switches the asked outputs on, and starts a live input found by kind and
// name; with a recording path it records that input for a set time and
// then quits. Its waits are timers on the UI thread; nothing blocks.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ov_app/launch_options.h"
#include "ov_app/windowed/ending.h"

namespace ov_views::model_host {
class ModelHost;
}

namespace ov_app::source_launch {

using ov_views::model_host::ModelHost;

// The search for the live source and its first frame share one limit, the
// window's first picture of it, the recording and its finishing each have
// another; each counts from the run's last progress, and the engine's
// kernels made or done compiling are progress.
inline constexpr double kDeadlineSeconds = 30;
inline constexpr double kPollSeconds = 0.1;
inline constexpr double kDefaultRecordSeconds = 4;

class LiveRun;

// Dispatches the immediate intents and, with --live, starts the live run,
// which lives as long as the returned handle (none without --live).
std::unique_ptr<LiveRun> start(ModelHost& host, const LaunchOptions& options, Ending ending = Ending::process());

// Asks the model to stop and finish the recording.
void stop_recording(ModelHost& host);

enum class Stage { Searching, WaitingForFrame, Recording, Stopping, Finished, Ended };

class LiveRun {
 public:
  ~LiveRun();
  LiveRun(const LiveRun&) = delete;
  LiveRun& operator=(const LiveRun&) = delete;
  Stage stage() const;

 private:
  struct State;
  friend std::unique_ptr<LiveRun> start(ModelHost&, const LaunchOptions&, Ending);
  explicit LiveRun(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace ov_app::source_launch
