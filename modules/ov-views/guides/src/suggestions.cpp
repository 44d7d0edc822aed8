/*
 * Keeps the state of the suggestions and decides what each step leads to, leaving rendering and
 * redrawing to the caller. begin_refresh clears old results and describes what to render: the
 * neutral values first, then the looks that belong to the focus. complete pairs the frames with
 * those looks, measures them, ranks them by distance to the reference and selects the nearest. The
 * generation number ties a reply to its pass, and a refresh asked for during a pass waits until
 * that pass ends.
 */
#include "ov_views/guides/suggestions.h"

#include <QImage>
#include <algorithm>
#include <cmath>

#include "ov_model/model/model.h"

namespace ov_views::shell::guides::reference {

std::string_view focus_label(ReferenceFocus focus) {
  switch (focus) {
    case ReferenceFocus::ScreenTexture: return "Screen texture";
    case ReferenceFocus::CameraAndTape: return "Camera & tape";
    case ReferenceFocus::CreativeBending: return "Creative bending";
  }
  return "Screen texture";
}

// The names are matched exactly against the names of the looks, so renaming a look takes it out of
// the suggestions.
const std::array<std::string_view, 8>& candidate_names(ReferenceFocus focus) {
  static constexpr std::array<std::string_view, 8> screen = {
      "CRT Composite", "CRT S-Video",    "CRT RGB",           "CRT Monochrome",
      "Pro Monitor",   "Living Room TV", "Aperture-Grille TV", "Filmed CRT (Close-Up)"};
  static constexpr std::array<std::string_view, 8> camera = {
      "VHS-C on CRT",  "VHS-C Low Light",      "Video8 on CRT", "Hi8 Camcorder",
      "MiniDV on CRT", "Tape Capture (No TV)", "VHS Tape",      "Worn Dub"};
  static constexpr std::array<std::string_view, 8> creative = {
      "Orvelune",   "Rainbow Crystal", "Archer Lines", "Contour Decoder",
      "Dream Smear", "Neon Overdrive", "Outline Echo", "Carrier Stipple"};
  switch (focus) {
    case ReferenceFocus::ScreenTexture: return screen;
    case ReferenceFocus::CameraAndTape: return camera;
    case ReferenceFocus::CreativeBending: return creative;
  }
  return screen;
}

PixelSize preview_size(std::uint32_t width, std::uint32_t height) {
  // The result fits within 640x384. For 1920x1080 the width 682 is cut to 640 and the height is
  // 360; for 1080x1920 the width is 216 and the height is cut to 384.
  const double aspect = double(width) / std::max<double>(height, 1);
  const double w = std::clamp(384 * aspect, 1.0, 640.0);
  const double h = std::clamp(640 / std::max(aspect, 0.1), 1.0, 384.0);
  return {std::uint32_t(w), std::uint32_t(h)};
}

double texture_distance(const ov_model::ReferenceTexture& r, const ov_model::ReferenceTexture& c) {
  // Lower is nearer, and 0 means all four measures agree. Differences of 0.1, 0.2, 0.2 and 0.2
  // give 0.3 + 0.1 + 0.07 = 0.47.
  return (std::abs(r.horizontal_detail - c.horizontal_detail) + std::abs(r.vertical_detail - c.vertical_detail)) +
         0.5 * std::abs(r.fine_detail - c.fine_detail) + 0.35 * std::abs(r.colourfulness - c.colourfulness);
}

std::vector<ov_model::looks::Look> candidate_looks(const std::vector<ov_model::looks::Look>& looks,
                                                   ReferenceFocus focus) {
  std::vector<ov_model::looks::Look> found;
  for (std::string_view name : candidate_names(focus)) {
    const auto look = std::ranges::find_if(looks, [&](const ov_model::looks::Look& l) { return l.name == name; });
    // A name without a look is skipped, so the list may be shorter than eight or empty.
    if (look != looks.end()) found.push_back(*look);
  }
  return found;
}

void rank(std::vector<Candidate>& candidates) {
  std::ranges::stable_sort(candidates, [](const Candidate& a, const Candidate& b) {
    // strong_order gives even NaN a fixed place, whereas a plain less-than could break the sort's
    // ordering rule. Equal scores fall back to the name.
    if (const auto order = std::strong_order(a.score, b.score); order != 0) return order < 0;
    return a.look.name < b.look.name;
  });
}

Suggestions::Begun Suggestions::begin_refresh(const ov_model::model::Model& model) {
  if (rendering) {
    // Several requests during one pass collapse into a single flag, and complete() then answers
    // RefreshAgain once.
    refresh_queued = true;
    return {};
  }
  ++generation;
  candidates.clear();
  selected.reset();
  original_image.reset();
  message.reset();
  if (!reference) return {.redraw = true, .render = std::nullopt};
  if (model.media.kind == ov_host::MediaKind::None) {
    message = std::string(kNoFootage);
    return {.redraw = true, .render = std::nullopt};
  }
  RenderRequest request;
  request.pass = Pass{generation, candidate_looks(model.looks, focus), *reference};
  // The neutral frame must come first. complete() takes frame 0 as the original and frame i + 1 as
  // look i.
  request.sets.push_back(model.neutral_values);
  for (const ov_model::looks::Look& look : request.pass.looks) request.sets.push_back(look.values);
  request.size = preview_size(model.media.width, model.media.height);
  return {.redraw = true, .render = std::move(request)};
}

void Suggestions::refused(std::string_view error) { message = std::string(kPreviewsUnavailable) + std::string(error); }

Suggestions::Completed Suggestions::complete(const Pass& pass,
                                             std::optional<ov_host::HostResult<ov_host::RenderedImages>> reply) {
  // This test comes before the rendering flag is cleared, so a reply to an older pass cannot end
  // the current one.
  if (pass.generation != generation) return Completed::Dropped;
  rendering = false;
  // The flag is cleared as it is read, and the reply goes unused because its results are already
  // out of date.
  if (std::exchange(refresh_queued, false)) return Completed::RefreshAgain;
  if (!reply) {
    message = std::string(kPreviewsUnavailable) + std::string(kReplyDropped);
    return Completed::Applied;
  }
  if (!*reply) {
    refused(reply->error().message);
    return Completed::Applied;
  }
  const ov_host::RenderedImages& frames = **reply;
  if (!frames.empty() && frames.front()) original_image = png_image(*frames.front());
  std::vector<Candidate> kept;
  // A short reply is allowed: with eight looks and five frames, only the first four looks are
  // scored. Writing i + 1 avoids subtracting from an unsigned size of zero.
  for (std::size_t i = 0; i < pass.looks.size() && i + 1 < frames.size(); ++i) {
    const std::optional<std::vector<std::uint8_t>>& bytes = frames[i + 1];
    if (!bytes) continue;
    const QImage picture = QImage::fromData(bytes->data(), int(bytes->size()));
    // A frame that is absent, undecodable or not measurable drops only its own look; the others
    // are still ranked.
    if (picture.isNull()) continue;
    const std::optional<ov_model::ReferenceTexture> texture = measure(picture);
    if (!texture) continue;
    kept.push_back(Candidate{pass.looks[i], png_image(*bytes), texture_distance(pass.reference, *texture)});
  }
  rank(kept);
  candidates = std::move(kept);
  if (candidates.empty()) {
    message = std::string(kNoPreviews);
  } else {
    // The list is sorted by now, so the first entry has the smallest distance.
    selected = candidates.front().look.id;
  }
  return Completed::Applied;
}

}  // namespace ov_views::shell::guides::reference
