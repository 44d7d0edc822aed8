// What the application shell needs of the model host, the UI thread's owner
// of the application model and of the engine host. The model host satisfies
// it with a thin adapter; every call is made on the UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "ov_host/host_error.h"
#include "ov_host/platform_surface.h"
#include "ov_prefs/key.h"
#include "ov_prefs/value.h"
#include "ov_ui/deck/font.h"
#include "ov_ui/update.h"

class QWidget;

namespace ov_views::shell {

// The window the engine's preview is drawn in.
enum class PreviewWindow : std::uint8_t { None, Main, PictureOnly };

// The model host's events as the shell tells them apart.
struct HostNotice {
  enum class Kind : std::uint8_t {
    InterfacePreference,  // control sounds or the appearance were switched
    Changed,              // one bit of the model's change set
    ModalChanged,         // a modal dialog began or ended
    Other,
  };
  Kind kind = Kind::Other;
  std::uint32_t bit = 0;  // Changed only
};

// The model's change bit that every preference write raises.
inline constexpr std::uint32_t kLayoutChanged = 0x40;

class ModelHostPort {
 public:
  virtual ~ModelHostPort() = default;

  // ---- The preview ----

  // Shows the preview and attaches it to the window of `surface`, or moves
  // it there from the other kind of window; fails with "model host is shut
  // down" after shut-down.
  virtual ov_host::HostResult<void> attach_preview(bool picture_only, const ov_host::PlatformSurface& surface) = 0;
  // Takes the preview out of its window through the engine host; on success
  // it is attached nowhere and the last preview frame is forgotten.
  virtual ov_host::HostResult<void> detach_preview() = 0;
  virtual PreviewWindow preview_window() const = 0;

  // ---- The model ----

  // The application goes on in the menu bar when its deck closes.
  virtual bool menu_bar_mode() const = 0;
  virtual bool is_panel_showing(std::string_view panel) const = 0;
  // The model's cached value of a preference; null when it holds none.
  virtual const ov_prefs::PrefValue* layout(ov_prefs::Key key) const = 0;
  // Dispatches the model's set-preference intent as the system.
  virtual void set_layout(ov_prefs::Key key, ov_prefs::PrefValue value) = 0;
  // Dispatches the services intent that turns background rendering on.
  virtual void start_background_rendering() = 0;

  // ---- Modal dialogs ----

  virtual bool modal_up() const = 0;
  // Whether a view in `window` must treat its window as blocked: a modal
  // dialog is up and it is not one that `window` itself keeps handling.
  virtual bool blocks(const QWidget* window) const = 0;

  // The deck finish of the appearance settings (a setting that follows the
  // system resolved).
  virtual ov_ui::deck::Finish finish() const = 0;

  // Events reach the handler after the update that emitted them.
  virtual ov_ui::Subscription subscribe(std::function<void(const HostNotice&)> handler) = 0;
  // Once; later calls do nothing.
  virtual void shutdown() = 0;
};

}  // namespace ov_views::shell
