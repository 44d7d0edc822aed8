/*
 * Shares video frames between processes of one user through POSIX shared memory. A server creates
 * an object with a header and a ring of slots, then announces it as a small JSON file in a private
 * folder; the directory lists these files and reports their removal. A client maps the object
 * read-only, holds a shared file lock while connected, and sleeps on a futex in the header until
 * the frame counter moves. Each slot has a sequence number, odd while being written, by which a
 * reader notices that its copy was overtaken. Stopping a server removes the file and object names
 * and sets a flag in the header that ends its clients.
 */
#include "orvelune/live/frame_share.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "frame_share_layout.h"

namespace orvelune::live {
namespace {

constexpr std::size_t kMaxAnnouncementBytes = 4096;
constexpr char kAnnouncementSuffix[] = ".json";

using namespace frame_share;

// A function-local static is built on first use, so the name can be read or set even while other
// globals are being initialised.
std::mutex& nameMutex() {
  static std::mutex mutex;
  return mutex;
}
std::string& nameStorage() {
  static std::string name = "Orvelune";
  return name;
}

// Makes a random version 4 UUID in upper case, falling back to /dev/urandom if getrandom gives too
// little.
std::string newUuid() {
  std::uint8_t bytes[16] = {};
  if (getrandom(bytes, sizeof bytes, 0) != sizeof bytes) {
    std::ifstream random("/dev/urandom", std::ios::binary);
    random.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  }
  // These two bytes carry the version and variant: 0xFF becomes 0x4F in byte 6 and 0xBF in byte 8,
  // and the other bits stay random.
  bytes[6] = std::uint8_t((bytes[6] & 0x0F) | 0x40);
  bytes[8] = std::uint8_t((bytes[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (int i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, the ones isUuid
    // checks.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 15];
  }
  return text;
}

// Only names of our own making become object and file names.
bool isUuid(const std::string& text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Signal 0 only tests for existence, and EPERM means the process exists but belongs to someone
// else. Zero and negative pids address groups of processes, so they are ruled out first.
bool processAlive(std::int32_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

void futexWake(std::atomic<std::uint32_t>& word) {
  // The plain FUTEX_WAKE is needed rather than the private variant, because the waiters are in
  // other processes. The large count wakes all of them.
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE, 0x7fffffff, nullptr, nullptr, 0);
}

// Returns at once if the word no longer equals seen, so a frame published between reading the
// counter and waiting is not missed. Early wake-ups are possible; the caller must look at the
// counter again.
void futexWait(std::atomic<std::uint32_t>& word, std::uint32_t seen, long milliseconds) {
  timespec timeout{milliseconds / 1000, (milliseconds % 1000) * 1000000};
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT, seen, &timeout, nullptr, 0);
}

// A folder that only this user can use: made when missing, refused when it
// is a link, someone else's, or open to others.
bool ensurePrivateFolder(const std::filesystem::path& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  // An existing entry passes mkdir's EEXIST and is judged here. lstat examines a link itself
  // instead of its target.
  if (lstat(folder.c_str(), &info) != 0) return false;
  // No group or other permission bit may be set: 0700 passes, 0750 does not.
  return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

std::optional<OVLFrameShareServerDescription> readAnnouncement(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  // Reading one byte beyond the limit tells a file of exactly 4096 bytes, which is accepted, from
  // a longer one.
  std::string text(kMaxAnnouncementBytes + 1, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  text.resize(std::size_t(in.gcount()));
  if (text.size() > kMaxAnnouncementBytes) return std::nullopt;
  // With exceptions turned off, bad JSON gives a discarded value, which is not an object and fails
  // the next test.
  auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  OVLFrameShareServerDescription server;
  try {
    server.uuid = json.at("uuid").get<std::string>();
    server.name = json.at("name").get<std::string>();
    server.appName = json.at("app").get<std::string>();
    server.pid = json.at("pid").get<std::int32_t>();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
  // The file name must repeat the UUID inside, because watch learns of a removed server from the
  // file name alone.
  if (!isUuid(server.uuid) || file.filename() != server.uuid + kAnnouncementSuffix || server.pid <= 0) {
    return std::nullopt;
  }
  return server;
}

// Writes a temporary file in the same folder and renames it into place, so a reader sees a
// complete announcement or none. The temporary name lacks the .json suffix, so directory scans
// pass over it.
bool writeAnnouncement(const std::filesystem::path& file, const OVLFrameShareServerDescription& server) {
  const nlohmann::json json{{"uuid", server.uuid}, {"name", server.name}, {"app", server.appName}, {"pid", server.pid}};
  const std::string text = json.dump();
  std::string temporary = (file.parent_path() / ".announce-XXXXXX").string();
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size()) && fsync(fd) == 0;
  // close comes first in the expression so that the descriptor is closed even when writing failed.
  ok = close(fd) == 0 && ok;
  if (ok && rename(temporary.c_str(), file.c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

}  // namespace

std::string applicationName() {
  std::lock_guard guard(nameMutex());
  return nameStorage();
}

// A server copies the name when it is created, so a change here does not alter announcements
// already made.
void setApplicationName(std::string name) {
  std::lock_guard guard(nameMutex());
  nameStorage() = std::move(name);
}

// Uses XDG_RUNTIME_DIR if it is an absolute path, otherwise a folder under /tmp named after the
// user id. An empty path means no private folder could be had.
std::filesystem::path frameShareFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::filesystem::path folder = runtime != nullptr && runtime[0] == '/'
                                     ? std::filesystem::path(runtime) / "orvelune-frames"
                                     : std::filesystem::path("/tmp") / ("orvelune-frames-" + std::to_string(getuid()));
  return ensurePrivateFolder(folder) ? folder : std::filesystem::path();
}

// ---------------------------------------------------------------- directory

struct OVLFrameShareDirectory::Observers {
  std::mutex mutex;
  std::uint64_t next = 1;
  std::map<std::uint64_t, RetireObserver> byToken;
};

std::shared_ptr<OVLFrameShareDirectory> OVLFrameShareDirectory::shared() {
  static std::mutex mutex;
  static std::shared_ptr<OVLFrameShareDirectory> directory;
  std::lock_guard guard(mutex);
  // Follows the runtime folder should the environment name another one.
  std::filesystem::path folder = frameShareFolder();
  // A directory that is replaced lives on for those who still hold it, together with its
  // observers.
  if (directory == nullptr || directory->folder() != folder) {
    directory = std::make_shared<OVLFrameShareDirectory>(std::move(folder));
  }
  return directory;
}

OVLFrameShareDirectory::OVLFrameShareDirectory(std::filesystem::path folder, std::shared_ptr<exec::Queue> mainQueue)
    : folder_(std::move(folder)),
      mainQueue_(mainQueue != nullptr ? std::move(mainQueue) : exec::mainQueue()),
      observers_(std::make_shared<Observers>()) {
  // With no folder, or if the watch can't be set up, no thread is started: retirements are then
  // not reported, while servers() can still be called.
  if (folder_.empty()) return;
  inotify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (inotify_ < 0 || wake_ < 0 || inotify_add_watch(inotify_, folder_.c_str(), IN_DELETE | IN_MOVED_FROM) < 0) return;
  watcher_ = std::thread([this] { watch(); });
}

OVLFrameShareDirectory::~OVLFrameShareDirectory() {
  if (watcher_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = write(wake_, &one, sizeof one);
    // Joined before the descriptors are closed, since the thread polls both of them.
    watcher_.join();
  }
  if (inotify_ >= 0) close(inotify_);
  if (wake_ >= 0) close(wake_);
}

// Lists the servers whose announcement is readable and whose process is running, oldest
// announcement first. The UUID breaks ties, so the order is stable between calls. An unreadable
// folder gives an empty list.
std::vector<OVLFrameShareServerDescription> OVLFrameShareDirectory::servers() const {
  std::vector<std::pair<std::filesystem::file_time_type, OVLFrameShareServerDescription>> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    if (entry.path().extension() != kAnnouncementSuffix || !entry.is_regular_file(error)) continue;
    auto server = readAnnouncement(entry.path());
    if (!server || !processAlive(server->pid)) continue;
    found.emplace_back(entry.last_write_time(error), std::move(*server));
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second.uuid < b.second.uuid;
  });
  std::vector<OVLFrameShareServerDescription> servers;
  for (auto& [time, server] : found) servers.push_back(std::move(server));
  return servers;
}

std::uint64_t OVLFrameShareDirectory::addRetireObserver(RetireObserver observer) {
  std::lock_guard guard(observers_->mutex);
  const std::uint64_t token = observers_->next++;
  observers_->byToken.emplace(token, std::move(observer));
  return token;
}

void OVLFrameShareDirectory::removeRetireObserver(std::uint64_t token) {
  std::lock_guard guard(observers_->mutex);
  observers_->byToken.erase(token);
}

// Called on the watcher thread; the observers themselves run on the main queue.
void OVLFrameShareDirectory::postRetired(const std::string& uuid) {
  std::weak_ptr<Observers> weak = observers_;
  mainQueue_->async([weak, uuid] {
    auto observers = weak.lock();
    if (observers == nullptr) return;
    // Calling copies without the lock lets an observer add or remove observers, itself included.
    std::vector<RetireObserver> current;
    {
      std::lock_guard guard(observers->mutex);
      for (const auto& [token, observer] : observers->byToken) current.push_back(observer);
    }
    for (const auto& observer : current) observer(uuid);
  });
}

void OVLFrameShareDirectory::watch() {
  // Aligned because the bytes are read in place as inotify_event structures.
  alignas(inotify_event) char events[4096];
  for (;;) {
    pollfd fds[2] = {{inotify_, POLLIN, 0}, {wake_, POLLIN, 0}};
    // The one-second limit makes the sweep for dead servers below run even when nothing happens in
    // the folder.
    const int ready = poll(fds, 2, 1000);
    if (ready < 0 && errno != EINTR) return;
    if (fds[1].revents != 0) return;
    if (fds[0].revents & POLLIN) {
      // The descriptor is non-blocking, so this reads until nothing is left and read fails.
      for (;;) {
        const ssize_t length = read(inotify_, events, sizeof events);
        if (length <= 0) break;
        for (ssize_t at = 0; at < length;) {
          const auto* event = reinterpret_cast<const inotify_event*>(events + at);
          // Events vary in length: one with a name field of 48 bytes takes 16 + 48 = 64. The
          // position moves on before the checks, so a continue can't loop on the same event.
          at += ssize_t(sizeof(inotify_event) + event->len);
          if (event->len == 0) continue;
          const std::filesystem::path file(event->name);
          // Renaming a temporary announcement into place also raises IN_MOVED_FROM; its name fails
          // this test.
          if (file.extension() != kAnnouncementSuffix) continue;
          const std::string uuid = file.stem().string();
          if (isUuid(uuid)) postRetired(uuid);
        }
      }
    }
    // A server that died without withdrawing: remove what it left, which
    // retires it through the watch above.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
      if (entry.path().extension() != kAnnouncementSuffix) continue;
      auto server = readAnnouncement(entry.path());
      // A file that can't be read as an announcement is left alone, since it names no process to
      // check.
      if (!server || processAlive(server->pid)) continue;
      shm_unlink(objectNameFor(server->uuid).c_str());
      std::filesystem::remove(entry.path(), error);
    }
  }
}

// ------------------------------------------------------------------- server

std::unique_ptr<OVLFrameShareServer> OVLFrameShareServer::create(std::string name, std::string* error,
                                                                 std::filesystem::path folder) {
  auto fail = [&](std::string why) -> std::unique_ptr<OVLFrameShareServer> {
    if (error != nullptr) *error = std::move(why);
    return nullptr;
  };
  if (folder.empty()) folder = frameShareFolder();
  if (folder.empty()) return fail("no private frame-share folder");
  std::unique_ptr<OVLFrameShareServer> server(new OVLFrameShareServer());
  server->description_.uuid = newUuid();
  server->description_.name = std::move(name);
  server->description_.appName = applicationName();
  server->description_.pid = getpid();
  server->objectName_ = objectNameFor(server->description_.uuid);
  // O_EXCL makes this fail rather than take over an object of the same name.
  server->fd_ = shm_open(server->objectName_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (server->fd_ < 0) return fail(std::string("shared memory: ") + std::strerror(errno));
  // A second, separate opening of the object, used for the lock test in hasClients.
  server->lockFd_ = shm_open(server->objectName_.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (server->lockFd_ < 0 || !server->layOut(4096)) {
    // Saved before shm_unlink, which may overwrite errno.
    const std::string why = std::strerror(errno);
    // Needed here because stop, called by the destructor, does nothing while there is no
    // announcement.
    shm_unlink(server->objectName_.c_str());
    return fail("shared memory: " + why);
  }
  auto* header = static_cast<Header*>(server->mapping_);
  header->version = kVersion;
  header->slotCount = kSlotCount;
  header->latestSlot.store(kNoSlot);
  // Written last, with release order: a client that reads the right magic also sees the fields
  // stored before it.
  std::atomic_ref<std::uint32_t>(header->magic).store(kMagic, std::memory_order_release);
  server->announcement_ = folder / (server->description_.uuid + kAnnouncementSuffix);
  if (!writeAnnouncement(server->announcement_, server->description_)) {
    shm_unlink(server->objectName_.c_str());
    server->announcement_.clear();
    return fail("couldn't write the announcement");
  }
  return server;
}

OVLFrameShareServer::~OVLFrameShareServer() {
  // Comes before munmap because it sets the retired flag in the mapped header.
  stop();
  if (mapping_ != nullptr) munmap(mapping_, mappedBytes_);
  if (fd_ >= 0) close(fd_);
  if (lockFd_ >= 0) close(lockFd_);
}

// Gives every slot `slotBytes`, growing the object when needed. Slots change
// place, so each is marked as being written until the new layout holds.
bool OVLFrameShareServer::layOut(std::size_t slotBytes) {
  const std::size_t needed = kHeaderBytes + kSlotCount * slotBytes;
  auto* header = static_cast<Header*>(mapping_);
  if (header != nullptr) {
    // An odd sequence tells readers to keep away, and one already copying will see that the number
    // has changed.
    for (Slot& slot : header->slots) slot.sequence.fetch_add(1, std::memory_order_acq_rel);
    header->latestSlot.store(kNoSlot);
  }
  if (needed > mappedBytes_) {
    if (ftruncate(fd_, off_t(needed)) != 0) return false;
    void* grown = mapping_ == nullptr ? mmap(nullptr, needed, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0)
                                      : mremap(mapping_, mappedBytes_, needed, MREMAP_MAYMOVE);
    if (grown == MAP_FAILED) return false;
    mapping_ = grown;
    mappedBytes_ = needed;
    // mremap may move the mapping, so the old header pointer must not be used after it.
    header = static_cast<Header*>(mapping_);
    header->capacity.store(needed, std::memory_order_release);
  }
  for (std::uint32_t i = 0; i < kSlotCount; ++i) {
    Slot& slot = header->slots[i];
    slot.width = slot.height = slot.bytesPerRow = 0;
    // Slots lie one after another behind the header: with 4096 bytes each, slot 2 starts 8192
    // bytes after it.
    slot.offset = kHeaderBytes + i * slotBytes;
    slot.frame = 0;
    // Even again (a fresh object starts at 0 and was not bumped).
    if (slot.sequence.load() % 2 != 0) slot.sequence.fetch_add(1, std::memory_order_release);
  }
  slotBytes_ = slotBytes;
  return true;
}

bool OVLFrameShareServer::hasClients() const {
  std::lock_guard guard(mutex_);
  if (lockFd_ < 0 || mapping_ == nullptr) return false;
  // Every client holds a shared lock on the object while connected.
  if (flock(lockFd_, LOCK_EX | LOCK_NB) == 0) {
    flock(lockFd_, LOCK_UN);
    return false;
  }
  return errno == EWOULDBLOCK;
}

bool OVLFrameShareServer::publishFrame(const std::uint8_t* bgra, std::size_t bytesPerRow, std::uint32_t width,
                                       std::uint32_t height) {
  std::lock_guard guard(mutex_);
  // An empty announcement path marks a stopped server, so publishing after stop returns false.
  if (mapping_ == nullptr || announcement_.empty() || bgra == nullptr) return false;
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || bytesPerRow < std::size_t(width) * 4) {
    return false;
  }
  const std::size_t rowBytes = std::size_t(width) * 4;
  // Rounded up to whole 4096-byte pages: 1366 by 768 needs 4196352 bytes, or 1024.5 pages, and
  // takes 1025, which is 4198400 bytes. Slots grow when a frame needs more and are kept for
  // smaller ones.
  const std::size_t frameBytes = (rowBytes * height + 4095) / 4096 * 4096;
  if (frameBytes > slotBytes_ && !layOut(frameBytes)) return false;
  auto* header = static_cast<Header*>(mapping_);
  // The place comes from our own books: anyone of this user could have
  // written into the header.
  const std::uint32_t index = frames_ % kSlotCount;
  const std::size_t offset = kHeaderBytes + index * slotBytes_;
  Slot& slot = header->slots[index];
  // Makes the sequence odd. The fence after it keeps the pixel writes from becoming visible before
  // that.
  slot.sequence.fetch_add(1, std::memory_order_acq_rel);
  std::atomic_thread_fence(std::memory_order_release);
  auto* destination = static_cast<std::uint8_t*>(mapping_) + offset;
  for (std::uint32_t y = 0; y < height; ++y) {
    std::memcpy(destination + y * rowBytes, bgra + y * bytesPerRow, rowBytes);
  }
  slot.width = width;
  slot.height = height;
  slot.bytesPerRow = std::uint32_t(rowBytes);
  slot.offset = offset;
  slot.frame = ++frames_;
  // Even again, with release order, so a reader that sees this number also sees the finished
  // pixels and sizes.
  slot.sequence.fetch_add(1, std::memory_order_release);
  // Stored before the counter moves, so a client woken by the counter finds this slot or a newer
  // one.
  header->latestSlot.store(index, std::memory_order_release);
  header->frameCounter.fetch_add(1, std::memory_order_release);
  futexWake(header->frameCounter);
  return true;
}

// A second call finds the announcement path empty and returns. Clients keep their mapping after
// shm_unlink, which removes just the name, so they learn of the end through the header.
void OVLFrameShareServer::stop() {
  std::lock_guard guard(mutex_);
  if (announcement_.empty()) return;
  std::error_code error;
  std::filesystem::remove(announcement_, error);
  announcement_.clear();
  shm_unlink(objectName_.c_str());
  if (mapping_ != nullptr) {
    auto* header = static_cast<Header*>(mapping_);
    header->retired.store(1, std::memory_order_release);
    // The counter moves although there is no new frame, so that clients waiting for its old value
    // wake and see the flag.
    header->frameCounter.fetch_add(1, std::memory_order_release);
    futexWake(header->frameCounter);
  }
}

// ------------------------------------------------------------------- client

// Everything the client's thread uses, so that it outlives a client
// destroyed from that thread.
struct OVLFrameShareClient::State {
  ~State() {
    if (mapping != nullptr) munmap(mapping, mappedBytes);
    if (fd >= 0) close(fd);
  }

  // Maps at least `bytes` of the object, never past its real end.
  bool mapAtLeast(std::size_t bytes) {
    if (bytes <= mappedBytes) return true;
    struct stat info {};
    if (fstat(fd, &info) != 0 || std::size_t(info.st_size) < bytes) return false;
    const std::size_t size = std::size_t(info.st_size);
    void* mapped = mapping == nullptr ? mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0)
                                      : mremap(mapping, mappedBytes, size, MREMAP_MAYMOVE);
    if (mapped == MAP_FAILED) return false;
    mapping = mapped;
    mappedBytes = size;
    return true;
  }

  Header* header() const { return static_cast<Header*>(mapping); }

  OVLFrameShareClient* owner = nullptr;  // guarded by ownerMutex
  NewFrameHandler handler;
  int fd = -1;
  void* mapping = nullptr;
  std::size_t mappedBytes = 0;
  // Guards mapping and mappedBytes, because newFrameImage may remap on a thread other than the
  // client's own.
  std::mutex mapMutex;
  // Recursive because the handler runs with it held and may stop or destroy the client, which
  // locks it again.
  std::recursive_mutex ownerMutex;
  std::atomic<bool> stopping{false};
};

namespace {

void runClient(const std::shared_ptr<OVLFrameShareClient::State>& state) {
  std::uint32_t seen = 0;
  bool pending = false;
  {
    std::lock_guard guard(state->mapMutex);
    seen = state->header()->frameCounter.load(std::memory_order_acquire);
    // A frame published before we connected is handed over at once.
    pending = state->header()->latestSlot.load() != kNoSlot;
  }
  while (!state->stopping.load()) {
    if (!pending) {
      std::atomic<std::uint32_t>* word;
      {
        std::lock_guard guard(state->mapMutex);
        word = &state->header()->frameCounter;
      }
      // Only this thread remaps while the handler runs here; a remap from
      // elsewhere at worst makes this wait end early.
      futexWait(*word, seen, 100);
    }
    if (state->stopping.load()) break;
    std::uint32_t now;
    {
      std::lock_guard guard(state->mapMutex);
      if (state->header()->retired.load() != 0) break;
      now = state->header()->frameCounter.load(std::memory_order_acquire);
    }
    // Frames that arrive close together are merged: if seen is 5 and the counter reads 8, the
    // handler runs once and fetches the latest frame.
    if (now != seen || pending) {
      seen = now;
      pending = false;
      std::lock_guard guard(state->ownerMutex);
      // Tested again under the lock, since stop may have cleared the owner while this thread
      // waited for it.
      if (state->owner != nullptr && state->handler && !state->stopping.load()) state->handler(*state->owner);
    }
  }
}

}  // namespace

// Any failure here leaves the client without a thread, and isValid then returns false.
OVLFrameShareClient::OVLFrameShareClient(const OVLFrameShareServerDescription& server, NewFrameHandler handler)
    : state_(std::make_shared<State>()) {
  state_->owner = this;
  state_->handler = std::move(handler);
  if (!isUuid(server.uuid) || !processAlive(server.pid)) return;
  State& s = *state_;
  s.fd = shm_open(objectNameFor(server.uuid).c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (s.fd < 0) return;
  struct stat info {};
  // The object must be this user's and of the layout we speak.
  if (fstat(s.fd, &info) != 0 || info.st_uid != getuid() || (info.st_mode & 022) != 0 ||
      std::size_t(info.st_size) < kHeaderBytes || !s.mapAtLeast(kHeaderBytes)) {
    // A fresh state drops the mapping and descriptor just opened, and with them the appearance of
    // being connected.
    state_ = std::make_shared<State>();
    return;
  }
  Header* header = s.header();
  if (std::atomic_ref<std::uint32_t>(header->magic).load(std::memory_order_acquire) != kMagic ||
      header->version != kVersion || header->slotCount != kSlotCount || header->retired.load() != 0) {
    state_ = std::make_shared<State>();
    return;
  }
  // Held while connected: the server counts its clients by it.
  flock(s.fd, LOCK_SH);
  // The thread shares the state instead of using this, so it can finish even when its handler
  // destroys the client.
  thread_ = std::thread([state = state_] { runClient(state); });
}

OVLFrameShareClient::~OVLFrameShareClient() { stop(); }

bool OVLFrameShareClient::isValid() const {
  std::lock_guard guard(state_->mapMutex);
  return state_->mapping != nullptr && !state_->stopping.load() && state_->header()->retired.load() == 0;
}

// Copies the latest frame into a new picture, or returns null if there is none. A slot that is
// being written or changes during the copy is tried again, up to 8 times, each time from whichever
// slot is then the latest.
media::PixelBufferRef OVLFrameShareClient::newFrameImage() {
  State& s = *state_;
  std::lock_guard guard(s.mapMutex);
  if (s.mapping == nullptr) return nullptr;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const Header* header = s.header();
    const std::uint32_t index = header->latestSlot.load(std::memory_order_acquire);
    if (index >= kSlotCount) return nullptr;
    const Slot& slot = header->slots[index];
    const std::uint32_t before = slot.sequence.load(std::memory_order_acquire);
    if (before % 2 != 0) continue;
    const std::uint32_t width = slot.width;
    const std::uint32_t height = slot.height;
    const std::uint32_t bytesPerRow = slot.bytesPerRow;
    const std::uint64_t offset = slot.offset;
    const std::uint64_t bytes = std::uint64_t(bytesPerRow) * height;
    // The values may be half updated, so they are checked before use; the last test keeps offset +
    // bytes from overflowing.
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || bytesPerRow < width * 4 ||
        offset < kHeaderBytes || offset > SIZE_MAX - bytes) {
      continue;
    }
    // May move the mapping, which leaves header and slot dangling. That is why the code below
    // starts again from s.mapping and s.header().
    if (!s.mapAtLeast(offset + bytes)) return nullptr;
    auto picture = media::PixelBuffer::create(media::PixelFormat::BGRA8, int(width), int(height));
    if (picture == nullptr) return nullptr;
    const auto* source = static_cast<const std::uint8_t*>(s.mapping) + offset;
    for (std::uint32_t y = 0; y < height; ++y) {
      std::memcpy(picture->row(0, int(y)), source + std::size_t(y) * bytesPerRow, std::size_t(width) * 4);
    }
    // Keeps the second look at the sequence from being done before the pixels are copied. An equal
    // number means no writer touched the slot meanwhile.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (s.header()->slots[index].sequence.load(std::memory_order_relaxed) == before) return picture;
  }
  return nullptr;
}

void OVLFrameShareClient::stop() {
  // The exchange lets one caller through; later calls, such as the destructor's after an explicit
  // stop, return here.
  if (state_->stopping.exchange(true)) return;
  {
    // Waits for a handler running on another thread; on the client's own
    // thread the lock is already held and the handler simply ends.
    std::lock_guard guard(state_->ownerMutex);
    state_->owner = nullptr;
  }
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id()) {
      // A thread can't join itself, so when the handler stops its own client the thread is let go
      // and ends on its shared state.
      thread_.detach();
    } else {
      thread_.join();
    }
  }
  // Unlocked explicitly, as a detached thread may keep the descriptor open a little longer and the
  // server would still count this client.
  if (state_->fd >= 0) flock(state_->fd, LOCK_UN);
}

}  // namespace orvelune::live
