// The virtual camera's streams: how the application hands 1920 × 1080 BGRA
// frames to the camera process (orvelune-camera), and how other programs read
// what the camera shows. Each stream is a file in the user's camera folder
// (owner-only, in the runtime folder) mapped by both sides: a header and a
// small ring of frames. Header-only, so that the camera process links nothing
// else of the project.
//
// Sink (application -> camera): `head` counts frames ever enqueued, `tail`
// frames ever consumed; the frame with sequence s lives in slot s % kCapacity.
// The producer writes slot head % kCapacity only while head - tail <
// kCapacity (a full ring drops the frame), then publishes it by moving head
// on and waking `head` as a futex. The consumer reads any slot in [tail, head)
// and then moves tail past it. A producer claims `producerPid` and holds a
// connection to the stream's control socket while it sends, so that the
// camera knows its peer from the kernel, not from what the ring says.
//
// Source (camera -> readers): the camera writes slot head % kCapacity and
// moves head on; readers copy the newest frame and check that the camera did
// not start overwriting it meanwhile.
#pragma once

#include <fcntl.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace orvelune::camera_stream {

// The camera device's unique identifier, shared by the application and the
// camera process.
inline constexpr char kDeviceIdentifier[] = "8E3D0B52-6C41-4F7A-9B2E-5A17C0D4F3A9";

// The camera process started by the application for itself is told its
// parent ("--parent=PID") and ends with it. Such a camera that finds another
// camera process serving the streams ends at once, quietly, with this status:
// the application then leaves the streams to that one.
inline constexpr char kParentOption[] = "--parent=";
inline constexpr int kExitServedElsewhere = 3;

inline constexpr std::uint32_t kMagic = 0x4F564353;  // "OVCS"
inline constexpr std::uint32_t kVersion = 2;
inline constexpr std::uint32_t kWidth = 1920;
inline constexpr std::uint32_t kHeight = 1080;
inline constexpr std::uint32_t kBytesPerRow = kWidth * 4;
inline constexpr std::uint32_t kFrameBytes = kBytesPerRow * kHeight;
inline constexpr std::uint32_t kCapacity = 3;
inline constexpr std::uint32_t kPixelFormatBGRA = 0x42475241;  // 'BGRA'
inline constexpr std::uint32_t kDirectionSink = 0;
inline constexpr std::uint32_t kDirectionSource = 1;
// ITU-T H.273 code point of BT.709 for primaries, transfer and matrix.
inline constexpr std::uint8_t kBT709 = 1;

struct FrameRecord {
  std::uint64_t sequence;
  double hostTime;  // CLOCK_MONOTONIC seconds when the frame was enqueued
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t bytesPerRow;
  std::uint32_t pixelFormat;
  std::uint8_t primaries;
  std::uint8_t transfer;
  std::uint8_t matrix;
  std::uint8_t reserved;
  std::int32_t producerPid;  // the process that wrote the frame
};
static_assert(sizeof(FrameRecord) == 40);
static_assert(offsetof(FrameRecord, hostTime) == 8);
static_assert(offsetof(FrameRecord, pixelFormat) == 28);
static_assert(offsetof(FrameRecord, primaries) == 32);
static_assert(offsetof(FrameRecord, producerPid) == 36);

struct Header {
  std::uint32_t magic;  // written last by the creator
  std::uint32_t version;
  std::uint32_t headerSize;
  std::uint32_t capacity;
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t bytesPerRow;
  std::uint32_t pixelFormat;
  std::uint32_t direction;
  std::uint32_t reserved0;
  char deviceIdentifier[40];
  std::atomic<std::int32_t> consumerPid;  // the camera process
  std::atomic<std::int32_t> producerPid;  // the application while its stream is started
  std::atomic<std::uint32_t> head;        // also the futex word consumers wait on
  std::atomic<std::uint32_t> tail;
  FrameRecord frames[kCapacity];
};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
static_assert(sizeof(std::atomic<std::uint32_t>) == 4);
static_assert(offsetof(Header, deviceIdentifier) == 40);
static_assert(offsetof(Header, consumerPid) == 80);
static_assert(offsetof(Header, head) == 88);
static_assert(offsetof(Header, frames) == 96);
static_assert(sizeof(Header) == 216);

inline constexpr std::size_t kHeaderSize = 4096;
inline constexpr std::size_t kSegmentSize = kHeaderSize + std::size_t(kCapacity) * kFrameBytes;
static_assert(sizeof(Header) <= kHeaderSize);

// The user's camera folder: $XDG_RUNTIME_DIR/orvelune-camera, or
// /tmp/orvelune-camera-<uid> without a runtime folder. Made (mode 0700) when
// missing; empty when it is not a folder of this user's that only this user
// can use.
inline std::string streamFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string folder = runtime != nullptr && runtime[0] == '/'
                                 ? std::string(runtime) + "/orvelune-camera"
                                 : "/tmp/orvelune-camera-" + std::to_string(::getuid());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
      (info.st_mode & 077) != 0) {
    return {};
  }
  return folder;
}

// The streams of our device; empty without a usable camera folder.
inline std::string sinkStreamPath() {
  const std::string folder = streamFolder();
  return folder.empty() ? folder : folder + "/" + kDeviceIdentifier + "-sink";
}
inline std::string sourceStreamPath() {
  const std::string folder = streamFolder();
  return folder.empty() ? folder : folder + "/" + kDeviceIdentifier + "-source";
}
// The sink's control socket, beside it.
inline std::string controlSocketPath(const std::string& sinkPath) { return sinkPath + ".control"; }

inline int openStream(const std::string& path, int flags, mode_t mode = 0) {
  return ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, mode);
}

// 0 or an errno value.
inline int socketAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.empty()) return ENOENT;
  if (path.size() >= sizeof(address.sun_path)) return ENAMETOOLONG;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return 0;
}

inline double hostTimeNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

inline bool processAlive(std::int32_t pid) {
  return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

inline void wakeAll(std::atomic<std::uint32_t>& word) {
  ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE, 0x7fffffff, nullptr, nullptr, 0);
}

// Waits while `word` still holds `seen`, at most `seconds`.
inline void waitWhile(std::atomic<std::uint32_t>& word, std::uint32_t seen, double seconds) {
  timespec timeout{};
  timeout.tv_sec = time_t(seconds);
  timeout.tv_nsec = long((seconds - double(timeout.tv_sec)) * 1e9);
  ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT, seen, &timeout, nullptr, 0);
}

// A mapping of the stream object; closed on destruction.
class Mapping {
 public:
  Mapping() = default;
  ~Mapping() { reset(); }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;

  bool valid() const { return base_ != nullptr; }
  Header& header() const { return *static_cast<Header*>(base_); }
  std::uint8_t* frameBytes(std::uint32_t slot) const {
    return static_cast<std::uint8_t*>(base_) + kHeaderSize + std::size_t(slot) * kFrameBytes;
  }

  // Maps a stream opened as `fd`, refusing one that another user owns or
  // that others may use, and one of the wrong size. 0 or an errno value.
  int map(int fd, bool writable) {
    reset();
    struct stat info {};
    if (::fstat(fd, &info) != 0) return errno;
    if (info.st_uid != ::getuid() || (info.st_mode & 077) != 0) return EPERM;
    if (std::size_t(info.st_size) != kSegmentSize) return EINVAL;
    void* base = ::mmap(nullptr, kSegmentSize, PROT_READ | (writable ? PROT_WRITE : 0), MAP_SHARED, fd, 0);
    if (base == MAP_FAILED) return errno;
    base_ = base;
    return 0;
  }

  void reset() {
    if (base_ != nullptr) ::munmap(base_, kSegmentSize);
    base_ = nullptr;
  }

 private:
  void* base_ = nullptr;
};

inline std::uint32_t magicOf(const Header& header) {
  return std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(header.magic)).load(std::memory_order_acquire);
}

// Whether the header describes a stream of `direction` that this side speaks.
inline bool isLayout(const Header& header, std::uint32_t direction) {
  return magicOf(header) == kMagic && header.version == kVersion && header.headerSize == kHeaderSize && header.capacity == kCapacity &&
         header.width == kWidth && header.height == kHeight && header.bytesPerRow == kBytesPerRow &&
         header.pixelFormat == kPixelFormatBGRA && header.direction == direction;
}
inline bool isSinkLayout(const Header& header) { return isLayout(header, kDirectionSink); }

// Creates the stream file at `path` for its owner alone and maps it. A
// leftover of a camera process that is gone is replaced; one whose process
// lives gives EBUSY. 0 or an errno value; the file's inode goes to `inode`.
inline int createStream(const std::string& path, Mapping& mapping, ino_t& inode) {
  int fd = openStream(path, O_RDWR | O_CREAT | O_EXCL, 0600);
  if (fd < 0 && errno == EEXIST) {
    Mapping old;
    const int existing = openStream(path, O_RDONLY);
    const bool stale = existing < 0 || old.map(existing, false) != 0 || magicOf(old.header()) != kMagic ||
                       !processAlive(old.header().consumerPid.load());
    if (existing >= 0) ::close(existing);
    if (!stale) return EBUSY;
    ::unlink(path.c_str());
    fd = openStream(path, O_RDWR | O_CREAT | O_EXCL, 0600);
  }
  if (fd < 0) return errno;
  const int status = ::ftruncate(fd, off_t(kSegmentSize)) == 0 ? mapping.map(fd, true) : errno;
  struct stat info {};
  ::fstat(fd, &info);
  inode = info.st_ino;
  ::close(fd);
  if (status != 0) ::unlink(path.c_str());
  return status;
}

// Fills a new stream's header and publishes it (the magic goes last).
inline void publishHeader(Header& header, std::uint32_t direction) {
  header.version = kVersion;
  header.headerSize = kHeaderSize;
  header.capacity = kCapacity;
  header.width = kWidth;
  header.height = kHeight;
  header.bytesPerRow = kBytesPerRow;
  header.pixelFormat = kPixelFormatBGRA;
  header.direction = direction;
  std::memcpy(header.deviceIdentifier, kDeviceIdentifier, sizeof(kDeviceIdentifier));
  header.consumerPid.store(::getpid());
  header.producerPid.store(0);
  header.head.store(0);
  header.tail.store(0);
  std::atomic_thread_fence(std::memory_order_release);
  std::atomic_ref<std::uint32_t>(header.magic).store(kMagic, std::memory_order_release);
}

// Withdraws a stream: readers see it gone, and the file goes unless a
// successor already replaced it under the name.
inline void withdrawStream(const std::string& path, Mapping& mapping, ino_t inode) {
  if (!mapping.valid()) return;
  std::atomic_ref<std::uint32_t>(mapping.header().magic).store(0);
  mapping.reset();
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && info.st_ino == inode) ::unlink(path.c_str());
}

// The camera process's side: creates the stream with its control socket and
// consumes frames.
class SinkHost {
 public:
  ~SinkHost() { close(); }

  // 0 or an errno value.
  int create(const std::string& path = sinkStreamPath()) {
    close();
    if (const int status = createStream(path, mapping_, inode_); status != 0) return status;
    path_ = path;
    if (const int status = listenForProducers(); status != 0) {
      close();
      return status;
    }
    publishHeader(mapping_.header(), kDirectionSink);
    return 0;
  }

  void close() {
    if (control_ >= 0) {
      ::close(control_);
      ::unlink(controlSocketPath(path_).c_str());
      control_ = -1;
    }
    withdrawStream(path_, mapping_, inode_);
  }

  bool valid() const { return mapping_.valid(); }
  Header& header() const { return mapping_.header(); }
  // The listening control socket (non-blocking): producers connect to it
  // while they send.
  int controlSocket() const { return control_; }

  // Frames enqueued and not yet consumed.
  std::uint32_t pending() const {
    return header().head.load(std::memory_order_acquire) - header().tail.load(std::memory_order_relaxed);
  }
  // The oldest pending frame (sequence `tail`); only while pending() > 0.
  const FrameRecord& oldest() const { return header().frames[header().tail.load() % kCapacity]; }
  const std::uint8_t* oldestBytes() const { return mapping_.frameBytes(header().tail.load() % kCapacity); }
  // Gives the oldest pending frame's slot back to the producer.
  void consumeOldest() { header().tail.fetch_add(1, std::memory_order_release); }
  // Drops every pending frame but the newest, which becomes the oldest.
  void skipToNewest() {
    const std::uint32_t head = header().head.load(std::memory_order_acquire);
    if (head != header().tail.load()) header().tail.store(head - 1, std::memory_order_release);
  }
  // Waits up to `seconds` for a frame when none is pending.
  void waitForFrame(double seconds) {
    const std::uint32_t head = header().head.load(std::memory_order_acquire);
    if (head == header().tail.load()) waitWhile(header().head, head, seconds);
  }

 private:
  int listenForProducers() {
    const std::string path = controlSocketPath(path_);
    sockaddr_un address;
    if (const int status = socketAddress(path, address); status != 0) return status;
    control_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (control_ < 0) return errno;
    // The stream is ours now, so a socket left under its name is stale.
    ::unlink(path.c_str());
    if (::bind(control_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.c_str(), 0600) != 0 || ::listen(control_, 4) != 0) {
      return errno;
    }
    return 0;
  }

  Mapping mapping_;
  std::string path_;
  ino_t inode_ = 0;
  int control_ = -1;
};

// The application's side: opens the stream, starts it and enqueues frames.
class SinkQueue {
 public:
  enum class Result { Enqueued, Full, NotStarted };

  ~SinkQueue() { close(); }

  // Whether a stream object of a living camera process with our identifier
  // exists; its process id then goes to `consumerPid`.
  static bool find(std::int32_t* consumerPid = nullptr, const std::string& path = sinkStreamPath()) {
    int fd = openStream(path, O_RDONLY);
    if (fd < 0) return false;
    Mapping mapping;
    const bool mapped = mapping.map(fd, false) == 0;
    ::close(fd);
    if (!mapped) return false;
    const Header& header = mapping.header();
    if (magicOf(header) != kMagic) return false;
    if (std::strncmp(header.deviceIdentifier, kDeviceIdentifier, sizeof(header.deviceIdentifier)) != 0) return false;
    const std::int32_t pid = header.consumerPid.load();
    if (!processAlive(pid)) return false;
    if (consumerPid != nullptr) *consumerPid = pid;
    return true;
  }

  // Maps the stream for writing: 0, an errno value, or ENOTSUP when the
  // object is not a sink stream this side speaks.
  int open(const std::string& path = sinkStreamPath()) {
    close();
    int fd = openStream(path, O_RDWR);
    if (fd < 0) return errno;
    int status = mapping_.map(fd, true);
    ::close(fd);
    if (status != 0) return status;
    if (!isSinkLayout(mapping_.header())) {
      mapping_.reset();
      return ENOTSUP;
    }
    path_ = path;
    return 0;
  }

  // Claims the producer's place and connects to the camera: 0, EBUSY while
  // another living process holds the place, or the connection's errno value.
  int start() {
    if (started_) return 0;
    std::int32_t holder = mapping_.header().producerPid.load();
    const std::int32_t self = ::getpid();
    while (holder != self) {
      if (holder != 0 && processAlive(holder)) return EBUSY;
      if (mapping_.header().producerPid.compare_exchange_weak(holder, self)) break;
    }
    // Claimed first: a camera that sees this connection while an earlier
    // producer's is still open finds that one already closed.
    if (const int status = connectControl(); status != 0) {
      releaseClaim();
      return status;
    }
    started_ = true;
    return 0;
  }

  void stop() {
    if (!started_) return;
    ::close(control_);
    control_ = -1;
    releaseClaim();
    started_ = false;
  }

  void close() {
    stop();
    mapping_.reset();
  }

  bool opened() const { return mapping_.valid(); }
  bool started() const { return started_; }

  // Puts one BGRA frame (rows `bytesPerRow` apart, kWidth × kHeight) into the
  // ring; a full ring drops it.
  Result enqueue(const std::uint8_t* bgra, std::size_t bytesPerRow, double hostTime) {
    if (!started_) return Result::NotStarted;
    Header& header = mapping_.header();
    const std::uint32_t head = header.head.load(std::memory_order_relaxed);
    if (head - header.tail.load(std::memory_order_acquire) >= kCapacity) return Result::Full;
    const std::uint32_t slot = head % kCapacity;
    std::uint8_t* destination = mapping_.frameBytes(slot);
    if (bytesPerRow == kBytesPerRow) {
      std::memcpy(destination, bgra, kFrameBytes);
    } else {
      for (std::uint32_t y = 0; y < kHeight; ++y) {
        std::memcpy(destination + std::size_t(y) * kBytesPerRow, bgra + std::size_t(y) * bytesPerRow, kBytesPerRow);
      }
    }
    FrameRecord& record = header.frames[slot];
    record.sequence = head;
    record.hostTime = hostTime;
    record.width = kWidth;
    record.height = kHeight;
    record.bytesPerRow = kBytesPerRow;
    record.pixelFormat = kPixelFormatBGRA;
    record.primaries = record.transfer = record.matrix = kBT709;
    record.producerPid = ::getpid();
    header.head.store(head + 1, std::memory_order_release);
    wakeAll(header.head);
    return Result::Enqueued;
  }

 private:
  int connectControl() {
    sockaddr_un address;
    if (const int status = socketAddress(controlSocketPath(path_), address); status != 0) return status;
    // Non-blocking: a camera that does not take connections is not waited for.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return errno;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      const int status = errno;
      ::close(fd);
      return status;
    }
    control_ = fd;
    return 0;
  }

  void releaseClaim() {
    std::int32_t self = ::getpid();
    mapping_.header().producerPid.compare_exchange_strong(self, 0);
  }

  Mapping mapping_;
  std::string path_;
  int control_ = -1;
  bool started_ = false;
};

// A program's side of the camera's source stream: maps it and copies the
// newest frame.
class SourceReader {
 public:
  // 0, an errno value, or ENOTSUP when the file is not a source stream this
  // side speaks.
  int open(const std::string& path = sourceStreamPath()) {
    mapping_.reset();
    const int fd = openStream(path, O_RDONLY);
    if (fd < 0) return errno;
    const int status = mapping_.map(fd, false);
    ::close(fd);
    if (status != 0) return status;
    if (!isLayout(mapping_.header(), kDirectionSource)) {
      mapping_.reset();
      return ENOTSUP;
    }
    return 0;
  }

  bool opened() const { return mapping_.valid(); }
  // Whether the camera still publishes this stream.
  bool live() const { return magicOf(mapping_.header()) == kMagic; }
  // Frames published so far.
  std::uint32_t published() const { return mapping_.header().head.load(std::memory_order_acquire); }
  // Waits up to `seconds` while no frame after the `seen`-th is published.
  void waitForFrame(std::uint32_t seen, double seconds) const { waitWhile(mapping_.header().head, seen, seconds); }

  // Copies the newest frame's record and its rows (kFrameBytes) out. False
  // when none is published yet, when the record does not fit a slot, or when
  // the camera overtook the copy (then read again).
  bool readNewest(FrameRecord& record, std::uint8_t* bytes) const {
    const Header& header = mapping_.header();
    const std::uint32_t head = header.head.load(std::memory_order_acquire);
    if (head == 0) return false;
    const std::uint32_t slot = (head - 1) % kCapacity;
    record = header.frames[slot];
    if (std::size_t(record.bytesPerRow) * record.height > kFrameBytes || record.bytesPerRow < record.width * 4) {
      return false;
    }
    std::memcpy(bytes, mapping_.frameBytes(slot), std::size_t(record.bytesPerRow) * record.height);
    std::atomic_thread_fence(std::memory_order_acquire);
    // The camera starts overwriting that slot once head reaches head - 1 + kCapacity.
    return header.head.load(std::memory_order_relaxed) - head < kCapacity - 1;
  }

 private:
  Mapping mapping_;
};

// Whether a living camera process serves the sink or the source stream.
inline bool cameraServes() { return SinkQueue::find() || SinkQueue::find(nullptr, sourceStreamPath()); }

}  // namespace orvelune::camera_stream
