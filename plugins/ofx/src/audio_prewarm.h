// Starts the sound analysis of a file in the background, so that the first
// render that listens to it finds it ready.
#pragma once

#include <string>

namespace orvelune::ofx {

// Returns at once; a failure only writes a log line.
void prewarmAudioFile(const std::string& path);

}  // namespace orvelune::ofx
