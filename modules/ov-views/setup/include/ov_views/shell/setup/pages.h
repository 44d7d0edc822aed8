// The Appearance page: the finish as three cards, the colour of the surround
// around the picture (through the colour panel), capture compatibility of
// the picture-only window, menu-bar mode and control sounds. Each control
// writes a preference through the model host or sends an intent, skipped
// while a modal dialog is up; a failed write is one line on standard error.
#pragma once

#include <QPointer>
#include <cstdint>
#include <optional>

#include "ov_core/result.h"
#include "ov_prefs/prefs.h"
#include "ov_ui/tasks.h"
#include "ov_ui/update.h"
#include "ov_views/shell/setup/appearance.h"
#include "ov_views/shell/setup/setup_window.h"

class QColorDialog;

namespace ov_views::shell::setup::pages {

// 0xRRGGBB from colour components in 0..1: each × 255 rounded half away
// from zero, clamped to 0…255 (a wide-gamut colour may lie outside).
std::int64_t pack_rgb(double red, double green, double blue);

// A Bool preference stored as asked, announced as a preference change;
// nothing while a modal dialog is up or after shut-down.
ov_core::Result<void, ov_prefs::PrefError> set_bool(ModelHost& host, ov_prefs::Key key, bool value);
// The switch click for a toggle's new state, unless a modal dialog is up.
void toggle_feedback(ModelHost& host, bool on);

class AppearancePage final : public PageView {
 public:
  explicit AppearancePage(ModelHost& host, QWidget* parent = nullptr);
  ~AppearancePage() override;

  void render() override;

  // The stored surround colour, its low 24 bits; 0 when absent or not an
  // Integer.
  static std::int64_t viewer_background_rgb(ModelHost& host);
  // Stores the colour unless it is stored already (or a modal dialog is up,
  // or the host has shut down); a stored change is announced.
  static ov_core::Result<void, ov_prefs::PrefError> set_viewer_background_rgb(ModelHost& host, std::int64_t rgb);

  // Shows the application's colour panel at the stored colour and follows
  // it: every 50 ms its colour is stored when it changed, until the panel
  // closes.
  void open_color_panel();
  // The colour panel, once opened.
  static QColorDialog* color_panel();
  bool watching_color_panel() const { return color_panel_task_.has_value(); }

 private:
  void watch_color_panel();
  void finish_cards(setup::kit::Stack& box, const appearance::AppearanceSettings& settings, bool dark);

  ModelHost& host_;
  setup::kit::Stack* column_;
  std::optional<ov_ui::Task> color_panel_task_;
  std::vector<ov_ui::Subscription> subscriptions_;
  ov_ui::RenderRequest render_;
};

}  // namespace ov_views::shell::setup::pages
