// The movie reader that decodes held input frames, used on the renderer's
// input-timing queue only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "orvelune/media/movie_frame_reader.h"

namespace orvelune::preview {

struct InputReader {
  std::unique_ptr<media::OVLMovieFrameReader> reader;
  std::filesystem::path url;
  std::uint64_t generation = 0;
  std::string error;

  void forget() {
    reader.reset();
    url.clear();
  }
};

}  // namespace orvelune::preview
