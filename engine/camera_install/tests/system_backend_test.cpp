// The system's camera backend: finding the helper, the service unit, and the
// helper run as a supervised child (there is no user service manager here).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <system_error>

#include "orvelune/camera_install/system_camera_backend.h"
#include "orvelune/camera_stream.h"
#include "orvelune/exec/queue.h"
#include "ov_defaults/defaults_store.h"
#include "service_manager.h"
#include "supervised_helper.h"

namespace orvelune::camera_install {
namespace {

using namespace std::chrono_literals;

// The tests' folders lie in one folder of this process, which goes with it.
struct ScratchRoot {
  // The process id keeps test programs running at the same time out of each other's folders.
  std::filesystem::path path = std::filesystem::temp_directory_path() / ("ovl-camera-" + std::to_string(getpid()));
  ~ScratchRoot() {
    // Errors are swallowed because this runs while the process exits, where an exception from a
    // destructor would end it abnormally.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

// Gives the running test an empty folder named after it. Call it once per test and only inside
// one: a second call wipes what the first folder held, and outside a test there is no name to use.
std::filesystem::path scratch() {
  static const ScratchRoot root;
  const auto folder = root.path / ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

exec::PumpedMainQueue& mainQueue() {
  static auto queue = std::dynamic_pointer_cast<exec::PumpedMainQueue>(exec::mainQueue());
  return *queue;
}

// Pumps the main queue until `done` holds, looking again every few
// milliseconds: what the tests wait for is not posted to the queue.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
  // The condition is looked at before the deadline, so one that becomes true during the last wait
  // still counts. A false result means that the time ran out.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    mainQueue().pumpUntil(done, 10ms);
  }
  return true;
}

// The fake helper appends one process id per start, so the size is the number of starts and the
// order is that of starting. A file that does not exist yet reads as no starts.
std::vector<pid_t> startsIn(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<pid_t> pids;
  for (int pid; in >> pid;) pids.push_back(pid);
  return pids;
}

// Signal 0 only asks whether the process exists. Zero and negative numbers are kept out because
// kill() takes them as process groups. A child that has ended but was not waited for still counts
// as alive, so the tests that expect false also prove it was reaped.
bool alive(pid_t pid) { return pid > 0 && kill(pid, 0) == 0; }

TEST(CameraHelper, IsTheFirstExecutableCandidate) {
  const auto folder = scratch();
  const auto plain = folder / "plain";
  // Written without execute permission, which is what makes findHelper() pass over it; the copied
  // program below keeps the permissions of its source.
  std::ofstream(plain) << "not a program";
  const auto program = folder / "program";
  std::filesystem::copy_file(FAKE_CAMERA_HELPER, program);
  std::filesystem::create_directory(folder / "a-folder");
  // With the execute bits set, only the regular file check can turn the folder down.
  chmod((folder / "a-folder").c_str(), 0755);

  const struct {
    const char* name;
    std::vector<std::filesystem::path> candidates;
    std::optional<std::filesystem::path> found;
  } cases[] = {
      {"none", {}, std::nullopt},
      {"missing", {folder / "missing"}, std::nullopt},
      {"not executable, then a program", {plain, program}, program},
      {"a folder is no program", {folder / "a-folder"}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(findHelper(c.candidates), c.found) << c.name;

  // Checks the shape of the paths only; the helper need not exist beside the test program.
  const auto beside = helperCandidates();
  ASSERT_EQ(beside.size(), 2u);
  EXPECT_EQ(beside[0].filename(), kHelperName);
  EXPECT_EQ(beside[1].parent_path().filename(), "orvelune");
}

TEST(CameraHelper, TheServiceUnitQuotesItsPath) {
  const std::string unit = cameraUnitText("/opt/my \"cams\"/100%/$HOME/orvelune-camera");
  // Without the C++ escapes the expected line holds \"cams\", 100%% and $$HOME, so all the
  // characters quotedForUnit() treats specially are covered except the backslash.
  EXPECT_NE(unit.find("ExecStart=\"/opt/my \\\"cams\\\"/100%%/$$HOME/orvelune-camera\"\n"), std::string::npos) << unit;
  EXPECT_NE(unit.find("Restart=on-failure"), std::string::npos);
  EXPECT_NE(unit.find("WantedBy=default.target"), std::string::npos);
}

TEST(CameraHelper, WithoutAUserBusThereIsNoServiceManager) {
  const auto folder = scratch();
  // The bus may be found through its address or through a socket in the runtime folder, so the
  // first is unset and the second points to an empty folder.
  const std::string runtime = folder.string();
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // Copied because the pointer from getenv() may no longer be valid once the variable is changed.
  const std::string savedBus = bus != nullptr ? bus : "";
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  EXPECT_FALSE(userServiceManagerRuns());
  // Installing must report a failure rather than appear to succeed when no manager can take the
  // unit.
  EXPECT_TRUE(installUserService("x.service", folder / "units", "[Unit]\n").has_value());
  if (bus != nullptr) setenv("DBUS_SESSION_BUS_ADDRESS", savedBus.c_str(), 1);
}

// The application reads the same member as its "cameraInstalled" preference.
TEST(CameraHelper, TheOutcomeIsRememberedInTheUserDefaults) {
  const auto folder = scratch();
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string savedConfig = config != nullptr ? config : "";
  // Set before the options are built and used, so that the test reads and writes its own folder
  // and not the user's settings.
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  const auto file = folder / "quillfen" / (std::string(ORVELUNE_BUNDLE_ID) + ".json");
  const auto options = systemCameraBackendOptions();

  EXPECT_FALSE(options.readInstalled());
  options.writeInstalled(true);
  EXPECT_TRUE(options.readInstalled());
  // Opens the file by its path, apart from the callbacks, to prove where the value lands and that
  // it is stored as a real boolean.
  EXPECT_EQ(ov_defaults::DefaultsStore::open(file)->get("cameraInstalled")->kind(),
            ov_canonical_json::Value::Kind::boolean);
  options.writeInstalled(false);
  EXPECT_FALSE(options.readInstalled());
  // Another member of the file is kept; a member that is not a boolean reads
  // as not installed.
  ov_defaults::DefaultsStore::open(file)->set("oscPort", ov_canonical_json::Value(8001));
  ov_defaults::DefaultsStore::open(file)->set("cameraInstalled", ov_canonical_json::Value("yes"));
  EXPECT_FALSE(options.readInstalled());
  options.writeInstalled(true);
  // Writing the flag replaced "yes" but had to leave its neighbour's 8001 alone.
  EXPECT_EQ(ov_defaults::DefaultsStore::open(file)->get("oscPort")->as_unsigned(), 8001u);

  if (config != nullptr) setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}

// Runs the real backend with its child process, while the remembered flag lives in the fixture
// instead of the user defaults.
struct ChildBackendTest : ::testing::Test {
  void SetUp() override {
    folder = scratch();
    starts = folder / "starts";
    // The helper inherits this environment when it is started, which is how it learns where to
    // note its start.
    setenv("FAKE_CAMERA_STARTS", starts.c_str(), 1);
    unsetenv("FAKE_CAMERA_ENDS_AT_ONCE");
    mainQueue();
  }
  void TearDown() override { unsetenv("FAKE_CAMERA_STARTS"); }

  std::shared_ptr<CameraInstallBackend> backend(std::vector<std::filesystem::path> candidates) {
    SystemCameraBackendOptions options;
    options.helperCandidates = std::move(candidates);
    // Keeps the outcome the same on a machine that does run a user service manager, and keeps the
    // tests from installing a unit there.
    options.serviceManager = false;
    options.readInstalled = [this] { return remembered; };
    options.writeInstalled = [this](bool installed) { remembered = installed; };
    return makeSystemCameraBackend(std::move(options));
  }

  // Submits one request and pumps until it is answered.
  std::string settle(OVCameraInstaller& installer, bool removing) {
    installer.submit(removing);
    // The backend posts its answer to the main queue, so the state cannot change unless that queue
    // is pumped. On a timeout the state returned is still kInstalling, and the caller's comparison
    // fails.
    eventually([&] { return installer.state() != kInstalling; });
    return installer.state();
  }

  std::filesystem::path folder;
  std::filesystem::path starts;
  bool remembered = false;
};

TEST_F(ChildBackendTest, WithoutTheHelperTheCameraIsUnavailable) {
  auto installer = OVCameraInstaller::create(backend({folder / "orvelune-camera"}));
  EXPECT_EQ(installer->state(), kUnavailable);
}

TEST_F(ChildBackendTest, ActivationRunsTheHelperAndDeactivationEndsIt) {
  auto installer = OVCameraInstaller::create(backend({FAKE_CAMERA_HELPER}));
  EXPECT_EQ(installer->state(), kNotInstalled);
  EXPECT_EQ(settle(*installer, false), kInstalled);
  EXPECT_TRUE(remembered);
  // The installed state says the process was started, not that it has got as far as writing its
  // line, so the file needs its own wait.
  ASSERT_TRUE(eventually([&] { return startsIn(starts).size() == 1; }));
  const pid_t child = startsIn(starts).front();
  EXPECT_TRUE(alive(child));

  EXPECT_EQ(settle(*installer, true), kNotInstalled);
  EXPECT_FALSE(remembered);
  // No wait is needed here: the worker stops the child before it posts the reply, so a settled
  // removal means the process is gone.
  EXPECT_FALSE(alive(child));
}

TEST_F(ChildBackendTest, ARememberedActivationRunsTheHelperAgainAndItEndsWithTheBackend) {
  remembered = true;
  auto installer = OVCameraInstaller::create(backend({FAKE_CAMERA_HELPER}));
  EXPECT_EQ(installer->state(), kInstalled);
  ASSERT_TRUE(eventually([&] { return startsIn(starts).size() == 1; }));
  const pid_t child = startsIn(starts).front();
  installer.reset();
  // The resuming block hands its reference to the main queue, so the backend may live on after the
  // reset until that queue is pumped.
  eventually([&] { return !alive(child); });
  EXPECT_FALSE(alive(child));
}

TEST(SupervisedCameraHelper, AHelperThatEndsIsStartedAgain) {
  const auto folder = scratch();
  const auto starts = folder / "starts";
  setenv("FAKE_CAMERA_STARTS", starts.c_str(), 1);
  SupervisedHelper helper;
  // start() returns a failure's text, so an empty result means that it worked.
  ASSERT_FALSE(helper.start(FAKE_CAMERA_HELPER));
  ASSERT_TRUE(eventually([&] { return startsIn(starts).size() == 1; }));
  // The helper cannot catch this signal, so it ends as a crashed one would, without stop() having
  // been asked for.
  kill(startsIn(starts).front(), SIGKILL);
  ASSERT_TRUE(eventually([&] { return startsIn(starts).size() == 2; }));
  EXPECT_TRUE(eventually([&] { return alive(helper.pid()); }));
  helper.stop();
  EXPECT_FALSE(helper.running());
  // The last line belongs to the restarted process, the one that stop() had to end.
  EXPECT_FALSE(alive(startsIn(starts).back()));
  unsetenv("FAKE_CAMERA_STARTS");
}

TEST(SupervisedCameraHelper, AHelperThatKeepsEndingAtOnceIsLeftStopped) {
  const auto folder = scratch();
  const auto starts = folder / "starts";
  setenv("FAKE_CAMERA_STARTS", starts.c_str(), 1);
  // The fake helper exits with status 1 straight after noting its start, so every run counts as a
  // quick end.
  setenv("FAKE_CAMERA_ENDS_AT_ONCE", "1", 1);
  SupervisedHelper helper;
  ASSERT_FALSE(helper.start(FAKE_CAMERA_HELPER));
  EXPECT_TRUE(eventually([&] { return !helper.running() && startsIn(starts).size() >= 5; }, 20s));
  // The condition never holds, so this simply pumps for three restart delays. A restart that came
  // after giving up would show in the exact count below.
  eventually([] { return false; }, SupervisedHelper::kRestartDelay * 3);
  EXPECT_EQ(startsIn(starts).size(), std::size_t(SupervisedHelper::kQuickEndsBeforeGivingUp));
  unsetenv("FAKE_CAMERA_ENDS_AT_ONCE");
  unsetenv("FAKE_CAMERA_STARTS");
}

// A camera process started by hand serves the streams: none of ours starts
// beside it, where it would fail and say so, and ours takes over once that
// one is gone.
TEST(SupervisedCameraHelper, AnotherCameraServingIsLeftToServeUntilItEnds) {
  const auto folder = scratch();
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string savedRuntime = runtime != nullptr ? runtime : "";
  // A socket's path has room for about a hundred bytes.
  std::string shortFolder = "/tmp/ovc-XXXXXX";
  // mkdtemp() replaces the X's in place, so it needs the string's own buffer, and shortFolder then
  // holds the real name.
  ASSERT_NE(mkdtemp(shortFolder.data()), nullptr);
  setenv("XDG_RUNTIME_DIR", shortFolder.c_str(), 1);
  const auto starts = folder / "starts";
  setenv("FAKE_CAMERA_STARTS", starts.c_str(), 1);
  {
    // Takes the camera's place before the helper is started, and after the runtime folder was
    // changed so that both look in the same one.
    camera_stream::SinkHost other;
    ASSERT_EQ(other.create(), 0);
    SupervisedHelper helper;
    ASSERT_FALSE(helper.start(FAKE_CAMERA_HELPER));
    // Waits through two checks to show that the other camera is still left alone after being
    // looked at again, not just at the start.
    eventually([] { return false; }, SupervisedHelper::kAdoptedCheck * 2);
    EXPECT_TRUE(helper.adopted());
    EXPECT_TRUE(startsIn(starts).empty());
    other.close();
    ASSERT_TRUE(eventually([&] { return startsIn(starts).size() == 1; }));
    EXPECT_TRUE(eventually([&] { return helper.running() && !helper.adopted(); }));
  }
  // The block's end destroyed the helper without a call to stop(), so the destructor must have
  // ended the child as well.
  EXPECT_FALSE(alive(startsIn(starts).front()));
  unsetenv("FAKE_CAMERA_STARTS");
  if (runtime != nullptr) setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
  // This folder lies outside the scratch root, which would not remove it.
  std::filesystem::remove_all(shortFolder);
}

// The failure has to come back from start() itself, not later from the supervision, so that an
// activation can pass it on as its problem.
TEST(SupervisedCameraHelper, AProgramThatCannotStartIsReported) {
  SupervisedHelper helper;
  const auto failure = helper.start("/nonexistent/orvelune-camera");
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->find("cannot be started"), std::string::npos);
  EXPECT_FALSE(helper.running());
}

}  // namespace
}  // namespace orvelune::camera_install
