// The preview view, the parameter banks, the zoom, the effect clock, the
// evaluator, the test hooks and the update operations.
#include <variant>

#include "ov_core/utf8.h"
#include "ov_host_native/native_host.h"
#include "preview_evaluator.h"

namespace ov_host_native {

using ov_host::HostError;
using ov_host::HostErrorKind;
using ov_host::Values;
using ov_host::ZoomState;

HostResult<void> NativeHost::set_parameter_values(const Values& values) {
  return check(api_.set_parameter_values(host_, values.data(), values.size()));
}

HostResult<void> NativeHost::set_program_parameter_values(const Values& values) {
  return check(api_.set_program_parameter_values(host_, values.data(), values.size()));
}

// Takes a pointer so that callers can say there are no compare values: null reaches the engine as
// null data with a count of zero.
HostResult<void> NativeHost::set_compare_parameter_values(const Values* values) {
  if (values == nullptr) return check(api_.set_compare_parameter_values(host_, nullptr, 0));
  return check(api_.set_compare_parameter_values(host_, values->data(), values->size()));
}

HostResult<void> NativeHost::set_global_modulation_values(const Values& values) {
  return check(api_.set_global_modulation_values(host_, values.data(), values.size()));
}

HostResult<void> NativeHost::set_wipe_position(double position) {
  return check(api_.set_wipe_position(host_, position));
}

HostResult<void> NativeHost::reset_feedback() { return check(api_.reset_feedback(host_)); }

HostResult<double> NativeHost::clock_seconds() {
  double seconds = 0;
  if (auto checked = check(api_.clock_seconds(host_, &seconds)); !checked) return ov_core::err(checked.error());
  return seconds;
}

HostResult<ov_host::KernelBuilds> NativeHost::kernel_builds() {
  ov_host::KernelBuilds builds;
  if (auto checked = check(api_.kernel_builds(host_, &builds.made, &builds.building)); !checked)
    return ov_core::err(checked.error());
  return builds;
}

// Shared ending of the zoom and pan calls, whose engine call has already run by the time its
// status arrives here. On success the state is read back, so the caller gets the zoom the engine
// holds and not the numbers it asked for. An error can therefore also come from the reading, after
// the change itself was accepted.
HostResult<ZoomState> NativeHost::changed_zoom(ov_status status) {
  if (auto checked = check(status); !checked) return ov_core::err(checked.error());
  return zoom_state();
}

HostResult<ZoomState> NativeHost::set_zoom(double zoom, double center_x, double center_y) {
  return changed_zoom(api_.set_zoom(host_, zoom, center_x, center_y));
}

HostResult<ZoomState> NativeHost::zoom_by(double factor, double x, double y) {
  return changed_zoom(api_.zoom_by(host_, factor, x, y));
}

HostResult<ZoomState> NativeHost::pan_by(double dx, double dy) { return changed_zoom(api_.pan_by(host_, dx, dy)); }

HostResult<ZoomState> NativeHost::zoom_state() {
  // The leading size is filled in and the rest starts at zero; the fields are used only after the
  // call succeeds.
  ov_zoom_state state{sizeof(ov_zoom_state), 0, 0, 0, 0};
  if (auto checked = check(api_.zoom_state(host_, &state)); !checked) return ov_core::err(checked.error());
  return ZoomState{state.zoom, state.center_x, state.center_y};
}

HostResult<void> NativeHost::set_evaluator(std::shared_ptr<ov_host::Evaluate> evaluate) {
  // An empty pointer removes the evaluator, the same call the destructor makes before it destroys
  // the host.
  if (!evaluate) return check(api_.set_evaluator(host_, nullptr));
  // The context holds its own shared reference, so the evaluator stays alive after the caller
  // drops theirs, until release_evaluator runs.
  auto context = std::make_unique<SharedEvaluator<ov_host::Evaluate>>(std::move(evaluate));
  const ov_evaluator record{sizeof(ov_evaluator), 0, evaluate_preview, context.get(), release_evaluator};
  // On refusal the unique_ptr still owns the context and frees it on return. The release below
  // must stay after this test, or a refused evaluator would leak.
  if (auto checked = check(api_.set_evaluator(host_, &record)); !checked) return checked;
  // From here on the engine releases it.
  context.release();
  return {};
}

HostResult<void> NativeHost::invalidate_preview() { return check(api_.invalidate_preview(host_)); }

// Common body of attach and move_to_window, which differ only in the engine function passed as
// call. Both views go over in the same form, so a change to the records here affects both
// operations.
HostResult<void> NativeHost::place(const ov_host::PlatformSurface& surface,
                                   ov_status (*call)(ov_host_handle*, ov_native_view, ov_native_view)) {
  // Another kind of surface is turned down here, before the engine is called, so the preview stays
  // where it was.
  const auto* views = std::get_if<ov_host::ToolkitSurface>(&surface);
  if (views == nullptr) {
    return ov_core::err(HostError{HostErrorKind::Unsupported, "NativeHost attaches only toolkit surfaces"});
  }
  // These records live on the stack and the engine receives pointers to them, so they have to be
  // complete before the call and last until it returns. Both carry the same ops pointer; only the
  // view differs.
  const ov_toolkit_view superview{sizeof(ov_toolkit_view), 0, views->ops, views->superview};
  const ov_toolkit_view sibling{sizeof(ov_toolkit_view), 0, views->ops, views->sibling_above};
  return check(call(host_, {sizeof(ov_native_view), OV_NATIVE_VIEW_TOOLKIT, &superview},
                    {sizeof(ov_native_view), OV_NATIVE_VIEW_TOOLKIT, &sibling}));
}

HostResult<void> NativeHost::attach(const ov_host::PlatformSurface& surface) { return place(surface, api_.attach); }

HostResult<void> NativeHost::move_to_window(const ov_host::PlatformSurface& surface) {
  return place(surface, api_.move_to_window);
}

HostResult<void> NativeHost::detach() { return check(api_.detach(host_)); }

HostResult<void> NativeHost::set_preview_frame(double x, double y, double width, double height, double scale) {
  return check(api_.set_preview_frame(host_, x, y, width, height, scale));
}

HostResult<void> NativeHost::set_preview_visible(bool visible) {
  return check(api_.set_preview_visible(host_, visible));
}

HostResult<void> NativeHost::set_preview_size(double width, double height) {
  return check(api_.set_preview_size(host_, width, height));
}

HostResult<void> NativeHost::set_freezes_clock(bool freezes) { return check(api_.set_freezes_clock(host_, freezes)); }

HostResult<void> NativeHost::set_surround_color(double red, double green, double blue) {
  return check(api_.set_surround_color(host_, red, green, blue));
}

HostResult<void> NativeHost::begin_layout_drag() { return check(api_.begin_layout_drag(host_)); }

HostResult<void> NativeHost::end_layout_drag() { return check(api_.end_layout_drag(host_)); }

// Gives the caller its own copy of the captured bytes and returns the engine's buffer. Success
// without data is not an error here, unlike in channel_raster: it yields an empty vector, which
// callers must be ready for.
HostResult<std::vector<std::uint8_t>> NativeHost::capture_presented_frame() {
  ov_string frame{sizeof(ov_string), 0, nullptr, 0};
  if (auto checked = check(api_.capture_presented_frame(host_, &frame)); !checked) {
    return ov_core::err(checked.error());
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame.data);
  std::vector<std::uint8_t> copy;
  if (bytes != nullptr) {
    // The copy has to be finished before string_free, since bytes points into the buffer being
    // freed.
    copy.assign(bytes, bytes + frame.length);
    api_.core.string_free(frame);
  }
  return copy;
}

HostResult<std::string> NativeHost::stats_json() {
  // taken_text copies and frees the engine's string and turns null into an error. Such an error
  // skips the UTF-8 test and is returned as it is at the end.
  auto text = taken_text(api_.stats_json(host_));
  if (text && !ov_core::utf8::is_valid(*text)) {
    return ov_core::err(HostError{HostErrorKind::Internal, "native stats JSON is not UTF-8"});
  }
  return text;
}

// The token is handed out only after a successful call, so the initial zero is never returned for
// a failed start.
HostResult<std::uint64_t> NativeHost::stats_start() {
  std::uint64_t token = 0;
  if (auto checked = check(api_.stats_start(host_, &token)); !checked) return ov_core::err(checked.error());
  return token;
}

// The host itself is the installer. The pointer does not own anything and is valid only as long as
// this object lives.
ov_host::CameraInstaller* NativeHost::camera_installer() { return this; }

// Callers get null from this host and must test for it before use.
std::shared_ptr<ov_host::PresentedRasterSource> NativeHost::presented_raster() { return nullptr; }

// Updates belong to the Setup window's own updater; these stay empty.
ov_host::UpdaterStatus NativeHost::updater_status() { return {}; }
// This and the three operations below report success without doing anything, so a good result does
// not mean that a check, a download or a changed setting took place.
HostResult<void> NativeHost::updater_check() { return {}; }
HostResult<void> NativeHost::updater_download_and_install() { return {}; }
HostResult<void> NativeHost::updater_set_automatic_checks(bool) { return {}; }
HostResult<void> NativeHost::updater_set_beta_channel(bool) { return {}; }

}  // namespace ov_host_native
