// The looks the renderer draws: the preview bank, the program bank the
// outputs show, the compare look of the wipe, and the global modulation laid
// over every look it is given.
#include <algorithm>
#include <limits>

#include "orvelune/gpu/feedback_state.h"
#include "orvelune/media/history_ring.h"
#include "orvelune/modulation.h"
#include "orvelune/parameter_schema.h"
#include "orvelune/preview/preview_renderer.h"
#include "presentation_stats.h"

namespace orvelune::preview {

namespace {

// Only the flag and the modulator table change; the rest of the look stays. The table is copied as
// one flat run of kModulatorCount * kModulatorSettingCount values.
void copyGlobalBlock(CRTParameters& look, const CRTParameters& block) {
  look.carriesGlobalModulation = block.carriesGlobalModulation;
  std::copy(&block.globalModulation[0][0], &block.globalModulation[0][0] + kModulatorCount * kModulatorSettingCount,
            &look.globalModulation[0][0]);
}

bool sameGlobalBlock(const CRTParameters& a, const CRTParameters& b) {
  return a.carriesGlobalModulation == b.carriesGlobalModulation &&
         std::equal(&a.globalModulation[0][0], &a.globalModulation[0][0] + kModulatorCount * kModulatorSettingCount,
                    &b.globalModulation[0][0]);
}

// Goes through a snapshot and a set, so the bank's other values survive.
void replaceGlobalBlock(ParameterStore& store, const CRTParameters& block) {
  CRTParameters look = store.snapshot().look;
  copyGlobalBlock(look, block);
  store.set(look);
}

}  // namespace

CRTParameters OVLPreviewRenderer::parametersIncludingGlobalForValues(Values values) const {
  CRTParameters look = OVLParametersFromValues(values);
  copyGlobalBlock(look, globalModulation_);
  return look;
}

// When set returns false, the display link and the redraw are left alone.
void OVLPreviewRenderer::setParameterValues(Values values) {
  if (!parameters_.set(parametersIncludingGlobalForValues(values))) return;
#ifdef ORVELUNE_QA_HOOKS
  stats_->noteLookChanged(clock_->now());
#endif
  updateDisplayLink();
  needsDisplay();
}

// Until the first call, publishOutputForce shows the preview bank instead. The flag goes up after
// the bank is filled, and no preview redraw is asked for.
void OVLPreviewRenderer::setProgramParameterValues(Values values) {
  programParameters_.set(parametersIncludingGlobalForValues(values));
  hasProgramParameters_ = true;
}

void OVLPreviewRenderer::setCompareParameterValues(std::optional<Values> values) {
  if (values) {
    compareParameters_ = parametersIncludingGlobalForValues(*values);
    // A new compare look starts without the feedback the previous one left behind.
    compareFeedbackState_->reset();
  } else {
    compareParameters_.reset();
  }
  ++compareVersion_;
  needsDisplay();
}

// The block is put into globalModulation_ as well as into the looks already held, because values
// set later take it from there. An unset program bank is skipped: its first set brings the block
// along. A block equal to the current one changes nothing and causes no redraw.
void OVLPreviewRenderer::setGlobalModulationValues(Values values) {
  CRTParameters block;
  setGlobalModulation(block, OVLParametersFromValues(values));
  if (sameGlobalBlock(block, globalModulation_)) return;
  copyGlobalBlock(globalModulation_, block);
  replaceGlobalBlock(parameters_, block);
  if (hasProgramParameters_) replaceGlobalBlock(programParameters_, block);
  if (compareParameters_) {
    copyGlobalBlock(*compareParameters_, block);
    ++compareVersion_;
  }
  updateDisplayLink();
  needsDisplay();
}

void OVLPreviewRenderer::setShowsOriginal(bool shows) {
  if (shows == showsOriginal_) return;
  showsOriginal_ = shows;
  updateDisplayLink();
  needsDisplay();
}

void OVLPreviewRenderer::setWipePosition(double position) {
  if (position == wipePosition_) return;
  wipePosition_ = position;
  needsDisplay();
}

void OVLPreviewRenderer::resetFeedback() {
  feedbackState_->reset();
  programFeedbackState_->reset();
  // Whatever the bank holds, the next draw renders.
  processedParameterVersion_ = std::numeric_limits<std::uint64_t>::max();
  publishOutputForce(true);
  needsDisplay();
}

// The history and the input timing are cleared first because resetFeedback publishes at once, and
// that picture should not draw on the old history.
void OVLPreviewRenderer::clearAuditionHistory() {
  history_->reset();
  resetInputTiming();
  resetFeedback();
}

}  // namespace orvelune::preview
