// The recording-state document and recording file names.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <ctime>
#include <string>

namespace orvelune::capi {

class MediaState;

// "Orvelune yyyy-MM-dd HHmmss.mov", the time in UTC.
std::string recordingFileName(std::time_t now);
nlohmann::json recordingStateDocument(MediaState& state);

}  // namespace orvelune::capi
