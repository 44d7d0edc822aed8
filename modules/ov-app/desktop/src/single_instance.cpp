/*
 * Lets a later start pass its documents to the instance already running, over a Unix socket in the
 * user's runtime folder. The later start connects, writes its batch as one line of JSON and waits
 * for a receipt. The server runs on Qt's event loop: it gathers bytes up to the line feed, decodes
 * them, answers and calls the handler. Before it listens it tries to connect, which tells a living
 * instance from a socket file left behind.
 */
#include "ov_app/desktop/single_instance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

namespace ov_app::desktop {

namespace fs = std::filesystem;

namespace {

constexpr char kReceipt[] = "ok\n";
// A peer that says nothing for this long is cut off.
constexpr int kPeerIdleMs = 5000;

std::optional<sockaddr_un> socket_address(const fs::path& socket) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = socket.string();
  // The terminating zero needs a place too: of the 108 bytes Linux gives sun_path, 107 are left
  // for the text.
  if (text.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a peer that has gone an error here, where SIGPIPE would end the process.
    // A send may take only part of the bytes, hence the loop.
    const ssize_t written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Connects without waiting for anyone; -1 when nobody listens there.
int connect_to(const fs::path& socket) {
  const auto address = socket_address(socket);
  if (!address) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool peer_is_this_user(qintptr descriptor) {
  ucred peer{};
  socklen_t size = sizeof peer;
  // The kernel supplies these credentials, so they do not depend on anything the peer says.
  return ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         peer.uid == ::getuid();
}

}  // namespace

namespace wire {

// JSON escapes a line feed inside a text, so the only raw one is the end mark.
std::string encode(const UrlBatch& batch) { return nlohmann::json(batch).dump() + "\n"; }

std::optional<UrlBatch> decode(std::string_view line) {
  // With exceptions off, text that does not parse gives a discarded value, which is no array and
  // fails the next test.
  const auto json = nlohmann::json::parse(line, nullptr, false);
  if (!json.is_array()) return std::nullopt;
  UrlBatch batch;
  for (const auto& item : json) {
    // One item of another type rejects the whole batch, while "[]" is a valid, empty one.
    if (!item.is_string()) return std::nullopt;
    batch.push_back(item.get<std::string>());
  }
  return batch;
}

}  // namespace wire

std::optional<fs::path> instance_socket(std::string_view identifier) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') return std::nullopt;
  struct stat folder {};
  // No permission bit for group or others may be set: 0700 passes, 0770 leaves 070 under the mask
  // and fails.
  if (::stat(runtime, &folder) != 0 || !S_ISDIR(folder.st_mode) || folder.st_uid != ::getuid() ||
      (folder.st_mode & 077) != 0)
    return std::nullopt;
  fs::path socket = fs::path(runtime) / (std::string(identifier) + ".open");
  if (!socket_address(socket)) return std::nullopt;
  return socket;
}

// True only when the full receipt came back. No listener, a failed write, a timeout or an early
// hang-up all give false, and the caller still has its batch.
bool hand_over(const fs::path& socket, const UrlBatch& batch, std::chrono::milliseconds wait) {
  const int fd = connect_to(socket);
  if (fd < 0) return false;
  bool taken = write_all(fd, wire::encode(batch));
  std::string reply;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (taken && reply.size() < std::strlen(kReceipt)) {
    // The time left is worked out anew each round, so interruptions and partial replies cannot
    // stretch the wait. It stops at 0 because a negative timeout makes poll wait without end.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd readable{fd, POLLIN, 0};
    const int ready = ::poll(&readable, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    if (ready < 0 && errno == EINTR) continue;
    char buffer[8];
    // A timeout counts as 0 bytes, just like a peer that closed, and both end the loop as not
    // taken.
    const ssize_t got = ready > 0 ? ::recv(fd, buffer, sizeof buffer, 0) : 0;
    if (got <= 0) taken = false;
    else reply.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return taken && reply == kReceipt;
}

struct InstanceServer::Impl {
  QLocalServer server;
  fs::path path;
  Handler handler;
};

InstanceServer::InstanceServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

InstanceServer::~InstanceServer() {
  impl_->server.close();
  std::error_code ignored;
  fs::remove(impl_->path, ignored);
}

ov_core::Result<std::unique_ptr<InstanceServer>, std::string> InstanceServer::listen(const fs::path& socket,
                                                                                     Handler handler) {
  if (!socket_address(socket)) return ov_core::err("socket path too long: " + socket.string());
  // A connection that succeeds proves a living listener, whose socket file must not be removed
  // below.
  if (const int fd = connect_to(socket); fd >= 0) {
    ::close(fd);
    return ov_core::err("another instance listens at " + socket.string());
  }
  auto impl = std::make_unique<Impl>();
  impl->path = socket;
  impl->handler = std::move(handler);
  // A file left by an ended instance would make the listen fail, so it goes first, but only after
  // the probe above found nobody.
  QLocalServer::removeServer(QString::fromStdString(socket.string()));
  impl->server.setSocketOptions(QLocalServer::UserAccessOption);
  if (!impl->server.listen(QString::fromStdString(socket.string())))
    return ov_core::err(socket.string() + ": " + impl->server.errorString().toStdString());

  // The Impl stays at its place on the heap when its owning pointer moves into the InstanceServer,
  // so this plain pointer remains valid for the callbacks.
  Impl* self = impl.get();
  QObject::connect(&self->server, &QLocalServer::newConnection, &self->server, [self] {
    // Several peers may be waiting by the time the signal is handled, so all of them are taken.
    while (QLocalSocket* peer = self->server.nextPendingConnection()) {
      QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
      if (!peer_is_this_user(peer->socketDescriptor())) {
        peer->abort();
        peer->deleteLater();
        continue;
      }
      // As a child of the peer, the timer is deleted with it.
      auto* idle = new QTimer(peer);
      idle->setSingleShot(true);
      QObject::connect(idle, &QTimer::timeout, peer, [peer] { peer->abort(); });
      idle->start(kPeerIdleMs);
      // A line may arrive in pieces, so the buffer lives on between reads, owned by the callback
      // below.
      auto buffer = std::make_shared<std::string>();
      QObject::connect(peer, &QLocalSocket::readyRead, peer, [self, peer, idle, buffer] {
        const QByteArray bytes = peer->readAll();
        buffer->append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        const auto end = buffer->find('\n');
        if (end == std::string::npos) {
          // Without a line feed the buffer may grow only to kMaxLine. Below that, each arrival
          // gives the peer a fresh idle period.
          if (buffer->size() > wire::kMaxLine) peer->abort();
          else idle->start(kPeerIdleMs);
          return;
        }
        idle->stop();
        auto batch = wire::decode(std::string_view(*buffer).substr(0, end));
        if (!batch) {
          peer->abort();
          return;
        }
        // The receipt says that the batch was taken, not that it was opened: it is written before
        // the handler runs. Disconnecting still lets pending bytes go out, where an abort would
        // drop them.
        peer->write(kReceipt);
        peer->disconnectFromServer();
        self->handler(std::move(*batch));
      });
    }
  });
  return std::unique_ptr<InstanceServer>(new InstanceServer(std::move(impl)));
}

}  // namespace ov_app::desktop
