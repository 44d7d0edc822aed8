/*
 * Groups the schema's stages into the inspector's categories and supplies their texts.
 * build_categories walks families and stages in schema order and uses category_label to fold some
 * stages into a shared category, while merged_section_title names such a stage inside it. The
 * description lookups fall back to the family's title or the label when the tables have no entry.
 */
#include "ov_views/shell/inspector/navigation.h"

#include <algorithm>
#include <utility>

#include "ov_host/core.h"
#include "ov_model/model/inspector_order.h"

namespace ov_views::shell::inspector::navigation {
namespace {

// Keyed by the family's identifier, not by its title, which is what shows if no row matches.
constexpr std::pair<std::string_view, std::string_view> kFamilyDescriptions[] = {
    {"source", "What goes in: your picture, how it was shot, or a test signal, and marks drawn on its shapes."},
    {"transmission", "How the picture reaches the set: tape, cable, color decoding and sync."},
    {"crt", "The television itself: amplifier, beam, screen, glass and raster."},
    {"camera", "Filming the screen, then the final grade, grain and print."},
    {"creative", "Glitch, synthesis and circuit-bending, outside the physical chain."},
};

// Keyed by the label after merging, so "Chroma", "Mask", "Phosphor" and "Grain" have no rows:
// their parameters appear under "Analog", "Screen" and "Camera". A renamed label needs its row
// renamed too, or the bare label is shown as the description.
constexpr std::pair<std::string_view, std::string_view> kCategoryDescriptions[] = {
    {"General", "Master switches for the whole chain."},
    {"Input", "Grade the picture and step its motion before it becomes a video signal."},
    {"Footage", "What the picture was shot on: degrade it like real footage before it reaches the set."},
    {"Source", "What feeds the set: your picture, test signals, colorizers."},
    {"Blob Tracking",
     "Boxes, crosshairs and data labels on detected blobs, with optional connecting lines. Blobs are found fresh in "
     "each frame."},
    {"Tape", "A VHS deck between the source and the set."},
    {"Analog", "The connection and color decoder: bandwidth, interference and color bends."},
    {"Sync", "How well the set locks to the signal."},
    {"Pre-Glow", "A glow on your picture before it reaches the set: the tube then draws the glow too."},
    {"Signal", "The set's video amplifier and picture controls."},
    {"Beam", "The electron beam: spot, bloom, convergence."},
    {"Screen", "The screen\u2019s cells, phosphor colors, texture and afterglow."},
    {"Glass", "The faceplate: glow, curvature, room light."},
    {"Geometry", "Raster size, shape and high-voltage behavior."},
    {"Magnet", "Magnetic fields near the tube, and degaussing."},
    {"Camera", "Film or video of the screen: lens, shutter, sensor and grain."},
    {"Output", "A grade on the finished picture, after the tube and before the grain."},
    {"Print",
     "The finished picture redrawn as print: halftone, stipple, risograph, dither or dashes, in named inks on paper."},
    {"Bent",
     "A circuit-bent video processor: overdrive it until the picture folds into contours, make it ring, give it "
     "echoes."},
    {"FM Link",
     "The picture sent through a starved FM link and recovered: it comes back woven from waves that follow its forms, "
     "with lines where the carrier rolls over."},
    {"Carrier",
     "A brightness-controlled oscillator redraws the picture as lines that run true, then fan out and fray after "
     "bright features."},
    {"Loop",
     "The processor's output patched back into its input: every frame goes round the circuits again, so trails "
     "build and evolve."},
    {"Feedback", "A returned signal: Continuous keeps the loop's output between frames; History rebuilds a short stack."},
    {"Frame Store", "A bent digital frame synchronizer: pixel sorting, bits, memory, stutter."},
    {"Distort", "Micro distortion: a fine noise field nudging the picture, through a fractal mask."},
    {"Pixelate", "Break the source into blocks, across the whole picture or through edge and fractal-noise masks."},
    {"Deflection", "Where the beam is steered: raster or scan processor."},
    {"Synth", "A video synthesizer's pattern generator, mixed into the picture."},
    {"Keyer", "An effects generator: cut the picture by brightness, color or a wipe, and fill the hole."},
};

}  // namespace

// Stages not named here are their own category. In that case the result views the caller's text,
// so the stage string must outlive it.
std::string_view category_label(std::string_view stage) {
  if (stage == "Chroma") return "Analog";
  if (stage == "Mask" || stage == "Phosphor") return "Screen";
  if (stage == "Grain") return "Camera";
  return stage;
}

// A category takes its place, id and family from the first stage that maps to its label. Later
// stages with that label only add parameters, even if they belong to another family.
std::vector<Category> build_categories(const ov_host::core::Core& core) {
  const auto& families = core.schema().families;
  std::vector<Category> categories;
  for (std::size_t family = 0; family < families.size(); ++family) {
    for (const std::string& stage : families[family].stages) {
      std::vector<ParamId> params;
      for (const ParamId id : ParamId::all())
        if (core.descriptor(id).group == stage) params.push_back(id);
      // A stage without parameters creates no category, so code that looks one up by label must
      // allow for its absence.
      if (params.empty()) continue;
      const std::string_view label = category_label(stage);
      auto existing = std::find_if(categories.begin(), categories.end(),
                                   [&](const Category& c) { return c.label == label; });
      if (existing != categories.end()) {
        // Sorting after the append puts the merged parameters in ParamId order and not stage by
        // stage. The category id is left alone, so it still reflects the first stage's keys.
        existing->params.insert(existing->params.end(), params.begin(), params.end());
        std::sort(existing->params.begin(), existing->params.end());
        continue;
      }
      // The keys are gathered before params is moved into the category, as the id is computed from
      // them.
      std::vector<std::string> keys;
      for (const ParamId id : params) keys.emplace_back(id.key());
      // The label is copied into a string here; until then it may be a view into the schema's
      // stage name.
      categories.push_back({ov_model::inspector_order::category_id(keys), std::string(label), std::move(params),
                            family});
    }
  }
  return categories;
}

std::string family_description(const ov_host::core::StageFamily& family) {
  for (const auto& [identifier, text] : kFamilyDescriptions)
    if (identifier == family.identifier) return std::string(text);
  return family.title;
}

std::string category_description(std::string_view label) {
  for (const auto& [name, text] : kCategoryDescriptions)
    if (name == label) return std::string(text);
  return std::string(label);
}

// Gives a merged stage a heading of its own: "Grain" sits in the category "Camera" under "Sensor
// grain". "Mask" is merged too but keeps its stage name, as does any stage not listed.
std::string merged_section_title(std::string_view stage) {
  if (stage == "Grain") return "Sensor grain";
  if (stage == "Chroma") return "Color bends";
  if (stage == "Phosphor") return "Color and afterglow";
  return std::string(stage);
}

}  // namespace ov_views::shell::inspector::navigation
