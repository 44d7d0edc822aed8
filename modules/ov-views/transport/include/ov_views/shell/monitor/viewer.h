// Over the picture-only window's picture: the channel caption that shows for
// a moment after every look change, the control bar that wakes with the
// mouse and fades when it rests, and the mode hint. While the chrome exists
// the display is kept awake.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ov_core/result.h"
#include "ov_host/records.h"
#include "ov_ui/tasks.h"
#include "ov_ui/update.h"

class QGraphicsOpacityEffect;

namespace ov_ui::deck::lights {
class VfdText;
}
namespace ov_prefs {
class Prefs;
}
namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::monitor::viewer {

// The stored viewer preferences: the background's low 24 bits of a stored
// integer, else black; capture compatibility only when stored as a true
// Bool.
std::uint32_t viewer_background(ov_prefs::Prefs& prefs);
bool capture_compatible(ov_prefs::Prefs& prefs);

// Makes `window` the picture-only window: borderless without a shadow,
// titled, slightly translucent for capture programs when asked, the engine's
// surround in the viewer's colour, then `appearance` from the preferences.
// Fails when `window` has no native window of its own or the surround cannot
// be set; the window then keeps what it had.
ov_core::Result<void, std::string> configure_viewer(QWidget& window, model_host::ModelHost& model_host);
// The window's background (0xRRGGBB) and its opacity.
void appearance(QWidget& window, std::uint32_t rgb, bool capture_compatibility);

// A cubic Bézier easing with y control points 0 and 1, solved for x by 24
// bisections.
double ease(double progress, double x1, double x2);
inline double ease_out(double progress) { return ease(progress, 0, 0.58); }
inline double ease_in(double progress) { return ease(progress, 0.42, 1); }

// Where the picture lies in a window: the source fitted whole and centred;
// a source without a size counts as 16 × 9.
QRectF picture_rect(QSizeF window, double source_width, double source_height);
// Screen points per raster pixel of the channel caption.
int channel_pixel_size(double picture_height);
// "CH 03 WARM VHS": the look's place in the list and its name in capitals.
std::string channel_label(std::uint64_t number, const std::string& upper_name);
std::string upper(const std::string& text);

// The display kept awake while the viewer is open: the cookie of the
// session's screen saver inhibition, released when it goes.
class ViewerLifetime {
 public:
  struct Inhibitor {
    std::function<std::optional<std::uint32_t>()> inhibit;
    std::function<void(std::uint32_t)> release;
  };
  // The desktop's screen saver over D-Bus.
  static Inhibitor desktop();
  explicit ViewerLifetime(Inhibitor inhibitor);
  ~ViewerLifetime();
  ViewerLifetime(const ViewerLifetime&) = delete;
  ViewerLifetime& operator=(const ViewerLifetime&) = delete;
  std::uint32_t cookie() const { return cookie_; }

 private:
  Inhibitor inhibitor_;
  std::uint32_t cookie_ = 0;  // 0: nothing held
};

// One fade: from a value to a target over a time, eased.
struct Fade {
  double start = 0;  // scheduler seconds
  double duration = 0;
  double from = 1;
  double to = 1;
  bool easing_out = true;
  double at(double now) const;
  bool done(double now) const { return now - start >= duration; }
};

class ViewerChrome : public QWidget {
 public:
  static constexpr std::chrono::milliseconds kControlsRest{2200};
  static constexpr std::chrono::milliseconds kControlsFade{400};
  static constexpr std::chrono::milliseconds kChannelHold{2600};
  static constexpr std::chrono::milliseconds kChannelFade{250};

  ViewerChrome(model_host::ModelHost& model_host, ViewerLifetime::Inhibitor inhibitor, QWidget* parent = nullptr);
  ~ViewerChrome() override;

  // The mouse moved over the picture.
  void wake();
  // The look changed.
  void show_channel();

  bool controls_shown() const { return controls_shown_; }
  bool controls_present() const { return controls_present_; }
  bool channel_shown() const { return channel_shown_; }
  bool channel_present() const { return channel_present_; }
  double control_opacity() const { return control_opacity_; }
  double channel_opacity() const;
  const ViewerLifetime& lifetime() const { return lifetime_; }
  // How often the chrome has been rendered.
  std::size_t renders() const { return renders_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  class Bar;
  void look_seen();
  void fall_asleep();
  void render();
  void place();
  void animate();
  void start_frames();

  model_host::ModelHost& model_host_;
  ViewerLifetime lifetime_;
  std::optional<std::pair<std::uint64_t, std::string>> channel_key_;
  std::shared_ptr<const ov_host::ChannelRaster> raster_;
  std::size_t seen_look_ = 0;
  double control_opacity_ = 1;
  bool controls_shown_ = true;
  bool controls_present_ = true;
  bool channel_shown_ = true;
  bool channel_present_ = true;
  Fade control_fade_;
  double channel_fade_start_ = 0;
  ov_ui::Task controls_task_;
  ov_ui::Task channel_task_;
  ov_ui::Task frame_;
  ov_ui::Subscription subscription_;
  Bar* bar_;
  QPixmap bar_picture_;  // what the bar looked like when its fade began
  QWidget* channel_;
  std::size_t renders_ = 0;
  ov_ui::RenderRequest render_request_;
};

class ModeHint : public QWidget {
 public:
  static constexpr std::chrono::milliseconds kShownFor{2200};
  static constexpr std::chrono::milliseconds kFadeOut{250};
  explicit ModeHint(QWidget* parent = nullptr);
  void show_text(const QString& text);
  const std::optional<QString>& text() const { return text_; }
  bool showing() const { return showing_; }
  double opacity() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render();
  void place_plate();
  void animate();
  std::optional<QString> text_;
  bool showing_ = false;
  Fade fade_;
  ov_ui::Task task_;
  ov_ui::Task frame_;
  QWidget* plate_;
  QGraphicsOpacityEffect* plate_opacity_;
};

}  // namespace ov_views::shell::monitor::viewer
