// The tool arms of `call`, one function per tool, and what they share.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "ov_mcp/controller/executor.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/oneshot.h"

namespace ov_mcp::controller::tools {

// A reply channel looked at without waiting: the outer none while no answer
// has come, the inner none when it was closed without one.
template <class T>
std::optional<std::optional<T>> look_at(ov_model::oneshot::Receiver<T>& receiver) {
  return receiver.wait_until(std::chrono::steady_clock::now());
}

inline ov_model::Intent service(ov_model::ServiceIntent intent) {
  return ov_model::intent::Services{std::move(intent)};
}
inline ov_model::Intent performance(ov_model::perform_controller::Intent intent) {
  return ov_model::intent::Perform{std::move(intent)};
}

// Looks.
Answer list_looks(Executor& executor, const Json& arguments);
Answer get_look(Executor& executor, const Json& arguments);
Answer apply_look(Executor& executor, const Json& arguments);
Answer save_look(Executor& executor, const Json& arguments);
Answer explore(Executor& executor, const Json& arguments);
Answer history(Executor& executor, const Json& arguments);

// Settings, macros and triggers.
Answer list_settings(Executor& executor, const Json& arguments);
Answer get_settings(Executor& executor, const Json& arguments);
Answer set_settings(Executor& executor, const Json& arguments);
Answer reset_settings(Executor& executor, const Json& arguments);
Answer set_macros(Executor& executor, const Json& arguments);
Answer fire_trigger(Executor& executor, const Json& arguments);

// Modulators.
Answer set_modulator(Executor& executor, const Json& arguments);
Answer remove_modulator(Executor& executor, const Json& arguments);

// Media, live sources and playback.
Answer open_media(Executor& executor, const Json& arguments);
Answer list_live_sources(Executor& executor, const Json& arguments);
Answer start_live_source(Executor& executor, const Json& arguments);
Answer stop_live_source(Executor& executor, const Json& arguments);
Answer set_source_b(Executor& executor, const Json& arguments);
Answer playback(Executor& executor, const Json& arguments);

// Outputs, sound and recording.
Answer set_outputs(Executor& executor, const Json& arguments);
Answer set_audio_source(Executor& executor, const Json& arguments);
Answer place_song(Executor& executor, const Json& arguments);
Answer record(Executor& executor, const Json& arguments);

// Exports and the render queue.
Answer export_(Executor& executor, const Json& arguments);
Answer enqueue_renders(Executor& executor, const Json& arguments);
Answer get_render_queue(Executor& executor, const Json& arguments);
Answer control_render_queue(Executor& executor, const Json& arguments);

}  // namespace ov_mcp::controller::tools
