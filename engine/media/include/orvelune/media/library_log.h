// FFmpeg's own messages ("moov atom not found", "Format not on whitelist")
// belong in the engine log, category "media": the program already tells the
// user, in one line, what went wrong.
#pragma once

namespace orvelune::media {

// Sends FFmpeg's errors to the engine log instead of the process's error
// stream and drops its chatter. Call before any use of the FFmpeg libraries;
// calls after the first do nothing.
void routeLibraryLog();

}  // namespace orvelune::media
