/*
 * Reads the controls at the current time, resolves them to a look and checks out the source and
 * past input frames that look needs. The plan is filled in order: its look and clock must be set
 * before the source and past-frame times are worked out, since both read them. The finished plan
 * passes to the host together with its deleter, and the render later uses its history count to
 * know which checkout ids to fetch. The classic render route uses the same clock, aspect and time
 * rules, so a change to them affects both routes.
 */
#include "pre_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "halden_params.h"
#include "orvelune/host_requirements.h"
#include "orvelune/input_timing.h"
#include "orvelune/plan/look_predicates.h"

namespace orvelune::ae {

namespace {

// Checkout ids share one number space: the source has 0 and past frames count up from 1, so this
// id has to stay above the largest history a look can need.
constexpr A_long kProbeCheckout = 200;
constexpr A_long kSourceCheckout = 0;
constexpr PF_ParamIndex kInputLayer = 0;

// Host times are 32-bit; rounding saturates instead of overflowing.
A_long hostTime(double value) {
  // Clamping lets a NaN through, and converting one to an integer is undefined, so it is caught
  // first.
  if (std::isnan(value)) return 0;
  return static_cast<A_long>(std::clamp(std::round(value), -2147483648.0, 2147483647.0));
}

double ratio(const PF_RationalScale& scale) {
  return scale.den == 0 ? 1.0 : static_cast<double>(scale.num) / static_cast<double>(scale.den);
}

bool emptyRect(const PF_LRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// The controls as the pre-render reads them: every read slot checked out at
// the frame's time and checked in again. Stops at the first failed checkout.
PF_Err checkedOutControls(PF_InData* in, HaldenControls& controls) {
  controls = blankControls();
  const auto slots = haldenSlots();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const HaldenSlot& slot = slots[i];
    if (!readsSlot(slot.kind)) continue;
    PF_ParamDef param{};
    // Parameter 0 is the input layer, so slot i is parameter i + 1.
    const PF_Err err = in->inter.checkout_param(in->effect_ref, static_cast<PF_ParamIndex>(i + 1), in->current_time,
                                                in->time_step, in->time_scale, &param);
    if (err == PF_Err_NONE) {
      if (slot.kind == HaldenSlotKind::LookName) {
        controls.lookName = haldenTextOf(in, param);
      } else if (slot.kind == HaldenSlotKind::LookSettings) {
        controls.lookSettings = haldenTextOf(in, param);
      } else {
        setHaldenControl(controls, slot, param);
      }
    }
    // Runs before the error is examined, so success and failure share one path. The record must be
    // read above this line, not after it.
    in->inter.checkin_param(in->effect_ref, &param);
    if (err != PF_Err_NONE) return err;
  }
  return PF_Err_NONE;
}

}  // namespace

gpu::FrameClock frameClockOf(const PF_InData& in) {
  // The step may be negative when the layer plays backwards, so its size is used. Widening first
  // keeps the most negative 32-bit value from overflowing in abs.
  const std::int64_t step = in.time_step != 0 ? std::abs(std::int64_t{in.time_step}) : std::int64_t{in.local_time_step};
  if (step > 0 && in.time_scale != 0) {
    const double s = static_cast<double>(step);
    // Time 3003 with step 1001 and scale 30000 gives frame 3 at about 29.97 per second. The small
    // addend keeps a quotient just under a whole number on the right frame, and floor puts times
    // before zero on negative frames.
    return {static_cast<std::int64_t>(std::floor(static_cast<double>(in.current_time) / s + 0.000001)),
            static_cast<double>(in.time_scale) / s};
  }
  return {0, 24.0};
}

float pixelAspectOf(const PF_InData& in) {
  const double x = ratio(in.downsample_x), y = ratio(in.downsample_y);
  // At half width and full height the ratio is 1 / 0.5 = 2: each rendered pixel stands for two
  // layer pixels across. The layer's own pixel aspect then multiplies that.
  const double aspect = (x > 0.0 && y > 0.0 ? y / x : 1.0) * ratio(in.pixel_aspect_ratio);
  return std::isfinite(aspect) && aspect > 0.0 ? static_cast<float>(aspect) : 1.0f;
}

A_long sourceTimeOf(const PF_InData& in, const FramePlan& plan) {
  if (in.time_scale == 0) return in.current_time;
  // Host units become seconds for the look's timing rule and are turned back afterwards.
  const double T = in.time_scale;
  return hostTime(inputFrameTime(in.current_time / T, plan.clock.rate, plan.look, nullptr) * T);
}

A_long pastFrameTimeOf(const PF_InData& in, const FramePlan& plan, int k) {
  if (in.time_scale == 0) {
    // Without a scale there are no seconds to reason in, so it steps back in raw host units: time
    // 100, step 10 and k = 2 give 80.
    return hostTime(static_cast<double>(in.current_time) - static_cast<double>(k) * in.time_step);
  }
  const double T = in.time_scale;
  return hostTime(previousInputFrameTime(in.current_time / T, k, plan.clock.rate, plan.look, nullptr) * T);
}

void deletePlan(void* plan) { delete static_cast<FramePlan*>(plan); }

PF_Err preRender(PF_InData* in, PF_PreRenderExtra* extra) {
  if (!in || !extra || !extra->input || !extra->output || !extra->cb) return PF_Err_BAD_CALLBACK_PARAM;
  // Owned here until the very end, so each early return frees the plan.
  auto plan = std::make_unique<FramePlan>();
  HaldenControls controls;
  if (const PF_Err err = checkedOutControls(in, controls); err != PF_Err_NONE) return err;
  plan->look = timelineFeedbackParameters(haldenParameters(controls));
  plan->clock = frameClockOf(*in);
  plan->pixelAspect = pixelAspectOf(*in);
  const auto needed = static_cast<int>(gpu::historyFramesNeeded(plan->look, true));

  PF_RenderRequest request = extra->input->output_request;
  const A_long t0 = sourceTimeOf(*in, *plan);
  const auto checkout = [&](A_long id, A_long time, PF_CheckoutResult& result) {
    result = {};
    return extra->cb->checkout_layer(in->effect_ref, kInputLayer, id, &request, time, in->time_step, in->time_scale,
                                     &result);
  };
  PF_CheckoutResult probe;
  if (const PF_Err err = checkout(kProbeCheckout, t0, probe); err != PF_Err_NONE) return err;
  const PF_LRect extent = probe.max_result_rect;
  // The probe only learned how large the layer can be. The checkout lambda holds the request by
  // reference, so from here on the source and past frames are asked for at full extent.
  request.rect = extent;
  PF_CheckoutResult source;
  if (const PF_Err err = checkout(kSourceCheckout, t0, source); err != PF_Err_NONE) return err;
  for (int k = 1; k <= needed; ++k) {
    PF_CheckoutResult past;
    if (const PF_Err err = checkout(k, pastFrameTimeOf(*in, *plan, k), past); err != PF_Err_NONE) return err;
    // The first empty frame ends the history, which keeps the ids unbroken: with four needed and
    // the third empty, the count stays at 2.
    if (emptyRect(past.result_rect)) break;
    plan->historyCount = k;
  }

  PF_PreRenderOutput& output = *extra->output;
  const PF_LRect& wanted = extra->input->output_request.rect;
  output.max_result_rect = extent;
  output.result_rect.left = std::max(wanted.left, extent.left);
  output.result_rect.top = std::max(wanted.top, extent.top);
  // The outer max keeps a request outside the layer from inverting: wanted 0 to 100 against an
  // extent of 200 to 300 gives left 200 and right 200, an empty rectangle.
  output.result_rect.right = std::max(std::min(wanted.right, extent.right), output.result_rect.left);
  output.result_rect.bottom = std::max(std::min(wanted.bottom, extent.bottom), output.result_rect.top);
  output.solid = false;
  if (extra->input->what_gpu == PF_GPU_Framework_METAL) output.flags |= PF_RenderOutputFlag_GPU_RENDER_POSSIBLE;

  // Frames of a still look share one cache entry; a moving look's differ.
  std::uint8_t key[16] = {};
  if (gpu::isTimeVarying(plan->look)) std::memcpy(key, &plan->clock.frame, sizeof plan->clock.frame);
  if (extra->cb->GuidMixInPtr) extra->cb->GuidMixInPtr(in->effect_ref, sizeof key, key);

  // Ownership moves to the host only here, past the last return that can fail, and deletePlan is
  // how the host gives the memory back.
  output.pre_render_data = plan.release();
  output.delete_pre_render_data_func = deletePlan;
  return PF_Err_NONE;
}

}  // namespace orvelune::ae
