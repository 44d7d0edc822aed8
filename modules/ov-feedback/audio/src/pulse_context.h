// One connection to the PulseAudio server: a threaded main loop and a
// context. Every stream of this library (playback now, capture later) lives
// on such a connection; its callbacks run on the loop's thread with the
// loop's lock held, and other threads take that lock through Lock.
#pragma once

#include <pulse/context.h>
#include <pulse/thread-mainloop.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "ov_core/result.h"
#include "ov_audio/pcm_player.h"

namespace ov_audio::pulse {

class Context {
 public:
  // Connects without starting a server. Gives up after `timeout`.
  static ov_core::Result<std::unique_ptr<Context>, AudioError> connect(std::string_view application_name,
                                                                       std::chrono::milliseconds timeout);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  class Lock {
   public:
    explicit Lock(Context& context) : loop_(context.loop_) { pa_threaded_mainloop_lock(loop_); }
    ~Lock() { pa_threaded_mainloop_unlock(loop_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    pa_threaded_mainloop* loop_;
  };

  pa_context* context() const { return context_; }
  // With the lock held: whether the server is still there.
  bool ready() const;
  // With the lock held: the context's last error as text.
  std::string last_error() const;

 private:
  Context() = default;

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
};

}  // namespace ov_audio::pulse
