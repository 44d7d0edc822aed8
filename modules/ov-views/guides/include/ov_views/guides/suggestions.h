// Look suggestions from a reference picture: which looks are tried for each
// focus, how big the frozen-frame previews are, how a preview scores against
// the reference, and the one-pass-at-a-time protocol of the window that asks
// the engine for them. Plain state, so that the protocol is tested apart
// from the window.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ov_host/host.h"
#include "ov_model/model/looks.h"
#include "ov_model/model/reference_texture.h"
#include "ov_views/guides/reference_picture.h"

namespace ov_model::model {
class Model;
}

namespace ov_views::shell::guides::reference {

enum class ReferenceFocus : std::uint8_t { ScreenTexture, CameraAndTape, CreativeBending };
inline constexpr std::array<ReferenceFocus, 3> kFocuses = {ReferenceFocus::ScreenTexture, ReferenceFocus::CameraAndTape,
                                                           ReferenceFocus::CreativeBending};
std::string_view focus_label(ReferenceFocus focus);
const std::array<std::string_view, 8>& candidate_names(ReferenceFocus focus);

// The footage's aspect inside 640 × 384.
PixelSize preview_size(std::uint32_t width, std::uint32_t height);
// Lower is closer.
double texture_distance(const ov_model::ReferenceTexture& reference, const ov_model::ReferenceTexture& preview);
// The first look of each listed name, matched exactly, in list order.
std::vector<ov_model::looks::Look> candidate_looks(const std::vector<ov_model::looks::Look>& looks,
                                                   ReferenceFocus focus);

struct Candidate {
  ov_model::looks::Look look;
  Image preview;
  double score = 0;
};
// By score in total order, equal scores by name.
void rank(std::vector<Candidate>& candidates);

inline constexpr std::string_view kNoFootage = "Load your footage before suggesting looks.";
inline constexpr std::string_view kPreviewsUnavailable = "Frozen-frame previews are unavailable: ";
inline constexpr std::string_view kNoPreviews = "No previews could be rendered. Try again after your footage has loaded.";
inline constexpr std::string_view kReplyDropped = "oneshot canceled";

// What one pass works on: copies, so that changes during the pass can't
// disturb it.
struct Pass {
  std::uint64_t generation = 0;
  std::vector<ov_model::looks::Look> looks;
  ov_model::ReferenceTexture reference;
};

struct RenderRequest {
  std::vector<ov_host::Values> sets;  // the neutral bank, then each look's
  PixelSize size;
  Pass pass;
};

// The window's fields that the suggestions write.
struct Suggestions {
  std::optional<ov_model::ReferenceTexture> reference;
  ReferenceFocus focus = ReferenceFocus::ScreenTexture;
  std::vector<Candidate> candidates;
  std::optional<std::string> selected;
  Image original_image;
  std::optional<std::string> message;
  std::uint64_t generation = 0;
  bool rendering = false;
  bool refresh_queued = false;

  struct Begun {
    bool redraw = false;                 // false only when the request was queued behind a pass
    std::optional<RenderRequest> render;  // ask the engine for this, then call started() or refused()
  };
  Begun begin_refresh(const ov_model::model::Model& model);
  void started() { rendering = true; }
  void refused(std::string_view error);

  enum class Completed { Dropped, RefreshAgain, Applied };
  // `reply` is none when the reply channel closed unanswered. Applied asks
  // for a redraw; RefreshAgain asks for a new refresh.
  Completed complete(const Pass& pass, std::optional<ov_host::HostResult<ov_host::RenderedImages>> reply);
};

}  // namespace ov_views::shell::guides::reference
