// Changes that come faster than pictures, as a controller sweeping a knob
// sends them, in the running program: they fold into the pictures there are
// time for, no picture and no pipeline is made for each one, and the last
// one is what the picture shows.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "interface_person.hpp"
#include "ov_osc/codec.h"
#include "program_under_test.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using ov::program_test::agent_call;
using ov::program_test::kPatience;
using ov::program_test::Program;
using ov::program_test::read;
using ov::program_test::wait_for;
using ov::program_test::wait_for_file;

TEST(ChangeFlood, ChangesFasterThanPicturesFoldIntoThemAndTheLastOneIsShown) {
  if (std::system("command -v ffmpeg >/dev/null && command -v curl >/dev/null") != 0)
    GTEST_SKIP() << "needs ffmpeg and curl";
  const fs::path folder = fs::path(std::getenv("HOME")) / "flood";
  fs::create_directories(folder);
  ASSERT_TRUE(ov::program_test::make_clip(folder / "clip.mp4", 4));
  const std::string osc_port = ov::program_test::free_port();
  const std::string mcp_port = ov::program_test::free_port();
  // The window's own size: each picture takes the software device far longer
  // than a change takes to arrive. The statistics are written as the timed
  // run ends, long after the flood.
  Program program(folder,
                  {"--open", "clip.mp4", "--window-frame", "0,0,1280,800", "--osc-test", osc_port, "--mcp-test",
                   mcp_port, "--dump-text", "ready.json", "--quit-after", "40", "--stats-json", "stats.json"},
                  "flood");
  ASSERT_TRUE(wait_for_file(folder / "ready.json")) << program.err();

  // Every change a number of lines never sent before, so that each one would
  // ask for pipelines of its own; the last one stays.
  constexpr int kChanges = 3000;
  constexpr int kLast = 777;
  const int out = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(out, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(std::stoi(osc_port)));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const auto send = [&](float lines) {
    const auto packet = ov_osc::codec::encode_message({"/orvelune/param/scanlines", {lines}});
    if (packet) ::sendto(out, packet->data(), packet->size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return static_cast<bool>(packet);
  };
  for (int i = 0; i < kChanges; ++i) {
    ASSERT_TRUE(send(121.0f + static_cast<float>(i) * 1078.0f / kChanges));
    // No faster than the program reads them: a full socket drops them.
    if (i % 100 == 99) std::this_thread::sleep_for(20ms);
  }
  // The last one, again until it is read: a busy machine reads the socket
  // late, and a full one drops what comes.
  const auto scanlines = [&] {
    const json settings =
        json::parse(agent_call(folder, mcp_port, "get_settings", {{"keys", {"scanlines"}}}), nullptr, false);
    return settings.is_discarded() ? -1.0 : settings["settings"][0].value("value", -1.0);
  };
  EXPECT_TRUE(wait_for([&] { return send(kLast) && scanlines() == kLast; })) << scanlines();
  ::close(out);

  const auto status = program.wait(kPatience);
  ASSERT_TRUE(status) << "still running: " << program.err();
  ASSERT_EQ(*status, 0) << program.err();
  const json stats = json::parse(read(folder / "stats.json"), nullptr, false);
  ASSERT_TRUE(stats.is_object()) << program.err();

  const json& changes = stats["look_changes"];
  const std::size_t pictures = stats["pictures"].size();
  const auto pipelines = stats["counters"]["pipelines_made"].get<std::uint64_t>();
  const std::string counts = "changes reaching the renderer " + std::to_string(changes.size()) + ", pictures " +
                             std::to_string(pictures) + ", pipelines " + std::to_string(pipelines);
  ASSERT_FALSE(changes.empty()) << counts;
  // Pictures and pipelines are made as the device can draw, not as changes
  // come: one of each for every change would be thousands.
  EXPECT_LT(pictures, kChanges / 4) << counts;
  EXPECT_LT(pipelines, kChanges / 4) << counts;
  // The last change reached the screen.
  EXPECT_FALSE(changes.back()["presented"].is_null()) << counts;
}

}  // namespace
