/*
 * Turns a plain top-level widget into the frameless viewer window and paints its surround from the
 * stored preferences. configure_viewer is the full setup: native handle, flags, title, opacity,
 * the model host's preview surround, and last appearance(), which sets only colour and opacity and
 * can be called alone. Preferences that are missing or of another type fall back to black and to
 * full opacity.
 */
#include <QPalette>
#include <QWidget>
#include <QWindow>

#include "ov_prefs/prefs.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/monitor/viewer.h"

namespace ov_views::shell::monitor::viewer {

namespace {

const QString kTitle = QStringLiteral("Orvelune Picture Only");

}  // namespace

std::uint32_t viewer_background(ov_prefs::Prefs& prefs) {
  const auto stored = prefs.get(ov_prefs::Key::viewerBackgroundRGB);
  if (!stored || !*stored) return 0;
  // Only a stored integer counts, and only its low 24 bits: 0xFF102030 gives 0x102030.
  const auto* rgb = (*stored)->get_if<std::int64_t>();
  return rgb ? std::uint32_t(*rgb) & 0xFFFFFF : 0;
}

bool capture_compatible(ov_prefs::Prefs& prefs) {
  const auto stored = prefs.get(ov_prefs::Key::viewerCaptureCompatibility);
  if (!stored || !*stored) return false;
  const bool* flag = (*stored)->get_if<bool>();
  return flag && *flag;
}

ov_core::Result<void, std::string> configure_viewer(QWidget& window, model_host::ModelHost& model_host) {
  const bool capture = capture_compatible(*model_host.prefs());
  if (!window.isWindow()) return ov_core::err(std::string("viewer has no native window"));
  (void)window.winId();
  // Asking for winId() above makes Qt create the native window; before that the handle of a fresh
  // widget may still be null.
  if (window.windowHandle() == nullptr) return ov_core::err(std::string("the native window handle is not available"));
  const Qt::WindowFlags flags = window.windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;
  if (window.windowFlags() != flags) {
    // New flags take the window down; it comes back as it was.
    const bool shown = window.isVisible();
    window.setWindowFlags(flags);
    if (shown) window.show();
  }
  if (window.windowTitle() != kTitle) window.setWindowTitle(kTitle);
  const double opacity = capture ? 0.99 : 1.0;
  if (window.windowOpacity() != opacity) window.setWindowOpacity(opacity);
  // A failure here leaves the flags, title and opacity already changed; only the background colour
  // has not been applied yet.
  if (auto surround = model_host.update_preview_surround(true); !surround) return ov_core::err(surround.error().message);
  appearance(window, viewer_background(*model_host.prefs()), capture_compatible(*model_host.prefs()));
  return {};
}

void appearance(QWidget& window, std::uint32_t rgb, bool capture_compatibility) {
  // A child widget is left alone, since opacity belongs to top-level windows.
  if (!window.isWindow()) return;
  const QColor colour = QColor::fromRgb(QRgb(rgb & 0xFFFFFF));
  QPalette background = window.palette();
  if (background.color(QPalette::Window) != colour) {
    background.setColor(QPalette::Window, colour);
    window.setPalette(background);
  }
  // A capture program reads a window that is not quite opaque.
  const double opacity = capture_compatibility ? 0.99 : 1.0;
  if (window.windowOpacity() != opacity) window.setWindowOpacity(opacity);
}

}  // namespace ov_views::shell::monitor::viewer
