/*
 * Receives a producer's frames through a shared stream and hands them on as samples, one for each
 * request that finds a frame in time. The control thread accepts the producer's connection and
 * starts or stops the stream source with it, while the reader thread answers queued requests by
 * copying frames out of the stream. Requests pass between callers and the reader under `mutex_`,
 * and `closing_` tells both threads to end. Neither thread exists until open() succeeds, and
 * close() joins both before it releases what they use.
 */
#include "shared_memory_sink.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace orvelune::camera {

namespace {

Error streamError(const char* what, int status) {
  return Error{"", status, std::string(what) + ": " + std::strerror(status)};
}

// Whether the peer of a connected socket has closed its end.
bool peerGone(int fd) {
  char byte;
  for (;;) {
    // Zero from recv means the peer closed its end. With nothing to read, EAGAIN means it is still
    // there, and an interrupted call counts as still there too, since the next poll reports the
    // socket again.
    const ssize_t got = ::recv(fd, &byte, 1, MSG_DONTWAIT);
    if (got == 0) return true;
    if (got < 0) return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
    // Producers have nothing to say; anything sent is dropped.
  }
}

}  // namespace

SharedMemorySink::SharedMemorySink(std::string path) : path_(std::move(path)) {}

SharedMemorySink::~SharedMemorySink() { close(); }

std::optional<Error> SharedMemorySink::open(StreamSourceProtocol& streamSource) {
  if (path_.empty()) return Error{"", EACCES, "the user's camera folder cannot be made or is not the user's alone"};
  if (const int status = host_.create(path_); status != 0) {
    if (status == EBUSY) return Error{"", status, "another camera process serves the input stream " + path_};
    return streamError(("the input stream " + path_ + " cannot be made").c_str(), status);
  }
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_ < 0) {
    // Saved first, because host_.close() may change errno.
    const int status = errno;
    host_.close();
    return streamError("the input stream cannot be watched", status);
  }
  // Set before the threads start, as the control thread calls through it. The source must outlive
  // both threads.
  streamSource_ = &streamSource;
  control_ = std::thread([this] { serveControl(); });
  reader_ = std::thread([this] { serveRequests(); });
  return std::nullopt;
}

void SharedMemorySink::close() {
  // The exchange lets the first caller do the work, so the destructor may follow an explicit
  // close(). The flag is not reset, and close() must not run on either thread, since it joins
  // both.
  if (closing_.exchange(true)) return;
  if (control_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
    control_.join();
  }
  if (reader_.joinable()) {
    // Under the lock: the reader either waits already or sees `closing_`.
    { std::lock_guard lock(mutex_); }
    requested_.notify_all();
    // The reader may be waiting for a frame and not for a request, so the condition variable alone
    // would not reach it.
    if (host_.valid()) camera_stream::wakeAll(host_.header().head);
    reader_.join();
  }
  // Both threads have ended here, so no poll can still be using these descriptors.
  if (producer_ >= 0) ::close(producer_);
  if (wake_ >= 0) ::close(wake_);
  producer_ = wake_ = -1;
  host_.close();
  // Requests left unanswered end with the stream.
  std::deque<Request> left;
  {
    std::lock_guard lock(mutex_);
    left.swap(requests_);
  }
  // Called without the lock, so a completion that calls consume() again does not deadlock on
  // `mutex_`.
  for (Request& request : left) request.completion(std::nullopt, 0, 0, false, Error{"", ECANCELED, "closed"});
}

void SharedMemorySink::serveControl() {
  while (!closing_) {
    pollfd watched[3] = {{wake_, POLLIN, 0}, {host_.controlSocket(), POLLIN, 0}, {producer_, POLLIN, 0}};
    // The producer's entry comes last so that the count can leave it out while none is connected.
    const nfds_t count = producer_ >= 0 ? 3 : 2;
    if (::poll(watched, count, -1) < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "orvelune: camera: the input stream's control socket failed: %s\n", std::strerror(errno));
      return;
    }
    if (watched[0].revents != 0) return;
    // A producer that ended before the next one connected is gone first.
    if (count == 3 && watched[2].revents != 0 && peerGone(producer_)) endProducer();
    if (watched[1].revents != 0) acceptProducers();
  }
}

void SharedMemorySink::acceptProducers() {
  for (;;) {
    const int fd = ::accept4(host_.controlSocket(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    ucred peer{};
    socklen_t size = sizeof peer;
    // The kernel supplies these credentials, so the process id used later to match frames is not
    // the producer's own claim.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) {
      std::fprintf(stderr, "orvelune: camera: refused a producer of another user\n");
      ::close(fd);
      continue;
    }
    // The old producer may have closed after poll returned. Looking again keeps its successor from
    // being refused.
    if (producer_ >= 0 && peerGone(producer_)) endProducer();
    if (producer_ >= 0) {
      std::fprintf(stderr, "orvelune: camera: refused a second producer (process %d) while one is connected\n",
                   int(peer.pid));
      ::close(fd);
      continue;
    }
    auto client = std::make_shared<Client>(Client{peer.pid, peer.uid, nextClient_++});
    // Authorisation comes first, and a refusal skips the start. startStream() returns an error or
    // nothing, so a true value here means it failed.
    if (!streamSource_->authorizedToStartStream(client) || streamSource_->startStream()) {
      ::close(fd);
      continue;
    }
    // Stored after a successful start, so the stopStream() in endProducer() always has a start to
    // match.
    producer_ = fd;
  }
}

void SharedMemorySink::endProducer() {
  ::close(producer_);
  producer_ = -1;
  streamSource_->stopStream();
}

void SharedMemorySink::consume(const ClientRef& client, ConsumeCompletion completion) {
  {
    std::lock_guard lock(mutex_);
    if (!closing_) {
      requests_.push_back({client, std::move(completion)});
      // A moved-from callable has no specified state, so it is cleared to show that the request
      // was queued. One still set after the lock belongs to a closed sink and is answered at once.
      completion = nullptr;
    }
  }
  if (completion) {
    completion(std::nullopt, 0, 0, false, Error{"", ECANCELED, "closed"});
    return;
  }
  requested_.notify_one();
}

void SharedMemorySink::serveRequests() {
  for (;;) {
    Request request;
    {
      std::unique_lock lock(mutex_);
      requested_.wait(lock, [this] { return closing_ || !requests_.empty(); });
      // Requests still in the queue are left for close() to answer.
      if (closing_) return;
      request = std::move(requests_.front());
      requests_.pop_front();
    }
    std::uint64_t sequenceNumber = 0;
    std::optional<SampleBuffer> sample;
    // Counted from when the request leaves the queue. With no frames coming, three requests queued
    // together are answered after about 0.1, 0.2 and 0.3 seconds.
    const double deadline = camera_stream::hostTimeNow() + kRequestWaitSeconds;
    while (!closing_ && request.client != nullptr) {
      // Tried before the time is checked, so a frame that arrives just at the deadline is still
      // delivered. A request without a client skips the loop and gets no sample.
      sample = takeFrame(*request.client, sequenceNumber);
      const double left = deadline - camera_stream::hostTimeNow();
      if (sample || left <= 0) break;
      host_.waitForFrame(left);
    }
    if (closing_) {
      // This request has already left the queue, so close() cannot answer it.
      request.completion(std::nullopt, 0, 0, false, Error{"", ECANCELED, "closed"});
      return;
    }
    const bool more = sample.has_value() && host_.pending() > 0;
    request.completion(std::move(sample), sequenceNumber, 0, more, std::nullopt);
  }
}

std::optional<SampleBuffer> SharedMemorySink::takeFrame(const Client& client, std::uint64_t& sequenceNumber) {
  while (host_.pending() > 0) {
    // Copied once, so the checks and the later use see the same values even if the producer
    // rewrites the record.
    const camera_stream::FrameRecord record = host_.oldest();
    // The record is written by another program: it must describe a BGRA
    // picture inside its slot, and come from the connected producer.
    const bool fits = record.pixelFormat == camera_stream::kPixelFormatBGRA && record.width > 0 &&
                      record.height > 0 && std::size_t(record.width) * 4 <= record.bytesPerRow &&
                      std::size_t(record.bytesPerRow) * record.height <= camera_stream::kFrameBytes;
    // Refused frames are consumed too, or they would stay the oldest and block those behind them.
    // The products above are formed in std::size_t because a width of 1073741824 times 4 would
    // wrap to 0 in 32 bits.
    if (!fits || record.producerPid != client.pid) {
      host_.consumeOldest();
      continue;
    }
    auto picture = std::make_shared<PixelBuffer>();
    picture->width = record.width;
    picture->height = record.height;
    picture->bytesPerRow = record.bytesPerRow;
    picture->pixelFormat = record.pixelFormat;
    const std::uint8_t* bytes = host_.oldestBytes();
    picture->bytes.assign(bytes, bytes + std::size_t(record.bytesPerRow) * record.height);
    // Consumed after the copy, because the producer may then overwrite the slot.
    host_.consumeOldest();
    sequenceNumber = record.sequence;
    // The frame's own time is not used: the camera stamps what it sends.
    PixelBufferRef shared = std::move(picture);
    return SampleBuffer{shared, formatDescriptionForImageBuffer(shared), {}};
  }
  return std::nullopt;
}

}  // namespace orvelune::camera
