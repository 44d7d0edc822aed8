// The camera helper started while the agent server runs: it outlives this
// process, so it must hold none of its descriptors, the listening socket
// least of all (the next start could not bind the port).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "http_client.h"
#include "ov_mcp/server.h"
#include "supervised_helper.h"

namespace ov_mcp::server {
namespace {

using namespace std::chrono_literals;

std::set<std::string> descriptors_of(pid_t pid) {
  std::set<std::string> found;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored))
    found.insert(entry.path().filename().string());
  return found;
}

bool only_standard(const std::set<std::string>& descriptors) {
  for (const std::string& fd : descriptors)
    if (fd != "0" && fd != "1" && fd != "2") return false;
  return true;
}

TEST(HelperDescriptors, TheHelperGetsOnlyTheStandardThree) {
  auto runtime = Runtime::create();
  ASSERT_TRUE(runtime);
  auto [sender, receiver] = request_queue();
  auto server = Server::start_with_session(**runtime, 0, "0.0.0", "3F2504E0-4F89-41D3-9A0C-0305E82C3301", sender);
  ASSERT_TRUE(server);
  // An open connection, and descriptors opened the way a library might,
  // without close-on-exec.
  testing::HttpConnection connection(server->port());
  connection.send(testing::post(server->port(), testing::rpc("1", "ping")));
  ASSERT_TRUE(connection.read());
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const int folder = ::open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);

  orvelune::camera_install::SupervisedHelper helper;
  ASSERT_FALSE(helper.start(FAKE_CAMERA_HELPER));
  // The loader may hold a library open for a moment after the start; what
  // the helper inherited stays.
  std::set<std::string> held = descriptors_of(helper.pid());
  for (int i = 0; i < 6000 && !only_standard(held); ++i) {
    std::this_thread::sleep_for(20ms);
    held = descriptors_of(helper.pid());
  }
  EXPECT_FALSE(held.empty());
  for (const std::string& fd : held) EXPECT_TRUE(fd == "0" || fd == "1" || fd == "2") << "inherited " << fd;

  helper.stop();
  for (int fd : {pipe_ends[0], pipe_ends[1], folder}) ::close(fd);
  server->shutdown();
}

}  // namespace
}  // namespace ov_mcp::server
