#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "frame_share_layout.h"
#include "orvelune/live/frame_share.h"
#include "orvelune/live/live_sources.h"
#include "orvelune/live/syphon_source.h"
#include "test_support.h"

namespace orvelune::live {
namespace {

using test::mainQueue;

// Every test gets a runtime folder of its own.
struct FrameShareTest : ::testing::Test {
  void SetUp() override {
    static int counter = 0;
    runtime = std::filesystem::temp_directory_path() /
              ("ovl-share-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(runtime);
    chmod(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    folder = frameShareFolder();
    ASSERT_EQ(folder, runtime / "orvelune-frames");
    directory = std::make_shared<OVLFrameShareDirectory>(folder);
  }
  void TearDown() override {
    directory.reset();
    setApplicationName("Orvelune");
    std::filesystem::remove_all(runtime);
  }

  std::unique_ptr<OVLFrameShareServer> server(const std::string& name, const std::string& application = "Orvelune") {
    setApplicationName(application);
    std::string why;
    auto made = OVLFrameShareServer::create(name, &why, folder);
    setApplicationName("Orvelune");
    EXPECT_NE(made, nullptr) << why;
    return made;
  }

  // w × h pixels, each holding its own index in the first three bytes.
  static std::vector<std::uint8_t> picture(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> bytes(std::size_t(w) * h * 4);
    for (std::uint32_t i = 0; i < w * h; ++i) {
      bytes[i * 4 + 0] = std::uint8_t(i);
      bytes[i * 4 + 1] = std::uint8_t(i >> 8);
      bytes[i * 4 + 2] = std::uint8_t(i >> 16);
      bytes[i * 4 + 3] = 255;
    }
    return bytes;
  }

  static bool same(const media::PixelBuffer& buffer, const std::vector<std::uint8_t>& bytes) {
    for (int y = 0; y < buffer.height(); ++y) {
      if (std::memcmp(buffer.row(0, y), bytes.data() + std::size_t(y) * buffer.width() * 4, buffer.width() * 4) != 0) {
        return false;
      }
    }
    return true;
  }

  std::filesystem::path runtime;
  std::filesystem::path folder;
  std::shared_ptr<OVLFrameShareDirectory> directory;
};

TEST_F(FrameShareTest, ClientReceivesEveryPublishedSizeAndCountsAsAClient) {
  auto sharing = server("Orvelune");
  EXPECT_FALSE(sharing->hasClients());
  std::atomic<int> frames{0};
  OVLFrameShareClient client(sharing->description(), [&](OVLFrameShareClient&) { ++frames; });
  ASSERT_TRUE(client.isValid());
  EXPECT_TRUE(sharing->hasClients());
  EXPECT_EQ(client.newFrameImage(), nullptr) << "nothing published yet";

  // Growing and shrinking sizes move the slots; every copy stays whole.
  const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{64, 48}, {320, 200}, {17, 9}, {320, 200}};
  int published = 0;
  for (auto [w, h] : sizes) {
    const auto bytes = picture(w, h);
    ASSERT_TRUE(sharing->publishFrame(bytes.data(), w * 4, w, h));
    ++published;
    ASSERT_TRUE(test::eventually([&] { return frames.load() >= published; }));
    auto copy = client.newFrameImage();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->width(), int(w));
    EXPECT_EQ(copy->height(), int(h));
    EXPECT_TRUE(same(*copy, bytes));
  }
  client.stop();
  EXPECT_FALSE(sharing->hasClients());
}

// Announced by another running program: the process that started this one.
void announceElsewhere(const std::filesystem::path& folder, const std::string& uuid, const std::string& name,
                       const std::string& application) {
  std::ofstream(folder / (uuid + ".json"))
      << nlohmann::json{{"uuid", uuid}, {"name", name}, {"app", application}, {"pid", getppid()}}.dump();
}

TEST_F(FrameShareTest, DirectoryListsEveryServerButThisProcesssOwn) {
  // This process's own servers, whatever their program name, are not listed.
  auto own = server("Orvelune");
  auto mine = server("Main", "Mixer");
  announceElsewhere(folder, "00000000-0000-4000-8000-000000000001", "Orvelune", "Orvelune");
  announceElsewhere(folder, "00000000-0000-4000-8000-000000000002", "Main", "Mixer");
  announceElsewhere(folder, "00000000-0000-4000-8000-000000000003", "Preview", "Mixer");
  announceElsewhere(folder, "00000000-0000-4000-8000-000000000004", "", "Titler");
  // Only this user's well-formed announcements count.
  std::ofstream(folder / "junk.json") << "{not json";
  std::ofstream(folder / "0000.json") << R"({"uuid":"0000","name":"x","app":"y","pid":1})";

  OVLLiveSources::startDiscovery();
  std::vector<std::string> listed;
  for (const OVLLiveSourceInfo& info : OVLLiveSources::syphonServers()) {
    EXPECT_EQ(info.kind(), kLiveSourceFrameShare);
    listed.push_back(info.identifier() + "|" + info.name() + "|" + info.detail());
  }
  std::sort(listed.begin(), listed.end());
  const std::vector<std::string> expected = {
      "Mixer \u2014 Main|Main|Mixer",
      "Mixer \u2014 Preview|Preview|Mixer",
      "Orvelune \u2014 Orvelune|Orvelune|Orvelune",
      "Titler \u2014 |Titler|Frame sharing",
  };
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(directory->servers().size(), 6u);
}

TEST_F(FrameShareTest, RetiringTellsTheObserversWhichServerWent) {
  auto sharing = server("Orvelune");
  std::vector<std::string> retired;
  directory->addRetireObserver([&](const std::string& uuid) { retired.push_back(uuid); });
  const std::string uuid = sharing->description().uuid;
  sharing->stop();
  ASSERT_TRUE(test::eventually([&] { return !retired.empty(); }));
  EXPECT_EQ(retired, std::vector<std::string>{uuid});
  EXPECT_FALSE(sharing->publishFrame(picture(2, 2).data(), 8, 2, 2));
  EXPECT_TRUE(directory->servers().empty());
}

TEST_F(FrameShareTest, SourceEndsOnlyWhenItsOwnServerCloses) {
  auto device = gpu::Device::createNull();
  auto watched = server("Main", "Mixer");
  auto other = server("Other", "Mixer");
  OVLLiveError error;
  auto source = OVLSyphonSource::create(watched->description(), "Main", device, &error, directory);
  ASSERT_NE(source, nullptr) << error.message;
  EXPECT_TRUE(source->srgb());
  EXPECT_EQ(source->frameRate(), 60);
  std::vector<std::string> ended;
  int notices = 0;
  source->setOnEnded([&](const std::string& message) { ended.push_back(message); });
  source->setOnFrame([&] { ++notices; });

  const auto bytes = picture(8, 4);
  watched->publishFrame(bytes.data(), 32, 8, 4);
  ASSERT_TRUE(test::eventually([&] { return notices > 0; }));
  auto frame = source->takeFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_GT(frame->captureTime(), 0);
  auto info = device->textureInfo(frame->texture());
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->width, 8u);
  EXPECT_EQ(info->format, gpu::PixelFormat::BGRA8Unorm);

  other->stop();
  mainQueue().pumpUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_TRUE(ended.empty()) << "another server's retirement";
  watched->stop();
  ASSERT_TRUE(test::eventually([&] { return !ended.empty(); }));
  EXPECT_EQ(ended, std::vector<std::string>{"The frame-sharing stream closed."});
}

TEST_F(FrameShareTest, ServersThatAreGoneCannotBeOpened) {
  auto sharing = server("Main", "Mixer");
  OVLFrameShareServerDescription gone = sharing->description();
  sharing.reset();
  OVLLiveError error;
  EXPECT_EQ(OVLSyphonSource::create(gone, "Main", gpu::Device::createNull(), &error, directory), nullptr);
  EXPECT_EQ(error.message, "Couldn't connect to that frame-sharing stream.");

  OVLFrameShareServerDescription forged{"../../etc/passwd", "x", "y", getpid()};
  EXPECT_FALSE(OVLFrameShareClient(forged, nullptr).isValid());
}

TEST_F(FrameShareTest, WhatAServerLeavesIsOnlyItsOwners) {
  const mode_t previous = umask(0);
  auto sharing = server("Orvelune");
  umask(previous);
  struct stat info {};
  const std::string object = "/dev/shm" + frame_share::objectNameFor(sharing->description().uuid);
  ASSERT_EQ(stat(object.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((folder / (sharing->description().uuid + ".json")).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FrameShareTest, AClientNeverReadsPastWhatItMapped) {
  auto sharing = server("Orvelune");
  OVLFrameShareClient client(sharing->description(), nullptr);
  ASSERT_TRUE(client.isValid());
  // The test writes the header as a faulty or hostile server would.
  const int fd = shm_open(frame_share::objectNameFor(sharing->description().uuid).c_str(), O_RDWR, 0);
  ASSERT_GE(fd, 0);
  void* mapped = mmap(nullptr, frame_share::kHeaderBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  ASSERT_NE(mapped, MAP_FAILED);
  auto* header = static_cast<frame_share::Header*>(mapped);

  struct Case {
    const char* what;
    std::uint64_t offset;  // 0: keep
    std::uint32_t width, height, bytesPerRow;
  };
  const Case cases[] = {
      {"offset that wraps around", UINT64_MAX - 1, 1, 1, 4},
      {"offset past the end", std::uint64_t(1) << 40, 1, 1, 4},
      {"rows past the end", 0, 1, 16384, 1u << 20},
      {"rows shorter than the width", 0, 64, 1, 16},
      {"too wide", 0, 20000, 1, 80000},
  };
  const auto bytes = picture(4, 4);
  for (const Case& c : cases) {
    ASSERT_TRUE(sharing->publishFrame(bytes.data(), 16, 4, 4));
    ASSERT_NE(client.newFrameImage(), nullptr) << c.what;
    frame_share::Slot& slot = header->slots[header->latestSlot.load()];
    if (c.offset != 0) slot.offset = c.offset;
    slot.width = c.width;
    slot.height = c.height;
    slot.bytesPerRow = c.bytesPerRow;
    EXPECT_EQ(client.newFrameImage(), nullptr) << c.what;
  }
  munmap(mapped, frame_share::kHeaderBytes);
}

TEST_F(FrameShareTest, RefusesAFolderOthersCanUse) {
  std::filesystem::permissions(folder, std::filesystem::perms::all);
  EXPECT_TRUE(frameShareFolder().empty());
  std::string why;
  EXPECT_EQ(OVLFrameShareServer::create("x", &why), nullptr);
  EXPECT_FALSE(why.empty());
}

}  // namespace
}  // namespace orvelune::live
