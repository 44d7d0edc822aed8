// Fuzz target of the application's readers of the documents the engine
// interface hands over (presets, schema, live, sound, output, recording and
// camera-install documents). Each reads or refuses with a description that
// says where it stopped. The input's first byte picks the reader.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ov_core/native_core.h"
#include "ov_host/media_documents.h"
#include "ov_host/output_documents.h"

namespace {

namespace media = ov_host::media;

void require(bool condition) {
  if (!condition) std::abort();
}

template <class R>
void refusal_says_where(const R& read) {
  if (!read) require(read.error().find(" at line ") != std::string::npos);
}

template <class R>
void refusal_is_described(const R& read) {
  if (!read) require(!read.error().message.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 15) {
    case 0: refusal_is_described(ov_core::read_presets(text)); break;
    case 1: refusal_is_described(ov_core::read_schema(text)); break;
    case 2: refusal_says_where(media::read_live_source(text)); break;
    case 3: refusal_says_where(media::read_live_sources(text)); break;
    case 4: refusal_says_where(media::read_live_state(text)); break;
    case 5: refusal_says_where(media::read_screen_sources(text)); break;
    case 6: refusal_says_where(media::read_audio_state(text)); break;
    case 7: refusal_says_where(media::read_audio_devices(text)); break;
    case 8: refusal_says_where(media::read_numbers(text)); break;
    case 9: refusal_says_where(media::read_audio_event(text)); break;
    case 10: refusal_says_where(media::read_output_state(text)); break;
    case 11: refusal_says_where(media::read_output_capabilities(text)); break;
    case 12: refusal_says_where(media::read_screens(text)); break;
    case 13: refusal_says_where(media::read_recording_state(text)); break;
    case 14: refusal_says_where(media::read_camera_install_state(text)); break;
  }
  return 0;
}
