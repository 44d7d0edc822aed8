// The virtual camera's sink stream: how the application hands 1920 × 1080
// BGRA frames to the camera process (orvelune-camera). One POSIX shared-memory
// object per user, created by the camera process, holds a header and a small
// ring of frames; the application is the single producer, the camera process
// the single consumer. Header-only, so that the camera process links nothing
// else of the project.
//
// Ring: `head` counts frames ever enqueued, `tail` frames ever consumed; the
// frame with sequence s lives in slot s % kCapacity. The producer writes slot
// head % kCapacity only while head - tail < kCapacity (a full ring drops the
// frame), then publishes it by moving head on and waking `head` as a futex.
// The consumer reads any slot in [tail, head) and then moves tail past it.
#pragma once

#include <fcntl.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace orvelune::camera_stream {

// The camera device's unique identifier, shared by the application and the
// camera process.
inline constexpr char kDeviceIdentifier[] = "8E3D0B52-6C41-4F7A-9B2E-5A17C0D4F3A9";

inline constexpr std::uint32_t kMagic = 0x4F564353;  // "OVCS"
inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::uint32_t kWidth = 1920;
inline constexpr std::uint32_t kHeight = 1080;
inline constexpr std::uint32_t kBytesPerRow = kWidth * 4;
inline constexpr std::uint32_t kFrameBytes = kBytesPerRow * kHeight;
inline constexpr std::uint32_t kCapacity = 3;
inline constexpr std::uint32_t kPixelFormatBGRA = 0x42475241;  // 'BGRA'
inline constexpr std::uint32_t kDirectionSink = 0;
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
  std::uint8_t reserved[5];
};
static_assert(sizeof(FrameRecord) == 40);
static_assert(offsetof(FrameRecord, hostTime) == 8);
static_assert(offsetof(FrameRecord, pixelFormat) == 28);
static_assert(offsetof(FrameRecord, primaries) == 32);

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

// The object's name: per user, so that two users' cameras never meet.
inline std::string sinkStreamName() {
  return "/orvelune-camera-" + std::to_string(::getuid()) + "-" + kDeviceIdentifier + "-sink";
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

  // Maps an object opened as `fd`, refusing one that another user owns or
  // that others may write, and one of the wrong size. 0 or an errno value.
  int map(int fd, bool writable) {
    reset();
    struct stat info {};
    if (::fstat(fd, &info) != 0) return errno;
    if (info.st_uid != ::getuid() || (info.st_mode & 022) != 0) return EPERM;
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

// Whether the header describes the sink stream this side speaks.
inline bool isSinkLayout(const Header& header) {
  return magicOf(header) == kMagic && header.version == kVersion && header.headerSize == kHeaderSize && header.capacity == kCapacity &&
         header.width == kWidth && header.height == kHeight && header.bytesPerRow == kBytesPerRow &&
         header.pixelFormat == kPixelFormatBGRA && header.direction == kDirectionSink;
}

// The camera process's side: creates the stream and consumes frames.
class SinkHost {
 public:
  ~SinkHost() { close(); }

  // 0 or an errno value. A leftover object of a camera process that is gone
  // is replaced.
  int create(const std::string& name = sinkStreamName()) {
    close();
    int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
      Mapping old;
      int existing = ::shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
      const bool stale = existing < 0 || old.map(existing, false) != 0 || magicOf(old.header()) != kMagic ||
                         !processAlive(old.header().consumerPid.load());
      if (existing >= 0) ::close(existing);
      if (!stale) return EBUSY;
      ::shm_unlink(name.c_str());
      fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    }
    if (fd < 0) return errno;
    int status = ::ftruncate(fd, off_t(kSegmentSize)) == 0 ? mapping_.map(fd, true) : errno;
    struct stat info {};
    ::fstat(fd, &info);
    inode_ = info.st_ino;
    ::close(fd);
    if (status != 0) {
      ::shm_unlink(name.c_str());
      return status;
    }
    Header& header = mapping_.header();
    header.version = kVersion;
    header.headerSize = kHeaderSize;
    header.capacity = kCapacity;
    header.width = kWidth;
    header.height = kHeight;
    header.bytesPerRow = kBytesPerRow;
    header.pixelFormat = kPixelFormatBGRA;
    header.direction = kDirectionSink;
    std::memcpy(header.deviceIdentifier, kDeviceIdentifier, sizeof(kDeviceIdentifier));
    header.consumerPid.store(::getpid());
    header.producerPid.store(0);
    header.head.store(0);
    header.tail.store(0);
    std::atomic_thread_fence(std::memory_order_release);
    std::atomic_ref<std::uint32_t>(header.magic).store(kMagic, std::memory_order_release);
    name_ = name;
    return 0;
  }

  void close() {
    if (!mapping_.valid()) return;
    std::atomic_ref<std::uint32_t>(mapping_.header().magic).store(0);
    mapping_.reset();
    // Only our own object: a successor may have replaced it under the name.
    const int fd = ::shm_open(name_.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) return;
    struct stat info {};
    const bool ours = ::fstat(fd, &info) == 0 && info.st_ino == inode_;
    ::close(fd);
    if (ours) ::shm_unlink(name_.c_str());
  }

  bool valid() const { return mapping_.valid(); }
  Header& header() const { return mapping_.header(); }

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
  Mapping mapping_;
  std::string name_;
  ino_t inode_ = 0;
};

// The application's side: opens the stream, starts it and enqueues frames.
class SinkQueue {
 public:
  enum class Result { Enqueued, Full, NotStarted };

  ~SinkQueue() { close(); }

  // Whether a stream object of a living camera process with our identifier
  // exists; its process id then goes to `consumerPid`.
  static bool find(std::int32_t* consumerPid = nullptr, const std::string& name = sinkStreamName()) {
    int fd = ::shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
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
  int open(const std::string& name = sinkStreamName()) {
    close();
    int fd = ::shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) return errno;
    int status = mapping_.map(fd, true);
    ::close(fd);
    if (status != 0) return status;
    if (!isSinkLayout(mapping_.header())) {
      mapping_.reset();
      return ENOTSUP;
    }
    return 0;
  }

  // Claims the producer's place: 0, or EBUSY while another living process
  // holds it.
  int start() {
    std::int32_t holder = mapping_.header().producerPid.load();
    const std::int32_t self = ::getpid();
    while (holder != self) {
      if (holder != 0 && processAlive(holder)) return EBUSY;
      if (mapping_.header().producerPid.compare_exchange_weak(holder, self)) break;
    }
    started_ = true;
    return 0;
  }

  void stop() {
    if (!started_) return;
    std::int32_t self = ::getpid();
    mapping_.header().producerPid.compare_exchange_strong(self, 0);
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
    header.head.store(head + 1, std::memory_order_release);
    wakeAll(header.head);
    return Result::Enqueued;
  }

 private:
  Mapping mapping_;
  bool started_ = false;
};

}  // namespace orvelune::camera_stream
