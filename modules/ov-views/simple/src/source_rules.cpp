/*
 * Turns the model's state into what a source picker and a set of output switches show: labels, row
 * ids, status entries and button texts. The functions keep no state: each reads its arguments and
 * returns a fresh value, so a caller asks again after the model changes. The source half answers
 * which live source or file a slot holds and names the rows and the record button. The output half
 * builds one entry per output kind, taking its status wording from the ov_model status functions.
 */
#include "ov_views/shell/sources/source_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ov_model/model/model.h"
#include "ov_model/model/output_status.h"

namespace ov_views::shell::sources {

// Copies the matches in their original order; no match gives an empty list.
std::vector<ov_host::LiveSource> live_of_kind(std::span<const ov_host::LiveSource> sources, ov_host::LiveKind kind) {
  std::vector<ov_host::LiveSource> found;
  for (const auto& source : sources)
    if (source.kind == kind) found.push_back(source);
  return found;
}

namespace {

// Returns a reference into the model, so the result must not outlive it. Any slot other than A
// reads source B.
const std::optional<ov_host::LiveSource>& slot_source(const ov_model::model::Model& model, LiveSlot slot) {
  return slot == LiveSlot::A ? model.sources.live.source_a : model.sources.live.source_b;
}

}  // namespace

// A live source wins over a file, and only slot B falls back to a file path. Slot A without a live
// source gives nullopt.
std::optional<std::string> current_label(const ov_model::model::Model& model, LiveSlot slot) {
  if (const auto& live = slot_source(model, slot)) return live->name;
  if (slot == LiveSlot::B && model.state.source_b_path) {
    // Invalid bytes of the name come out replaced, not dropped.
    const std::string name = model.state.source_b_path->filename().string();
    std::string shown;
    for (std::size_t i = 0; i < name.size();) {
      // The cast keeps bytes from 0x80 up positive where char is signed; the comparison and shifts
      // below rely on that.
      const auto byte = static_cast<unsigned char>(name[i]);
      // The lead byte tells the length of the UTF-8 sequence: 0xC3 >> 5 is 0x6, so 2 bytes. A
      // stray continuation byte such as 0x80 fits no pattern and gets 0.
      const std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
      // The length is checked against the end first, so the loop below never reads past the name
      // when a sequence is cut short.
      bool valid = length != 0 && i + length <= name.size();
      for (std::size_t k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(name[i + k]) >> 6) == 0x2;
      // Only one byte is skipped after a failure, so a good character right behind it survives: C3
      // 41 becomes U+FFFD followed by "A".
      if (!valid) {
        shown += "\xEF\xBF\xBD";
        ++i;
        continue;
      }
      shown.append(name, i, length);
      i += length;
    }
    return shown;
  }
  return std::nullopt;
}

// Matches by name alone; kind and id are not compared. An empty slot matches nothing, even when
// slot B holds a file.
bool is_current(const ov_model::model::Model& model, LiveSlot slot, const ov_host::LiveSource& source) {
  const auto& live = slot_source(model, slot);
  return live && live->name == source.name;
}

// The kind is part of the id, so equal ids from two kinds still give different rows.
std::string row_id(const ov_host::LiveSource& source) {
  return "source/" + std::string(ov_host::live_kind_name(source.kind)) + "/" + source.id;
}

std::string windows_label(std::size_t count) { return std::to_string(count) + " windows"; }

std::string record_label(const ov_host::RecordingState& recording) {
  // Finishing is tested first, so it wins whatever the recording flag says.
  if (recording.finishing) return "Finishing…";
  if (!recording.recording) return "Record Output";
  // NaN, infinity and negative times count as 0, because converting them to an unsigned integer is
  // undefined.
  const double seconds = std::isfinite(recording.seconds) ? std::max(recording.seconds, 0.0) : 0.0;
  const auto whole = static_cast<std::uint64_t>(seconds);
  char text[48];
  // Minutes are not split into hours: 3725.9 seconds is cut to 3725 and reads "Stop Output 62:05".
  std::snprintf(text, sizeof text, "Stop Output %llu:%02llu", static_cast<unsigned long long>(whole / 60),
                static_cast<unsigned long long>(whole % 60));
  return text;
}

std::string record_help(const ov_host::RecordingState& recording) {
  return recording.recording ? "Stop recording and show the file"
                             : "Record the processed live picture (ProRes 422 HQ) to Videos › Orvelune";
}

}  // namespace ov_views::shell::sources

namespace ov_views::shell::outputs {

using ov_host::OutputKind;

// The last field of an entry is true only for the camera, and only while its install state is
// Unavailable.
std::vector<SwitchEntry> switch_entries(const ov_model::model::Model& model,
                                        std::span<const ov_host::Screen> screens,
                                        std::span<const ov_host::OutputCapability> capabilities) {
  const auto& output = model.sources.output;
  // True when at least one NDI capability is available; an empty list counts as no runtime.
  const bool ndi_runtime = std::any_of(capabilities.begin(), capabilities.end(), [](const auto& capability) {
    return capability.kind == OutputKind::Ndi && capability.available;
  });
  const auto& install = model.services.camera_install;
  return {
      {OutputKind::Display, "Display out", output.display.enabled, ov_model::display_status(output.display, screens),
       false},
      {OutputKind::Ndi, "NDI out", output.ndi.enabled, ov_model::ndi_status(output.ndi, ndi_runtime), false},
      {OutputKind::FrameShare, "Frame share out", output.frame_share.enabled,
       ov_model::frame_share_status(output.frame_share), false},
      {OutputKind::VirtualCamera, "Camera out", output.camera.enabled, ov_model::camera_status(output.camera, install),
       install.kind == ov_host::CameraInstallState::Kind::Unavailable},
  };
}

std::string switch_id(OutputKind kind) {
  switch (kind) {
    case OutputKind::Display: return "output/switch/Display";
    case OutputKind::Ndi: return "output/switch/Ndi";
    case OutputKind::FrameShare: return "output/switch/FrameShare";
    case OutputKind::VirtualCamera: return "output/switch/VirtualCamera";
  }
  // Reached only by a value outside the enumerators. With no default case above, compilers can
  // warn when a new kind is left out.
  return "output/switch/Display";
}

std::string lamp_text(bool on, bool received) {
  if (!on) return "Frame share off (Setup)";
  return received ? "Frame share: sending" : "Frame share: on, no program reading";
}

}  // namespace ov_views::shell::outputs
