/*
 * Runs the server and its clients in one process, over a real socket in the runtime folder. The
 * server answers only while the main thread handles Qt events, so a client that waits for a reply
 * runs on a second thread while the main one keeps the loop turning. XDG_RUNTIME_DIR must already
 * name a folder that belongs to the user and is closed to others, since the fixture takes its
 * socket path from there.
 */
#include "ov_app/desktop/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <future>

namespace ov_app::desktop {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class SingleInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime = std::getenv("XDG_RUNTIME_DIR");
    socket = *instance_socket("test.instance");
  }

  // Hands over on another thread while this one runs the server's loop.
  bool hand_over_served(const UrlBatch& batch, std::chrono::milliseconds wait = 5000ms) {
    // The launch policy forces a real thread. A deferred call would never become ready in the loop
    // below, which is what drives the server.
    auto handed = std::async(std::launch::async, [&] { return hand_over(socket, batch, wait); });
    QElapsedTimer clock;
    clock.start();
    // The limit of 20 seconds lies well above the default wait of 5, so a hand-over normally ends
    // by its own timeout first.
    while (handed.wait_for(0ms) != std::future_status::ready && clock.elapsed() < 20000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const bool taken = handed.get();
    // Events still queued, such as the client's hang-up, get their turn before the test looks at
    // the result.
    QCoreApplication::processEvents();
    return taken;
  }

  std::unique_ptr<InstanceServer> serve() {
    // The handler writes into the fixture, so the server must go before it; the tests hold it in a
    // local variable.
    auto server = InstanceServer::listen(socket, [this](UrlBatch batch) { received.push_back(std::move(batch)); });
    EXPECT_TRUE(server) << server.error();
    return server ? std::move(*server) : nullptr;
  }

  fs::path runtime;
  fs::path socket;
  // Filled only while the main thread handles events, so it needs no lock.
  std::vector<UrlBatch> received;
};

TEST_F(SingleInstance, ALaterStartHandsItsDocumentsToTheRunningOne) {
  EXPECT_FALSE(hand_over(socket, {"/a.orvelune"})) << "nobody listens yet";
  auto server = serve();
  struct stat info {};
  ASSERT_EQ(::stat(socket.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 077, 0u) << "only the user reaches the socket";

  EXPECT_TRUE(hand_over_served({"/a.orvelune", "orvelune://updates"}));
  // An empty batch travels as "[]" and still reaches the handler, as the second entry below shows.
  EXPECT_TRUE(hand_over_served({}));
  EXPECT_EQ(received, (std::vector<UrlBatch>{{"/a.orvelune", "orvelune://updates"}, {}}));

  // The probe connects to the first server without its loop running, as the kernel accepts the
  // connection into the backlog.
  EXPECT_FALSE(InstanceServer::listen(socket, [](UrlBatch) {})) << "one listener at a time";
  server.reset();
  EXPECT_FALSE(fs::exists(socket));
}

TEST_F(SingleInstance, ASocketLeftByAnEndedInstanceIsTakenOver) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socket.c_str());
  // Binding creates the file, but without a listen call connections are refused, just as after an
  // instance that ended without removing its socket.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);  // the file stays, nobody listens
  ASSERT_TRUE(fs::exists(socket));
  auto server = serve();
  EXPECT_TRUE(hand_over_served({"/b.orvelune"}));
  EXPECT_EQ(received, std::vector<UrlBatch>{{"/b.orvelune"}});
}

TEST_F(SingleInstance, WhatIsNotABatchOfTextsIsTurnedAway) {
  auto server = serve();
  // An object, an array with a number in it and text that is no JSON each fail at a different step
  // of decode.
  for (const char* line : {"{\"open\":[]}\n", "[1]\n", "not json\n"}) {
    auto sent = std::async(std::launch::async, [&] {
      // The client is written by hand because hand_over can only send well-formed batches.
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strcpy(address.sun_path, socket.c_str());
      if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return std::string("connect");
      ::send(fd, line, std::strlen(line), MSG_NOSIGNAL);
      char reply[8] = {};
      const auto got = ::recv(fd, reply, sizeof reply - 1, 0);
      ::close(fd);
      return std::string(reply, got > 0 ? std::size_t(got) : 0);
    });
    while (sent.wait_for(0ms) != std::future_status::ready) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The server hangs up without a receipt, so the read gives no bytes and the text stays empty.
    EXPECT_EQ(sent.get(), "") << line;
  }
  EXPECT_TRUE(received.empty());
}

TEST_F(SingleInstance, ARuntimeFolderOthersCanEnterHasNoSocket) {
  // A null value unsets the variable and an empty one stands for the folder made below. The last
  // two cases therefore differ only in their mode.
  const struct {
    const char* value;
    mode_t mode;
    bool usable;
  } cases[] = {{nullptr, 0700, false}, {"relative", 0700, false}, {"", 0770, false}, {"", 0700, true}};
  const fs::path folder = runtime / "sub";
  fs::create_directories(folder);
  for (const auto& c : cases) {
    ::chmod(folder.c_str(), c.mode);
    if (c.value == nullptr) ::unsetenv("XDG_RUNTIME_DIR");
    else ::setenv("XDG_RUNTIME_DIR", *c.value ? c.value : folder.c_str(), 1);
    const auto found = instance_socket("x");
    EXPECT_EQ(found.has_value(), c.usable) << (c.value ? c.value : "unset") << " " << c.mode;
    if (found) {
      EXPECT_EQ(*found, folder / "x.open");
    }
  }
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  // The variable names the fixture's folder again, so only the length can be the reason: 200
  // characters and ".open" are far more than the 107 that fit.
  EXPECT_FALSE(instance_socket(std::string(200, 'x'))) << "longer than a socket address holds";
}

TEST(Wire, ABatchIsOneLineOfJson) {
  // The line feed in the first name must be escaped on the way, or the reader would cut the line
  // there.
  const UrlBatch batch{"/a\nb.orvelune", "orvelune://updates"};
  const std::string line = wire::encode(batch);
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  EXPECT_EQ(wire::decode(line), batch);
}

}  // namespace
}  // namespace ov_app::desktop

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The server's sockets and timers need the application object and its event loop, so it is made
  // before any test runs and lasts until all have ended.
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
