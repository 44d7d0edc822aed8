// The outputs' switches and settings, the sinks made on first use and the
// output timer that wakes publishing when a receiver connects.
#include <algorithm>
#include <chrono>

#include "frame_timer.h"
#include "orvelune/live/display_output.h"
#include "orvelune/live/frame_share_output.h"
#include "orvelune/live/ndi_output.h"
#include "orvelune/live/virtual_camera_output.h"
#include "orvelune/output/frame_server.h"
#include "orvelune/output/live_output.h"
#include "orvelune/preview/preview_renderer.h"

namespace orvelune::preview {

namespace {

// A receiver that connects between two firings waits at most about a tenth of a second before
// outputTimerFired sees it.
constexpr std::chrono::nanoseconds kOutputTimerInterval = std::chrono::milliseconds(100);
constexpr const char* kDefaultNdiName = "Orvelune";

// The clamp comes before the cast, so no integer outside the enum's range gets through: -1 becomes
// 0, and kFitCount becomes kFitCount - 1.
output::OVLOutputFit clampedFit(std::int64_t fit) {
  return static_cast<output::OVLOutputFit>(std::clamp<std::int64_t>(fit, 0, OVLPreviewRenderer::kFitCount - 1));
}

}  // namespace

// The order matters: the factory has to be in place before the switch goes on, and
// updateOutputTimer reads the switch back, so it runs after the change. The forced publish then
// offers the current picture at once instead of at the next change.
void OVLPreviewRenderer::setSyphonOutputEnabled(bool enabled) {
  // The frame-sharing layer sits above the live output, which cannot make
  // servers by itself.
  if (enabled && !output::frameServerFactory()) live::installFrameShareServer();
  output_->setSyphonEnabled(enabled);
  updateOutputTimer();
  publishOutputForce(true);
}

bool OVLPreviewRenderer::syphonOutputEnabled() const { return output_->syphonEnabled(); }

bool OVLPreviewRenderer::syphonHasClients() const { return output_->syphonHasClients(); }

// Makes the sink on the first call and returns the same one afterwards. While the live output has
// no kit the result is null, so callers test it. The setters go through here, whereas the getters
// read displayOutput_ directly, so asking for a setting never makes a sink.
std::shared_ptr<live::OVLDisplayOutput> OVLPreviewRenderer::displayOutput() {
  if (displayOutput_ || !output_->kit()) return displayOutput_;
  displayOutput_ = live::OVLDisplayOutput::create(output_->kit(), outputSurroundings_.screens);
  // The renderer owns the sink and the sink holds this callback, so a strong capture would close a
  // cycle and keep both alive. The weak one is locked for the length of a call, and a call after
  // the renderer's end does nothing.
  displayOutput_->setOnChange([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    self->publishOutputForce(true);
    if (self->onOutputsChanged) self->onOutputsChanged();
  });
  output_->addSink(displayOutput_);
  return displayOutput_;
}

// Without a kit the request is dropped, displayOutputEnabled stays false and the timer is not kept
// running for this output.
void OVLPreviewRenderer::setDisplayOutputEnabled(bool enabled) {
  if (auto display = displayOutput()) display->setEnabled(enabled);
  updateOutputTimer();
  publishOutputForce(true);
}

bool OVLPreviewRenderer::displayOutputEnabled() const { return displayOutput_ && displayOutput_->enabled(); }

void OVLPreviewRenderer::setDisplayOutputScreen(std::uint32_t displayID) {
  if (auto display = displayOutput()) display->setDisplayID(displayID);
  publishOutputForce(true);
}

// Until the sink exists this answers 0, as the fit and the active screen below do.
std::uint32_t OVLPreviewRenderer::displayOutputScreen() const {
  return displayOutput_ ? displayOutput_->displayID() : 0;
}

void OVLPreviewRenderer::setDisplayOutputFit(std::int64_t fit) {
  if (auto display = displayOutput()) display->setFit(clampedFit(fit));
  publishOutputForce(true);
}

std::int64_t OVLPreviewRenderer::displayOutputFit() const {
  return displayOutput_ ? static_cast<std::int64_t>(displayOutput_->fit()) : 0;
}

std::uint32_t OVLPreviewRenderer::displayOutputActiveScreen() const {
  return displayOutput_ ? displayOutput_->activeDisplayID() : 0;
}

void OVLPreviewRenderer::identifyDisplayOutput() {
  if (displayOutput_) displayOutput_->identify();
}

std::optional<std::string> OVLPreviewRenderer::ndiLibraryPath() { return live::OVLNDIOutput::libraryPath(); }

// Follows the same first-use pattern as displayOutput. A runtime given in outputSurroundings_ is
// handed to the sink; otherwise the sink is made from the kit alone.
std::shared_ptr<live::OVLNDIOutput> OVLPreviewRenderer::ndiOutput() {
  if (ndiOutput_ || !output_->kit()) return ndiOutput_;
  ndiOutput_ = outputSurroundings_.ndiRuntime
                   ? std::make_shared<live::OVLNDIOutput>(output_->kit(), outputSurroundings_.ndiRuntime)
                   : std::make_shared<live::OVLNDIOutput>(output_->kit());
  // setOutputHeight forwards a height only to a sink that already exists, so one chosen earlier
  // has to be copied here, before the sink joins the live output.
  ndiOutput_->setOutputHeight(output_->outputHeight());
  output_->addSink(ndiOutput_);
  return ndiOutput_;
}

// Setting the remembered count to 0 makes the next timer firing treat all present receivers as
// new: with two connected, 0 < 2 forces a publish.
void OVLPreviewRenderer::setNdiOutputEnabled(bool enabled) {
  if (auto ndi = ndiOutput()) ndi->setEnabled(enabled);
  outputNDIConnections_ = 0;
  updateOutputTimer();
  publishOutputForce(true);
}

bool OVLPreviewRenderer::ndiOutputEnabled() const { return ndiOutput_ && ndiOutput_->enabled(); }

// The count is cleared for the same reason as in setNdiOutputEnabled. Nothing is published here;
// the timer does that once it finds receivers.
void OVLPreviewRenderer::setNdiSourceName(const std::string& name) {
  if (auto ndi = ndiOutput()) ndi->setSourceName(name);
  outputNDIConnections_ = 0;
}

std::string OVLPreviewRenderer::ndiSourceName() const { return ndiOutput_ ? ndiOutput_->sourceName() : kDefaultNdiName; }

std::int64_t OVLPreviewRenderer::ndiConnections() const { return ndiOutput_ ? ndiOutput_->connections() : 0; }

bool OVLPreviewRenderer::ndiOnProgram() const { return ndiOutput_ && ndiOutput_->onProgram(); }

// A problem is told only while the output is on, so one left from earlier use does not show after
// it is switched off.
std::optional<std::string> OVLPreviewRenderer::ndiProblem() const {
  if (!ndiOutput_ || !ndiOutput_->enabled()) return std::nullopt;
  return ndiOutput_->problem();
}

std::shared_ptr<live::OVLVirtualCameraOutput> OVLPreviewRenderer::cameraOutput() {
  if (cameraOutput_ || !output_->kit()) return cameraOutput_;
  cameraOutput_ = outputSurroundings_.cameraStream.empty()
                      ? live::OVLVirtualCameraOutput::create(output_->kit())
                      : live::OVLVirtualCameraOutput::create(output_->kit(), {}, outputSurroundings_.cameraStream);
  output_->addSink(cameraOutput_);
  return cameraOutput_;
}

void OVLPreviewRenderer::setCameraOutputEnabled(bool enabled) {
  if (auto camera = cameraOutput()) camera->setEnabled(enabled);
  updateOutputTimer();
  publishOutputForce(true);
}

bool OVLPreviewRenderer::cameraOutputEnabled() const { return cameraOutput_ && cameraOutput_->enabled(); }

void OVLPreviewRenderer::setCameraOutputFit(std::int64_t fit) {
  if (auto camera = cameraOutput()) camera->setFit(clampedFit(fit));
  publishOutputForce(true);
}

std::int64_t OVLPreviewRenderer::cameraOutputFit() const {
  return cameraOutput_ ? static_cast<std::int64_t>(cameraOutput_->fit()) : 0;
}

bool OVLPreviewRenderer::cameraDeviceFound() const { return cameraOutput_ && cameraOutput_->deviceFound(); }

bool OVLPreviewRenderer::cameraConnected() const { return cameraOutput_ && cameraOutput_->connected(); }

// The live output and the NDI sink each keep a height, so both are told. If the sink does not
// exist yet, ndiOutput copies the value when it makes it.
void OVLPreviewRenderer::setOutputHeight(std::int64_t height) {
  output_->setOutputHeight(height);
  if (ndiOutput_) ndiOutput_->setOutputHeight(height);
  publishOutputForce(true);
}

std::int64_t OVLPreviewRenderer::outputHeight() const { return output_->outputHeight(); }

// One timer serves all outputs and the recording, so each switch has to call this after its
// change. A running timer is left alone, which keeps its rhythm when a second output goes on, and
// it stops only when nothing needs it. Once the preview host is invalidated, no timer is started
// or stopped here.
void OVLPreviewRenderer::updateOutputTimer() {
  if (previewHostInvalidated_) return;
  const bool needed = syphonOutputEnabled() || output_->recording() || displayOutputEnabled() || ndiOutputEnabled() ||
                      cameraOutputEnabled();
  if (!needed) {
    outputTimer_.reset();
    return;
  }
  if (outputTimer_) return;
  outputTimer_ = std::make_unique<FrameTimer>(*main_, kOutputTimerInterval, [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->outputTimerFired();
  });
}

// Detects changes between two firings, so both old values are read before the new ones replace
// them. A rise from one connection to two publishes; staying at two or falling to one does not by
// itself. Falls are stored too, so a receiver that leaves and comes back over separate firings
// counts as new.
void OVLPreviewRenderer::outputTimerFired() {
  const bool wants = output_->wantsFrames();
  const bool newly = wants && !outputHadClients_;
  const std::int64_t connections = ndiConnections();
  const std::int64_t previous = outputNDIConnections_;
  outputNDIConnections_ = connections;
  outputHadClients_ = wants;
  // The picture is rendered again only for a recording that has none yet.
  const bool recordingWantsPicture = output_->recording() && !output_->recordTick(*queue_);
  if (previous < connections || newly || recordingWantsPicture) publishOutputForce(true);
}

}  // namespace orvelune::preview
