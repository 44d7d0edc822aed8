/*
 * Turns requests to activate or deactivate the camera into a state name, driven by the backend's
 * replies. A submit records the direction, enters Installing and hands over three callbacks; the
 * reply then sets the next state, and a success is also remembered for the next start. The shared
 * installer is built under a lock, with a backend set beforehand or else the system's.
 */
#include "orvelune/camera_install/camera_installer.h"

#include <mutex>

#include "orvelune/camera_install/system_camera_backend.h"

namespace orvelune::camera_install {

std::shared_ptr<OVCameraInstaller> OVCameraInstaller::create(std::shared_ptr<CameraInstallBackend> backend) {
  // The private constructor rules out make_shared; shared ownership is needed because submit calls
  // weak_from_this.
  std::shared_ptr<OVCameraInstaller> installer(new OVCameraInstaller(std::move(backend)));
  return installer;
}

OVCameraInstaller::OVCameraInstaller(std::shared_ptr<CameraInstallBackend> backend) : backend_(std::move(backend)) {
  if (!backend_ || !backend_->extensionPresent()) {
    state_ = kUnavailable;
    return;
  }
  const bool installed = backend_->rememberedInstalled();
  state_ = installed ? kInstalled : kNotInstalled;
  if (installed) backend_->resumeInstalled();
}

void OVCameraInstaller::submit(bool removing) {
  if (state_ == kUnavailable || state_ == kInstalling) return;
  if (!removing && state_ == kNeedsApproval) return;
  removing_ = removing;
  // Set before the backend is called, so that a reply made within that call is not overwritten.
  state_ = kInstalling;
  problem_.reset();
  // The callbacks hold the installer weakly: a reply that comes after it is gone does nothing, and
  // a backend that keeps the reply does not keep the installer alive.
  const std::weak_ptr<OVCameraInstaller> weak = weak_from_this();
  RequestReply reply;
  reply.needsApproval = [weak] {
    if (auto self = weak.lock()) self->requestNeedsUserApproval();
  };
  reply.finished = [weak] {
    if (auto self = weak.lock()) self->requestFinished();
  };
  reply.failed = [weak](RequestFailure failure, std::optional<std::string> description) {
    if (auto self = weak.lock()) self->requestFailed(failure, std::move(description));
  };
  backend_->submit(removing, std::move(reply));
}

void OVCameraInstaller::requestNeedsUserApproval() { state_ = kNeedsApproval; }

void OVCameraInstaller::requestFinished() {
  // Uses the direction kept by submit: after submit(true), success gives NotInstalled and
  // remembers false.
  state_ = removing_ ? kNotInstalled : kInstalled;
  backend_->rememberInstalled(!removing_);
}

void OVCameraInstaller::requestFailed(RequestFailure failure, std::optional<std::string> description) {
  switch (failure) {
    case RequestFailure::missingEntitlement:
    case RequestFailure::signatureInvalid:
    case RequestFailure::validationFailed: state_ = kUnavailable; return;
    case RequestFailure::unsupportedLocation: state_ = kMoveToApplications; return;
    case RequestFailure::extensionNotFound:
      state_ = backend_->extensionPresent() ? kNotInstalled : kUnavailable;
      return;
    case RequestFailure::cancelled: state_ = kNotInstalled; return;
    case RequestFailure::other: break;
  }
  // Only this case keeps the description; the others tell the outcome by the state alone.
  state_ = kFailed;
  problem_ = std::move(description);
}

namespace {

std::mutex sharedMutex;
std::shared_ptr<CameraInstallBackend> sharedBackend;
std::shared_ptr<OVCameraInstaller> sharedInstaller;

}  // namespace

OVCameraInstaller& sharedCameraInstaller() {
  std::lock_guard lock(sharedMutex);
  if (!sharedInstaller) {
    if (!sharedBackend) sharedBackend = makeSystemCameraBackend();
    sharedInstaller = OVCameraInstaller::create(sharedBackend);
  }
  return *sharedInstaller;
}

#ifdef ORVELUNE_QA_HOOKS
bool setSharedCameraInstallBackendForTesting(std::shared_ptr<CameraInstallBackend> backend) {
  std::lock_guard lock(sharedMutex);
  // An existing installer already holds its backend, so a later one would not reach it.
  if (sharedInstaller) return false;
  sharedBackend = std::move(backend);
  return true;
}
#endif

}  // namespace orvelune::camera_install
