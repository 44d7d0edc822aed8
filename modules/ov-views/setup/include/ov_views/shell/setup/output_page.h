// The Video out page: the output size, the four live outputs (frame
// sharing, the display, NDI, the virtual camera) with their switches,
// status, screen and fit, the NDI source name, where each output can be
// received and the folder of live recordings. It keeps no output state: each
// draw reads the host and the model, and each change is one intent, dropped
// while a modal dialog is up.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_host/records.h"
#include "ov_ui/update.h"
#include "ov_views/shell/setup/setup_window.h"

namespace ov_model {
struct Intent;
}
namespace ov_ui::text_editor {
class TextEditorView;
}

namespace ov_views::shell::setup::output_page {

using OpenUrl = std::function<void(const std::string& url)>;

// What a status readout shows beside an output's switch.
struct OutputStatus {
  std::string text;
  bool text_lit = false;
  bool lamp_lit = false;
};
OutputStatus frame_share_status(const ov_host::FrameShareState& state);
OutputStatus display_status(const ov_host::DisplayState& state, const std::vector<ov_host::Screen>& screens);
OutputStatus ndi_status(const ov_host::NdiState& state, bool runtime_available);
OutputStatus camera_status(const ov_host::CameraState& state, const ov_host::CameraInstallState& install);

// The NDI source name a commit sends: the text as typed, or "Orvelune" when
// it is empty or only white space.
std::string committed_ndi_name(const std::string& typed);

class OutputPage final : public PageView {
 public:
  OutputPage(ModelHost& host, OpenUrl open_url, QWidget* parent = nullptr);
  ~OutputPage() override;

  void render() override;
  // Takes the name field's text as the NDI source name and sends it, on
  // Enter and when the field loses focus.
  void commit_ndi_name();
  ov_ui::text_editor::TextEditorView& name_field();

 private:
  struct Reads;
  void dispatch(ov_model::Intent intent);
  void key_feedback(std::uint8_t sound);
  void boxes(const Reads& reads, bool dark);

  ModelHost& host_;
  OpenUrl open_url_;
  setup::kit::Stack* column_;
  // The name field, owned by whichever glass shows it (or by the page).
  QPointer<QWidget> name_view_;
  ov_ui::text_editor::TextEditorView* name_editor_ = nullptr;
  std::optional<ov_ui::Subscription> blur_subscription_;
  ov_ui::Subscription editor_subscription_;
  ov_ui::Subscription host_subscription_;
  ov_ui::RenderRequest render_;
};

}  // namespace ov_views::shell::setup::output_page
