/*
 * Opens a connection to the sound server and blocks until it is ready, has failed or has run out
 * of time. The PulseAudio loop runs on its own thread; its callbacks only signal, while connect
 * waits under the loop's lock and decides from the context's state. A failed step drops the
 * half-built Context, so the destructor copes with members that are still null.
 */
#include "pulse_context.h"

#include <pulse/error.h>
#include <pulse/proplist.h>
#include <pulse/rtclock.h>
#include <pulse/timeval.h>

namespace ov_audio::pulse {
namespace {

// Lives on connect's stack, so the timer that points to it must be freed before connect returns.
struct Waiting {
  pa_threaded_mainloop* loop;
  bool timed_out = false;
};

void on_state(pa_context*, void* userdata) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(userdata), 0); }

void on_timeout(pa_mainloop_api*, pa_time_event*, const timeval*, void* userdata) {
  auto* waiting = static_cast<Waiting*>(userdata);
  waiting->timed_out = true;
  pa_threaded_mainloop_signal(waiting->loop, 0);
}

}  // namespace

ov_core::Result<std::unique_ptr<Context>, AudioError> Context::connect(std::string_view application_name,
                                                                       std::chrono::milliseconds timeout) {
  std::unique_ptr<Context> self(new Context);
  self->loop_ = pa_threaded_mainloop_new();
  if (!self->loop_) return ov_core::err(AudioError{"sound output unavailable: cannot create the sound thread"});

  pa_proplist* properties = pa_proplist_new();
  // The view need not end in a zero byte, hence the copies.
  pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, std::string(application_name).c_str());
  self->context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(self->loop_),
                                                std::string(application_name).c_str(), properties);
  pa_proplist_free(properties);
  if (!self->context_) return ov_core::err(AudioError{"sound output unavailable: cannot create a sound context"});

  pa_context_set_state_callback(self->context_, on_state, self->loop_);
  // Never start a server of our own: without one, sounds are simply off.
  if (pa_context_connect(self->context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
    return ov_core::err(AudioError{"sound output unavailable: " + self->last_error()});
  if (pa_threaded_mainloop_start(self->loop_) < 0)
    return ov_core::err(AudioError{"sound output unavailable: cannot start the sound thread"});

  // Declared after `self`, so on an error return the lock is released before the Context is
  // destroyed; stopping the loop while holding it would deadlock.
  Lock lock(*self);
  Waiting waiting{self->loop_};
  pa_time_event* timer = pa_context_rttime_new(
      self->context_, pa_rtclock_now() + static_cast<pa_usec_t>(timeout.count()) * PA_USEC_PER_MSEC, on_timeout,
      &waiting);
  for (;;) {
    const pa_context_state_t state = pa_context_get_state(self->context_);
    if (state == PA_CONTEXT_READY) break;
    if (!PA_CONTEXT_IS_GOOD(state) || waiting.timed_out) {
      std::string reason = waiting.timed_out ? "the sound server does not answer" : self->last_error();
      if (timer) pa_threaded_mainloop_get_api(self->loop_)->time_free(timer);
      return ov_core::err(AudioError{"sound output unavailable: " + reason});
    }
    // Gives up the lock while asleep. A wake-up says nothing about its cause, so the state is read
    // again.
    pa_threaded_mainloop_wait(self->loop_);
  }
  if (timer) pa_threaded_mainloop_get_api(self->loop_)->time_free(timer);
  return self;
}

Context::~Context() {
  // Once the thread has stopped, no callback can run during the teardown. The loop goes last
  // because the context uses it.
  if (loop_) pa_threaded_mainloop_stop(loop_);
  if (context_) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
  }
  if (loop_) pa_threaded_mainloop_free(loop_);
}

bool Context::ready() const { return context_ && pa_context_get_state(context_) == PA_CONTEXT_READY; }

std::string Context::last_error() const { return pa_strerror(pa_context_errno(context_)); }

}  // namespace ov_audio::pulse
