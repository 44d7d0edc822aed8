// The builders of the documents the media facade pushes, one per family that
// owns a document.
#include <nlohmann/json.hpp>

#include "media_facade.h"

namespace orvelune::capi {

MediaDocuments mediaDocuments() {
  MediaDocuments documents;
  documents.audio = audioStateDocument;
  documents.live = liveStateDocument;
  return documents;
}

}  // namespace orvelune::capi
