// A private PulseAudio daemon with a null sink for tests that need a real
// sound server; its monitor source hears what is played into the sink.
#pragma once

#include <chrono>

#include "orvelune/testing/pulse_server.h"
#include "sound_server.h"

namespace orvelune::media::test {

class SoundServer : public test_support::PulseServer {
 public:
  // The process keeps one connection to the sound server across tests: it
  // must have seen this server go before the next test, or that test still
  // finds this server's devices.
  ~SoundServer() {
    stop();
    auto connection = detail::soundServer();
    connection->waitFor(
        [&] {
          pa_context* context = connection->context();
          return context == nullptr || pa_context_get_state(context) != PA_CONTEXT_READY;
        },
        std::chrono::seconds(10));
  }
};

}  // namespace orvelune::media::test
