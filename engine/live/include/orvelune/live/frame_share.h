// Frame sharing between programs. A server announces itself with a small
// file in the user's frame-share folder ($XDG_RUNTIME_DIR/orvelune-frames)
// and publishes BGRA frames through a shared-memory object of its own; a
// client maps that object, is woken for each new frame and copies the
// newest. Removing the announcement retires the server: the directory tells
// its observers, on the main queue, which server went away.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "orvelune/exec/queue.h"
#include "orvelune/live/live_source_info.h"
#include "orvelune/media/pixel_buffer.h"

namespace orvelune::live {

// This program's name as other programs see it; "Orvelune" unless set.
std::string applicationName();
void setApplicationName(std::string name);

// $XDG_RUNTIME_DIR/orvelune-frames, or /tmp/orvelune-frames-<uid> without a
// runtime folder. Made (mode 0700) when missing; empty when it exists but
// is not a folder of this user's that only this user can use.
std::filesystem::path frameShareFolder();

class OVLFrameShareDirectory {
 public:
  // The directory of frameShareFolder(), made and watched on first use.
  static std::shared_ptr<OVLFrameShareDirectory> shared();

  explicit OVLFrameShareDirectory(std::filesystem::path folder, std::shared_ptr<exec::Queue> mainQueue = nullptr);
  ~OVLFrameShareDirectory();
  OVLFrameShareDirectory(const OVLFrameShareDirectory&) = delete;
  OVLFrameShareDirectory& operator=(const OVLFrameShareDirectory&) = delete;

  const std::filesystem::path& folder() const { return folder_; }

  // The servers announced now whose programs still run, oldest first.
  std::vector<OVLFrameShareServerDescription> servers() const;

  // `observer` gets the UUID of each server that retires, on the main queue.
  using RetireObserver = std::function<void(const std::string& uuid)>;
  std::uint64_t addRetireObserver(RetireObserver observer);
  void removeRetireObserver(std::uint64_t token);

 private:
  void watch();
  void postRetired(const std::string& uuid);

  std::filesystem::path folder_;
  std::shared_ptr<exec::Queue> mainQueue_;
  struct Observers;
  std::shared_ptr<Observers> observers_;
  int inotify_ = -1;
  int wake_ = -1;
  std::thread watcher_;
};

class OVLFrameShareServer {
 public:
  // Announces a server named `name` in `folder` (frameShareFolder() when
  // empty). None with the reason in `error`.
  static std::unique_ptr<OVLFrameShareServer> create(std::string name, std::string* error = nullptr,
                                                     std::filesystem::path folder = {});
  ~OVLFrameShareServer();
  OVLFrameShareServer(const OVLFrameShareServer&) = delete;
  OVLFrameShareServer& operator=(const OVLFrameShareServer&) = delete;

  const OVLFrameShareServerDescription& description() const { return description_; }
  // Whether any client is connected now.
  bool hasClients() const;
  // Publishes one BGRA picture, rows top to bottom `bytesPerRow` apart.
  // False when it cannot (stopped, too large, out of memory).
  bool publishFrame(const std::uint8_t* bgra, std::size_t bytesPerRow, std::uint32_t width, std::uint32_t height);
  // Withdraws the announcement and wakes the clients; publishing stops.
  void stop();

 private:
  OVLFrameShareServer() = default;
  bool layOut(std::size_t slotBytes);

  OVLFrameShareServerDescription description_;
  std::filesystem::path announcement_;
  std::string objectName_;
  int fd_ = -1;
  int lockFd_ = -1;
  void* mapping_ = nullptr;
  std::size_t mappedBytes_ = 0;
  std::size_t slotBytes_ = 0;
  std::uint64_t frames_ = 0;
  mutable std::mutex mutex_;
};

class OVLFrameShareClient {
 public:
  // Called on the client's own thread for each new frame.
  using NewFrameHandler = std::function<void(OVLFrameShareClient& client)>;

  OVLFrameShareClient(const OVLFrameShareServerDescription& server, NewFrameHandler handler);
  // May run on the client's own thread (from the handler's owner); the
  // thread then winds down by itself.
  ~OVLFrameShareClient();
  OVLFrameShareClient(const OVLFrameShareClient&) = delete;
  OVLFrameShareClient& operator=(const OVLFrameShareClient&) = delete;

  // Connected to a living server.
  bool isValid() const;
  // A copy of the newest frame (BGRA); none before the first or when it
  // cannot be read.
  media::PixelBufferRef newFrameImage();
  void stop();

  struct State;

 private:
  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace orvelune::live
