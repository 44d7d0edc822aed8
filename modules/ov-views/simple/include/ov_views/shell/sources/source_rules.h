// What the source picker, the record key and the output switches show,
// read from the model without a window.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ov_host/live_records.h"
#include "ov_host/records.h"

namespace ov_model::model {
class Model;
}

namespace ov_views::shell::sources {

// The main picture, or the keyer's second one.
enum class LiveSlot : std::uint8_t { A = 0, B = 1 };

// The sources of one kind, in the list's order.
std::vector<ov_host::LiveSource> live_of_kind(std::span<const ov_host::LiveSource> sources, ov_host::LiveKind kind);

// The name of the slot's live source; for B without one, the Source B
// file's name. A file in slot A gives none.
std::optional<std::string> current_label(const ov_model::model::Model& model, LiveSlot slot);
// The slot's live source has this name (byte for byte).
bool is_current(const ov_model::model::Model& model, LiveSlot slot, const ov_host::LiveSource& source);
// "source/Camera/<id>" …
std::string row_id(const ov_host::LiveSource& source);
// "3 windows": no singular form.
std::string windows_label(std::size_t count);

// "Record Output", "Stop Output 1:05" or "Finishing…".
std::string record_label(const ov_host::RecordingState& recording);
std::string record_help(const ov_host::RecordingState& recording);

}  // namespace ov_views::shell::sources

namespace ov_views::shell::outputs {

struct SwitchEntry {
  ov_host::OutputKind kind{};
  std::string label;
  bool on = false;
  std::string status;
  bool missing = false;  // not in this build: drawn, but disabled
  bool operator==(const SwitchEntry&) const = default;
};

// The four switches, in order: display, NDI, frame sharing, camera. Screens
// and capabilities are the host's; a failed listing comes in empty.
std::vector<SwitchEntry> switch_entries(const ov_model::model::Model& model,
                                        std::span<const ov_host::Screen> screens,
                                        std::span<const ov_host::OutputCapability> capabilities);

// "output/switch/Display" …
std::string switch_id(ov_host::OutputKind kind);

// The frame-sharing lamp's hover text.
std::string lamp_text(bool on, bool received);

}  // namespace ov_views::shell::outputs
