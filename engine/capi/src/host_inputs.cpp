// What the application feeds the preview frame by frame: the banks, the
// global modulation, the wipe, a feedback reset, the zoom; and what it reads
// back: the effect clock and the zoom state.
#include <cmath>
#include <span>

#include "boundary.h"
#include "host.h"
#include "orvelune/gpu/device.h"

namespace orvelune::capi {
namespace {

// The bank is accepted whole or not at all. The count must match exactly, so a shorter bank is not
// taken as a partial update, and one NaN or infinity anywhere refuses the rest.
ov_status checkBank(const double* values, std::uint64_t count) {
  if (values == nullptr || count != OV_PARAM_COUNT) {
    return fail(OV_STATUS_INVALID_ARGUMENT, "values must be ov_param_count() doubles");
  }
  for (std::uint64_t i = 0; i < count; ++i) {
    if (!std::isfinite(values[i])) return fail(OV_STATUS_INVALID_ARGUMENT, "values must be finite");
  }
  return OV_STATUS_OK;
}

// Shared path of the bank setters: withHost refuses a NULL host, checkBank the values, and only
// then does apply run. A refused bank therefore never reaches the renderer and its earlier values
// stay in use.
template <class Apply>
ov_status setBank(ov_host_handle* host, const double* values, std::uint64_t count, Apply apply) {
  return withHost(host, [&](ov_host_handle& h) -> ov_status {
    // Any nonzero status returns early, which relies on OV_STATUS_OK being zero.
    if (const ov_status status = checkBank(values, count)) return status;
    // The span views the caller's array without copying it, so the array must stay valid for the
    // length of the call.
    apply(*h.renderer, std::span<const double>(values, count));
    return OV_STATUS_OK;
  });
}

// False as soon as one value is NaN or infinite. The setters below use it so that such a value
// cannot spread through the renderer's arithmetic.
bool finite(std::initializer_list<double> values) {
  for (const double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

}  // namespace
}  // namespace orvelune::capi

using namespace orvelune::capi;
using orvelune::preview::OVLPreviewRenderer;
using Values = std::span<const double>;

extern "C" {

OV_CAPI_EXPORT ov_status ov_host_set_parameter_values(ov_host_handle* host, const double* values, uint64_t count) {
  return setBank(host, values, count, [](OVLPreviewRenderer& r, Values v) { r.setParameterValues(v); });
}

OV_CAPI_EXPORT ov_status ov_host_set_program_parameter_values(ov_host_handle* host, const double* values, uint64_t count) {
  return setBank(host, values, count, [](OVLPreviewRenderer& r, Values v) { r.setProgramParameterValues(v); });
}

OV_CAPI_EXPORT ov_status ov_host_set_compare_parameter_values(ov_host_handle* host, const double* values, uint64_t count) {
  // NULL with a count of 0 switches the comparison off, which the other bank setters would refuse.
  // NULL with any other count falls through to setBank and is refused there, and so is a NULL
  // host.
  if (host != nullptr && values == nullptr && count == 0) {
    return withHost(host, [](ov_host_handle& h) {
      h.renderer->setCompareParameterValues(std::nullopt);
      return OV_STATUS_OK;
    });
  }
  return setBank(host, values, count, [](OVLPreviewRenderer& r, Values v) { r.setCompareParameterValues(v); });
}

OV_CAPI_EXPORT ov_status ov_host_set_global_modulation_values(ov_host_handle* host, const double* values, uint64_t count) {
  return setBank(host, values, count, [](OVLPreviewRenderer& r, Values v) { r.setGlobalModulationValues(v); });
}

OV_CAPI_EXPORT ov_status ov_host_set_wipe_position(ov_host_handle* host, double position) {
  return withHost(host, [&](ov_host_handle& h) -> ov_status {
    // Written as the negation of what is allowed so that NaN is refused too, as every comparison
    // with it is false. -1, 0 and 1 pass; -0.5 and 1.01 do not.
    if (!(position == -1.0 || (position >= 0.0 && position <= 1.0))) {
      return fail(OV_STATUS_INVALID_ARGUMENT, "wipe must be -1 or in [0,1]");
    }
    h.renderer->setWipePosition(position);
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_status ov_host_reset_feedback(ov_host_handle* host) {
  return withHost(host, [](ov_host_handle& h) {
    h.renderer->resetFeedback();
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_status ov_host_clock_seconds(ov_host_handle* host, double* out_seconds) {
  return withHost(host, [&](ov_host_handle& h) -> ov_status {
    // Tested before the clock is read, as the result is written straight through the pointer.
    if (out_seconds == nullptr) return fail(OV_STATUS_INVALID_ARGUMENT, "out_seconds is NULL");
    *out_seconds = h.renderer->clockSeconds();
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_status ov_host_kernel_builds(ov_host_handle* host, uint64_t* out_made, uint64_t* out_building) {
  return withHost(host, [&](ov_host_handle& h) -> ov_status {
    // Both pointers are required. If either is NULL, neither count is written.
    if (out_made == nullptr || out_building == nullptr) return fail(OV_STATUS_INVALID_ARGUMENT, "out is NULL");
    // The renderer may have no device; both counts then read 0 and the call still succeeds.
    const auto& device = h.renderer->device();
    *out_made = device ? device->pipelinesMade() : 0;
    *out_building = device ? device->pipelinesBuilding() : 0;
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_status ov_host_set_zoom(ov_host_handle* host, double zoom, double center_x, double center_y) {
  return withHost(host, [&](ov_host_handle& h) -> ov_status {
    // Tests finiteness alone; the numbers go to the renderer as given. What it made of them can be
    // read back with ov_host_zoom_state.
    if (!finite({zoom, center_x, center_y})) return fail(OV_STATUS_INVALID_ARGUMENT, "zoom and centre must be finite");
    h.renderer->setZoom(zoom, {center_x, center_y});
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_status ov_host_zoom_by(ov_host_handle* host, double factor, double x, double y) {
  return withHost(host, [&](ov_host_handle& h) -> ov_status {
    // A factor of 0 or below is refused, while x and y may have any sign. The finite test comes
    // first, since infinity would pass the test for being above 0.
    if (!finite({factor, x, y}) || !(factor > 0)) {
      return fail(OV_STATUS_INVALID_ARGUMENT, "zoom factor must be finite and > 0, the point finite");
    }
    h.renderer->zoomBy(factor, {x, y});
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_status ov_host_pan_by(ov_host_handle* host, double dx, double dy) {
  return withHost(host, [&](ov_host_handle& h) -> ov_status {
    // Negative deltas and zero are valid; a pan by zero still reaches the renderer.
    if (!finite({dx, dy})) return fail(OV_STATUS_INVALID_ARGUMENT, "pan delta must be finite");
    h.renderer->panByViewDelta({dx, dy});
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_status ov_host_zoom_state(ov_host_handle* host, ov_zoom_state* out) {
  return withHost(host, [&](ov_host_handle& h) -> ov_status {
    // The caller sets size before the call, which shows that its struct has room for every field
    // written below. A larger size is accepted.
    if (out == nullptr || out->size < sizeof(ov_zoom_state)) {
      return fail(OV_STATUS_INVALID_ARGUMENT, "out must be an ov_zoom_state");
    }
    const auto center = h.renderer->zoomCenter();
    // Replaces the caller's size with the number of bytes this build knows, so a caller with a
    // larger struct can tell which part was filled.
    out->size = sizeof(ov_zoom_state);
    out->zoom = h.renderer->zoom();
    out->center_x = center.x;
    out->center_y = center.y;
    return OV_STATUS_OK;
  });
}

}  // extern "C"
