/*
 * Installs, removes and resumes the virtual camera by running its helper program, either as a
 * systemd user service or as a supervised child process. The options carry the helper's candidate
 * paths, the unit's name and folder, and callbacks that read and write the remembered outcome.
 * Blocking work runs on a serial worker queue, and the reply to a request is then posted to the
 * main queue. Worker blocks hold the backend weakly while they wait, so a request still queued
 * when the backend goes away is dropped without a reply. The choice between service and child is
 * made once and kept, so that an install and a later removal go the same way.
 */
#include "orvelune/camera_install/system_camera_backend.h"

#include <unistd.h>

#include <cstdlib>

#include "orvelune/log.h"
#include "ov_defaults/defaults_store.h"
#include "service_manager.h"
#include "supervised_helper.h"

namespace orvelune::camera_install {

namespace {

constexpr std::string_view kInstalledDefault = "cameraInstalled";

// An unreadable link gives an empty path instead of an exception, and helperCandidates() then
// offers no candidates.
std::filesystem::path runningProgramFolder() {
  std::error_code ignored;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ignored);
  return program.empty() ? std::filesystem::path{} : program.parent_path();
}

// Relative values of either variable are passed over, since they would depend on the working
// directory. With neither usable the result is empty, which makes usesServiceManager() choose the
// child process.
std::filesystem::path userUnitFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::filesystem::path(config) / "systemd/user";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / ".config/systemd/user";
  return {};
}

// systemd reads a command line with its own quoting and expands "%" and "$".
std::string quotedForUnit(const std::string& text) {
  // Quotes and backslashes get a backslash, while "%" and "$" are doubled: 100%/$HOME becomes
  // 100%%/$$HOME, which systemd reads back as the literal path.
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    if (c == '$') quoted += '$';
    quoted += c;
  }
  return quoted + "\"";
}

class SystemCameraBackend final : public CameraInstallBackend,
                                  public std::enable_shared_from_this<SystemCameraBackend> {
 public:
  explicit SystemCameraBackend(SystemCameraBackendOptions options)
      : options_(std::move(options)), helper_(findHelper(options_.helperCandidates)),
        worker_(std::make_shared<exec::SerialQueue>(ORVELUNE_BUNDLE_ID ".camera-install")) {
    // A caller that names no queue gets the process's main queue, so the code below can use
    // mainQueue without a null check.
    if (!options_.mainQueue) options_.mainQueue = exec::mainQueue();
    if (!helper_) {
      log::write(log::Level::Default, "camera",
                 "the virtual camera cannot be installed: the %s helper is not part of this build", kHelperName);
    }
  }

  bool extensionPresent() const override { return helper_.has_value(); }
  // A missing callback reads as not installed.
  bool rememberedInstalled() override { return options_.readInstalled && options_.readInstalled(); }
  void rememberInstalled(bool installed) override {
    if (options_.writeInstalled) options_.writeInstalled(installed);
  }

  // Needs extensionPresent() to hold, because the child branch dereferences helper_ without
  // checking it. A failed start is logged and not reported to the caller.
  void resumeInstalled() override {
    worker_->async([weak = weak_from_this()] {
      auto self = weak.lock();
      if (!self) return;
      // The service manager keeps its unit enabled by itself.
      if (!self->usesServiceManager()) {
        if (auto failure = self->child_.start(*self->helper_)) {
          log::write(log::Level::Error, "camera", "%s", failure->c_str());
        }
      }
      // Hands over the last reference this block may hold, so that the destructor cannot run here
      // on the worker.
      self->releaseOnMain(std::move(self));
    });
  }

  void submit(bool removing, RequestReply reply) override {
    worker_->async([weak = weak_from_this(), removing, reply = std::move(reply)] {
      auto self = weak.lock();
      if (!self) return;
      const std::optional<std::string> failure = removing ? self->deactivate() : self->activate();
      // Copied out first because self is moved into the block posted on the next line. That block
      // keeps the backend alive until the reply has been given, and lets go of it on the main
      // queue.
      const auto main = self->options_.mainQueue;
      main->async([reply, failure, self = std::move(self)] {
        if (failure) {
          // Failures of both ways arrive as "other" with their text; this backend never asks for
          // approval.
          reply.failed(RequestFailure::other, failure);
        } else {
          reply.finished();
        }
      });
    });
  }

 private:
  // The backend may not end on its own worker, which it owns.
  void releaseOnMain(std::shared_ptr<SystemCameraBackend> self) {
    const auto main = options_.mainQueue;
    main->async([self = std::move(self)] {});
  }

  // Asked once, on the worker.
  bool usesServiceManager() {
    // Tests whether an answer is stored, not what it is, so a stored false is not asked again.
    // Only worker blocks reach this field, which is why it needs no lock.
    if (!serviceManager_) {
      // The option, the name and the folder are checked before userServiceManagerRuns(), so a
      // backend without a unit never asks the system.
      serviceManager_ = options_.serviceManager && !options_.unitName.empty() && !options_.unitFolder.empty() &&
                        userServiceManagerRuns();
    }
    return *serviceManager_;
  }

  // Returns nothing on success and the failure's text otherwise, as deactivate() does.
  std::optional<std::string> activate() {
    if (!helper_) return "the camera helper is not part of this build";
    if (usesServiceManager()) {
      return installUserService(options_.unitName, options_.unitFolder, cameraUnitText(*helper_));
    }
    return child_.start(*helper_);
  }

  std::optional<std::string> deactivate() {
    if (usesServiceManager()) return removeUserService(options_.unitName, options_.unitFolder);
    child_.stop();
    return std::nullopt;
  }

  // Must stay declared before helper_, whose initializer reads the candidates from it.
  SystemCameraBackendOptions options_;
  std::optional<std::filesystem::path> helper_;
  std::optional<bool> serviceManager_;
  SupervisedHelper child_;
  std::shared_ptr<exec::SerialQueue> worker_;
};

}  // namespace

std::vector<std::filesystem::path> helperCandidates() {
  const std::filesystem::path folder = runningProgramFolder();
  if (folder.empty()) return {};
  // For a program in /opt/app/bin these are /opt/app/bin and /opt/app/libexec/orvelune, in that
  // order of preference.
  return {folder / kHelperName, folder.parent_path() / "libexec/orvelune" / kHelperName};
}

std::optional<std::filesystem::path> findHelper(const std::vector<std::filesystem::path>& candidates) {
  for (const std::filesystem::path& candidate : candidates) {
    std::error_code ignored;
    // Both tests are needed: a folder usually passes the execute check too, and a plain data file
    // is a regular file.
    if (std::filesystem::is_regular_file(candidate, ignored) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return std::nullopt;
}

std::string cameraUnitText(const std::filesystem::path& helper) {
  return "[Unit]\n"
         "Description=Orvelune virtual camera\n"
         "\n"
         "[Service]\n"
         "ExecStart=" +
         quotedForUnit(helper.string()) +
         "\n"
         "Restart=on-failure\n"
         "\n"
         "[Install]\n"
         "WantedBy=default.target\n";
}

SystemCameraBackendOptions systemCameraBackendOptions() {
  SystemCameraBackendOptions options;
  // The paths and the unit folder are worked out now, so later changes to the environment do not
  // move them.
  options.helperCandidates = helperCandidates();
  options.unitName = ORVELUNE_BUNDLE_ID ".camera.service";
  options.unitFolder = userUnitFolder();
  // The user default the application reads as its preference of that name.
  options.readInstalled = [] {
    const auto defaults = ov_defaults::DefaultsStore::suite(ORVELUNE_BUNDLE_ID);
    const auto stored = defaults ? defaults->get(kInstalledDefault) : std::nullopt;
    // The kind is checked before as_bool(), so a stored string such as "yes" counts as not
    // installed.
    return stored && stored->kind() == ov_canonical_json::Value::Kind::boolean && stored->as_bool();
  };
  options.writeInstalled = [](bool installed) {
    if (const auto defaults = ov_defaults::DefaultsStore::suite(ORVELUNE_BUNDLE_ID)) {
      defaults->set(kInstalledDefault, ov_canonical_json::Value(installed));
    } else {
      log::write(log::Level::Error, "camera", "the camera's installation could not be remembered");
    }
  };
  return options;
}

std::shared_ptr<CameraInstallBackend> makeSystemCameraBackend() {
  return makeSystemCameraBackend(systemCameraBackendOptions());
}

std::shared_ptr<CameraInstallBackend> makeSystemCameraBackend(SystemCameraBackendOptions options) {
  return std::make_shared<SystemCameraBackend>(std::move(options));
}

}  // namespace orvelune::camera_install
