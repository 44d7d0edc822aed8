// Errors of the host's sound work (song mux, audio input).
#pragma once

#include <string>

namespace orvelune::media {

inline constexpr const char* kAudioErrorDomain = "studio.quillfen.orvelune.audio";

struct AudioError {
  std::string domain = kAudioErrorDomain;
  int code = 1;
  std::string message;
};

}  // namespace orvelune::media
