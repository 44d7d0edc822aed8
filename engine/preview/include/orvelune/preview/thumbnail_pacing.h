// While the live picture keeps the GPU busy, thumbnails take only a share of
// it. A software device runs one command buffer at a time, so every moment
// a thumbnail spends on it is a moment the picture waits: after one that
// took d seconds, the next starts no sooner than d × (1 − share) / share
// later. Once the picture rests, they run back to back.
#pragma once

#include <algorithm>
#include <limits>

namespace orvelune::preview {

class ThumbnailPacing {
 public:
  static constexpr double kShare = 0.25;
  // Longer than a display interval, shorter than anyone notices: a picture
  // committed this recently means the live picture is still running.
  static constexpr double kBusyWindow = 0.25;
  // A thumbnail far longer than that (its first pipelines, a device the
  // whole machine is loading) holds the next back only this much.
  static constexpr double kLongestCounted = 1.0;

  void previewCommitted(double now) { lastPreview_ = now; }
  void thumbnailDone(double now, double gpuSeconds) {
    const double counted = std::clamp(gpuSeconds, 0.0, kLongestCounted);
    resumeAt_ = std::max(resumeAt_, now + counted * (1.0 - kShare) / kShare);
  }
  bool liveBusy(double now) const { return now - lastPreview_ < kBusyWindow; }
  bool mayStart(double now) const { return !liveBusy(now) || now >= resumeAt_; }
  // When a thumbnail held back now may go, whichever comes first.
  double nextChance() const { return std::min(resumeAt_, lastPreview_ + kBusyWindow); }

 private:
  double resumeAt_ = 0.0;
  double lastPreview_ = -std::numeric_limits<double>::infinity();
};

}  // namespace orvelune::preview
