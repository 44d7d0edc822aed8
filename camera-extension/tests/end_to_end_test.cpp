// The application's camera output feeding the real camera process: what the
// application sends comes out of the camera's source stream, the closed card
// once it stops, and a loopback video device where one exists.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "loopback_source.h"
#include "orvelune/camera_install/system_camera_backend.h"
#include "orvelune/live/virtual_camera_output.h"

extern char** environ;

namespace orvelune::camera {
namespace {

namespace cs = camera_stream;

// Generous: a machine whose cores are all busy holds a process for seconds.
bool eventually(const std::function<bool()>& condition, double seconds = 120) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The camera process, started as its service would start it, in the test's
// own runtime folder.
class CameraProcess {
 public:
  CameraProcess(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
  }
  ~CameraProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }

  // Asks it to end; its exit status, or -1 when it did not end in time.
  int terminate() {
    kill(pid_, SIGTERM);
    int status = 0;
    const bool ended = eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
    if (!ended) return -1;
    pid_ = -1;
    if (WIFSIGNALED(status)) ADD_FAILURE() << "ended by signal " << WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
};

class CameraEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    char made[] = "/tmp/ovcam-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    runtime = made;
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    sinkPath = cs::sinkStreamPath();
    sourcePath = cs::sourceStreamPath();
    ASSERT_FALSE(sinkPath.empty());
  }
  void TearDown() override {
    application.reset();
    unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(runtime);
  }

  // Waits until `camera` offers its sink stream.
  ::testing::AssertionResult servesTheSink(const CameraProcess& camera) {
    std::int32_t pid = 0;
    if (eventually([&] { return cs::SinkQueue::find(&pid, sinkPath) && pid == camera.pid(); })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the camera process offers no sink stream at " << sinkPath;
  }

  // The application's camera output, fed drawn frames by hand.
  void startApplication() {
    live::OVLOutputEnvironment environment;
    environment.mainQueue = std::make_shared<exec::PumpedMainQueue>();
    environment.clock = [] { return cs::hostTimeNow(); };
    environment.repeating = [](double, std::function<void()>) { return std::make_shared<int>(); };
    application = live::OVLVirtualCameraOutput::create(nullptr, environment, sinkPath);
    application->setEnabled(true);
  }
  void send(std::uint8_t value) {
    auto frame = media::PixelBuffer::create(media::PixelFormat::BGRA8, cs::kWidth, cs::kHeight);
    for (int y = 0; y < int(cs::kHeight); ++y) std::memset(frame->row(0, y), value, cs::kBytesPerRow);
    application->frameRendered(frame);
    application->waitForSends();
  }

  std::string runtime;
  std::string sinkPath;
  std::string sourcePath;
  std::shared_ptr<live::OVLVirtualCameraOutput> application;
};

// The closed card's first bar and its ground, as 8-bit values.
bool showsTheCard(const std::vector<std::uint8_t>& bytes) {
  const auto at = [&](int x, int y) { return bytes.data() + std::size_t(y) * cs::kBytesPerRow + std::size_t(x) * 4; };
  return at(100, 100)[0] == 115 && at(100, 100)[2] == 115 && at(960, 1000)[2] == 10 && at(960, 1000)[0] == 8;
}

TEST_F(CameraEndToEnd, TheApplicationsFramesComeOutOfTheSourceStreamAndTheCardOnceItStops) {
  CameraProcess camera(ORVELUNE_CAMERA, {"--output=shared"});
  ASSERT_GT(camera.pid(), 0);
  ASSERT_TRUE(servesTheSink(camera));
  cs::SourceReader reader;
  ASSERT_EQ(reader.open(sourcePath), 0);
  cs::FrameRecord record{};
  std::vector<std::uint8_t> bytes(cs::kFrameBytes);
  ASSERT_TRUE(eventually([&] { return reader.readNewest(record, bytes.data()) && showsTheCard(bytes); }))
      << "no picture yet: the card";

  startApplication();
  ASSERT_TRUE(application->connected());

  // A second application is refused while this one sends.
  const pid_t rival = fork();
  if (rival == 0) {
    cs::SinkQueue second;
    _exit(second.open(sinkPath) == 0 && second.start() == EBUSY ? 0 : 1);
  }
  int rivalStatus = 0;
  ASSERT_EQ(waitpid(rival, &rivalStatus, 0), rival);
  EXPECT_TRUE(WIFEXITED(rivalStatus) && WEXITSTATUS(rivalStatus) == 0);

  std::uint64_t lastSequence = record.sequence;
  double lastSent = 0;
  for (const std::uint8_t value : {0x30, 0x60, 0x90}) {
    lastSent = cs::hostTimeNow();
    send(value);
    ASSERT_TRUE(eventually([&] {
      return reader.readNewest(record, bytes.data()) && bytes.front() == value && bytes.back() == value;
    })) << "picture " << int(value);
    EXPECT_EQ(record.width, 1920u);
    EXPECT_EQ(record.height, 1080u);
    EXPECT_EQ(record.bytesPerRow, cs::kBytesPerRow);
    EXPECT_EQ(record.pixelFormat, cs::kPixelFormatBGRA);
    EXPECT_EQ(record.producerPid, camera.pid());
    EXPECT_GT(record.sequence, lastSequence);
    EXPECT_GE(record.hostTime, lastSent);
    EXPECT_LE(record.hostTime, cs::hostTimeNow());
    lastSequence = record.sequence;

    // Until the next one comes, the same picture goes out again and again.
    const double shownAt = record.hostTime;
    const std::uint32_t published = reader.published();
    ASSERT_TRUE(eventually([&] { return reader.published() > published + 1; }));
    ASSERT_TRUE(eventually([&] { return reader.readNewest(record, bytes.data()); }));
    EXPECT_EQ(bytes.front(), value);
    EXPECT_GT(record.sequence, lastSequence);
    EXPECT_GT(record.hostTime, shownAt);
    lastSequence = record.sequence;
  }

  // The application stops: the last picture stays two seconds, then the card.
  application->setEnabled(false);
  ASSERT_TRUE(eventually([&] { return reader.readNewest(record, bytes.data()) && showsTheCard(bytes); }));
  EXPECT_GE(record.hostTime, lastSent + 1.999) << "the picture lives two seconds";

  EXPECT_EQ(camera.terminate(), 0) << "asked to end, it ends cleanly";
  EXPECT_FALSE(reader.live());
  for (const std::string& path : {sinkPath, sourcePath, cs::controlSocketPath(sinkPath)}) {
    EXPECT_FALSE(std::filesystem::exists(path)) << path << " is left behind";
  }
}

// systemd's unquoting of the one quoted word the installer writes.
std::string unquotedForUnit(const std::string& word) {
  std::string text;
  for (std::size_t i = 1; i + 1 < word.size(); ++i) {
    if (word[i] == '\\' || ((word[i] == '%' || word[i] == '$') && word[i + 1] == word[i])) ++i;
    text += word[i];
  }
  return text;
}

TEST_F(CameraEndToEnd, TheInstallersServiceUnitStartsTheCamera) {
  // Built beside the program, where the installer looks for it.
  const auto helper = camera_install::findHelper(camera_install::helperCandidates());
  ASSERT_TRUE(helper);
  EXPECT_EQ(std::filesystem::canonical(*helper), std::filesystem::canonical(ORVELUNE_CAMERA));

  const std::string unit = camera_install::cameraUnitText(*helper);
  const std::size_t start = unit.find("\nExecStart=");
  ASSERT_NE(start, std::string::npos);
  const std::size_t from = start + 11;
  const std::string command = unquotedForUnit(unit.substr(from, unit.find('\n', from) - from));
  EXPECT_EQ(command, helper->string());

  CameraProcess camera(command, {});
  ASSERT_TRUE(servesTheSink(camera));
  // A stop by the service manager is a clean end, which it does not restart.
  EXPECT_EQ(camera.terminate(), 0);
  EXPECT_FALSE(cs::SinkQueue::find(nullptr, sinkPath));
}

// Why no loopback device is found: no video device at all (the v4l2loopback
// module is not loaded, or a container passes no /dev/video* on), or only
// devices of other drivers or ones this user cannot open.
std::string missingLoopbackDevice() {
  std::vector<std::string> devices;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev", error))
    if (entry.path().filename().string().rfind("video", 0) == 0) devices.push_back(entry.path().string());
  if (devices.empty())
    return "no /dev/video* device: the v4l2loopback kernel module is not loaded or not passed to this machine";
  std::sort(devices.begin(), devices.end());
  std::string listed;
  for (const auto& device : devices) listed += (listed.empty() ? "" : ", ") + device;
  return listed + " exist, but none is a v4l2loopback output this user can open";
}

TEST_F(CameraEndToEnd, VideoProgramsReadTheCameraFromALoopbackDevice) {
  const auto device = findLoopbackDevice();
  if (!device) GTEST_SKIP() << missingLoopbackDevice();
  CameraProcess camera(ORVELUNE_CAMERA, {"--output=" + device->string()});
  ASSERT_TRUE(servesTheSink(camera));
  startApplication();
  ASSERT_TRUE(application->connected());
  send(0x60);
  const std::string picture = runtime + "/read.raw";
  const std::string command = "timeout 20 ffmpeg -loglevel error -f v4l2 -i " + device->string() +
                              " -frames:v 1 -f rawvideo -pix_fmt bgra -y " + picture;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream file(picture, std::ios::binary);
  const std::vector<char> read((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_EQ(read.size(), cs::kFrameBytes);
  EXPECT_EQ(std::uint8_t(read[0]), 0x60);
  application->setEnabled(false);
  EXPECT_EQ(camera.terminate(), 0);
}

}  // namespace
}  // namespace orvelune::camera
