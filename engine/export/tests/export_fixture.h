// Exports of tiny generated clips through the shared engine on the test
// device, run to their end with the main queue pumped, and what ffprobe and
// ffmpeg find in the results.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "orvelune/export/export_session.h"
#include "shared_engine.h"

namespace orvelune::media::test {

// Pumps the main queue until `done` holds (checked every few milliseconds,
// whether or not anything was posted) or the time is up.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

struct ExportOutcome {
  bool finished = false;
  std::optional<Error> error;
  std::vector<std::string> warnings;
  std::vector<double> progress;  // as the progress callback saw it
  std::vector<std::pair<int, int>> previewSizes;
};

class ExportTest : public gpu::testing::EngineTest {
 protected:
  void SetUp() override;

  // A configuration for `source` → `destination` with a look that passes
  // pictures through unchanged; callbacks fill `outcome`.
  OVLExportSession::Configuration configuration(const std::filesystem::path& source,
                                                const std::filesystem::path& destination,
                                                OVLExportCodec codec = OVLExportCodec::ProRes422HQ);
  // Starts the session and pumps the main queue until the completion ran
  // and the session's work let go of it.
  void runToEnd(const std::shared_ptr<OVLExportSession>& session);
  // Pumps until `session` is held by the caller alone: its queues are idle
  // and it can go before the engine does.
  void settle(const std::shared_ptr<OVLExportSession>& session);
  std::shared_ptr<OVLExportSession> start(OVLExportSession::Configuration configuration);

  std::shared_ptr<gpu::Engine> sharedEngine;
  std::filesystem::path folder;
  ExportOutcome outcome;
};

// The session ended with `code` and `message` of the export's domain.
void expectExportError(const ExportOutcome& outcome, long code, const std::string& message);

// A clip made once per recipe: `seconds` of testsrc2 at `size` and `rate`,
// H.264 in MP4 or MOV, with AAC sound of `sound` (lavfi source; empty: no
// sound).
std::filesystem::path testClip(double seconds, const std::string& size = "64x48", const std::string& rate = "25",
                               const std::string& sound = "sine=frequency=440:sample_rate=44100",
                               const std::string& extension = ".mp4", const std::string& extra = "");

// "key=value" pairs of ffprobe's view of one stream ("v:0", "a:0") or of the
// container ("format").
std::map<std::string, std::string> probe(const std::filesystem::path& file, const std::string& what);
int streamCount(const std::filesystem::path& file, const std::string& type);  // "v" or "a"
// The digests of every packet of the first sound track.
std::string audioPacketDigests(const std::filesystem::path& file);
// The MD5 of each decoded video frame, one a line.
std::string videoFrameDigests(const std::filesystem::path& file);
// Video frame `index` as 8-bit RGB, averaged down to 16 × 12 (edges
// differ after chroma subsampling twice; colours must not). Alpha is
// dropped first: scaling straight from a picture with alpha garbles it.
std::vector<unsigned char> frameRgb(const std::filesystem::path& file, int index = 0);
// Mean absolute difference of two such pictures.
double meanDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b);
// Seconds of movie time before the first sound is heard (a sound track that
// starts late counts as silent before it).
double firstSoundAt(const std::filesystem::path& file);
// Writes `text` to `path`; returns the path.
std::filesystem::path writeText(const std::filesystem::path& path, const std::string& text);

}  // namespace orvelune::media::test
