// The virtual camera's activation: the installer follows one activation or
// deactivation request at a time through its backend and keeps a state name
// and a problem text for the engine interface to report. One installer per
// process, made on first use.
//
// Main thread only: requests are made there and the backend answers there.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvelune::camera_install {

// The seven states, by the names the documents carry.
inline constexpr std::string_view kUnavailable = "Unavailable";
inline constexpr std::string_view kNotInstalled = "NotInstalled";
inline constexpr std::string_view kInstalling = "Installing";
inline constexpr std::string_view kNeedsApproval = "NeedsApproval";
inline constexpr std::string_view kMoveToApplications = "MoveToApplications";
inline constexpr std::string_view kInstalled = "Installed";
inline constexpr std::string_view kFailed = "Failed";

// Why a backend refused a request.
enum class RequestFailure : int {
  missingEntitlement = 2,
  unsupportedLocation = 3,
  extensionNotFound = 4,
  signatureInvalid = 8,
  validationFailed = 9,
  cancelled = 11,
  other = 1,
};

// What a backend reports about one request; each runs on the main queue.
struct RequestReply {
  std::function<void()> needsApproval;
  std::function<void()> finished;
  // The description may be absent.
  std::function<void(RequestFailure, std::optional<std::string>)> failed;
};

// Where the camera process is activated: the system's service manager, a
// child process, or a stand-in in tests.
class CameraInstallBackend {
 public:
  virtual ~CameraInstallBackend() = default;
  // Whether this build ships the camera process.
  virtual bool extensionPresent() const = 0;
  // The remembered outcome of the last successful request.
  virtual bool rememberedInstalled() = 0;
  virtual void rememberInstalled(bool installed) = 0;
  // Brings back an activation remembered from an earlier run, where the
  // system does not keep it by itself.
  virtual void resumeInstalled() {}
  // Starts an activation (removing false) or a deactivation; the outcome
  // comes back through the reply.
  virtual void submit(bool removing, RequestReply reply) = 0;
};

class OVCameraInstaller : public std::enable_shared_from_this<OVCameraInstaller> {
 public:
  // Starts "Installed" or "NotInstalled" by the remembered outcome when the
  // camera process ships with the build, else "Unavailable".
  static std::shared_ptr<OVCameraInstaller> create(std::shared_ptr<CameraInstallBackend> backend);

  // Ignored while "Unavailable" or "Installing", and an activation also
  // while "NeedsApproval".
  void submit(bool removing);

  const std::string& state() const { return state_; }
  void setState(std::string_view state) { state_ = state; }
  // The failure text while "Failed".
  const std::optional<std::string>& problem() const { return problem_; }
  void setProblem(std::optional<std::string> problem) { problem_ = std::move(problem); }
  bool removing() const { return removing_; }
  void setRemoving(bool removing) { removing_ = removing; }

  // The backend's replies.
  void requestNeedsUserApproval();
  void requestFinished();
  void requestFailed(RequestFailure failure, std::optional<std::string> description);

 private:
  explicit OVCameraInstaller(std::shared_ptr<CameraInstallBackend> backend);

  std::shared_ptr<CameraInstallBackend> backend_;
  std::string state_;
  std::optional<std::string> problem_;
  bool removing_ = false;
};

// The installer of this process, made with the system's backend on first
// use (from any thread, once).
OVCameraInstaller& sharedCameraInstaller();

#ifdef ORVELUNE_QA_HOOKS
// The backend the shared installer is made with; false when it already
// exists.
bool setSharedCameraInstallBackendForTesting(std::shared_ptr<CameraInstallBackend> backend);
#endif

}  // namespace orvelune::camera_install
