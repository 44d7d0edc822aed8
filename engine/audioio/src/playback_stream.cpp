#include "playback_stream.h"

namespace orvelune::media::detail {
namespace {

constexpr auto kStartLimit = std::chrono::seconds(5);

}  // namespace

pa_stream* connectPlaybackStream(SoundServerBackend& backend, const char* name, const char* role,
                                 std::uint32_t rate, std::uint8_t channels, std::uint32_t latencyMilliseconds,
                                 pa_stream_request_cb_t write, void* context, std::string* reason) {
  if (!backend.ensureConnected()) {
    *reason = backend.connectProblem();
    return nullptr;
  }
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, rate, channels};
  pa_stream* stream = nullptr;
  {
    LoopLock lock(backend.loop());
    pa_context* server = backend.context();
    if (server == nullptr) return nullptr;
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, role);
    stream = pa_stream_new_with_proplist(server, name, &spec, nullptr, properties);
    pa_proplist_free(properties);
    if (stream == nullptr) {
      *reason = pa_strerror(pa_context_errno(server));
      return nullptr;
    }
    if (write != nullptr) pa_stream_set_write_callback(stream, write, context);
    pa_buffer_attr attributes{};
    attributes.maxlength = std::uint32_t(-1);
    attributes.tlength = std::uint32_t(pa_usec_to_bytes(latencyMilliseconds * PA_USEC_PER_MSEC, &spec));
    attributes.prebuf = std::uint32_t(-1);
    attributes.minreq = std::uint32_t(-1);
    attributes.fragsize = std::uint32_t(-1);
    if (pa_stream_connect_playback(stream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0) {
      *reason = pa_strerror(pa_context_errno(server));
      dropPlaybackStream(stream);
      return nullptr;
    }
  }
  const bool settled = backend.waitFor(
      [&] {
        const pa_stream_state_t state = pa_stream_get_state(stream);
        return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
      },
      kStartLimit);
  LoopLock lock(backend.loop());
  if (settled && pa_stream_get_state(stream) == PA_STREAM_READY) return stream;
  pa_context* server = backend.context();
  *reason = !settled ? "the sound server does not answer" : server != nullptr ? pa_strerror(pa_context_errno(server)) : "";
  dropPlaybackStream(stream);
  return nullptr;
}

void dropPlaybackStream(pa_stream*& stream) {
  if (stream == nullptr) return;
  pa_stream_set_write_callback(stream, nullptr, nullptr);
  if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) pa_stream_disconnect(stream);
  pa_stream_unref(stream);
  stream = nullptr;
}

}  // namespace orvelune::media::detail
