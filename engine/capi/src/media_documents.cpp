// The builders of the documents the media facade pushes, one per family that
// owns a document.
#include <nlohmann/json.hpp>

#include "media_facade.h"
#include "media_outputs.h"
#include "media_recording.h"

namespace orvelune::capi {

MediaDocuments mediaDocuments() {
  MediaDocuments documents;
  documents.audio = audioStateDocument;
  documents.live = liveStateDocument;
  documents.output = [](MediaState& state) { return outputStateDocument(*state.renderer.lock()); };
  documents.recording = recordingStateDocument;
  return documents;
}

}  // namespace orvelune::capi
