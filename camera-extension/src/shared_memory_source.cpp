/*
 * Publishes the camera's pictures into a shared ring of slots that other programs read. open()
 * creates the stream and its header, send() fills the next slot and then advances `head`, and
 * close() withdraws the stream. Without a valid mapping, send() drops what it is given.
 */
#include "shared_memory_source.h"

#include <cstring>

namespace orvelune::camera {

namespace {

bool samePicture(const std::weak_ptr<const PixelBuffer>& held, const PixelBufferRef& picture) {
  // Equal owners mean the same picture. An address would not do, since a new picture can reuse
  // freed memory.
  return !held.expired() && !held.owner_before(picture) && !picture.owner_before(held);
}

}  // namespace

SharedMemorySource::SharedMemorySource(std::string path) : path_(std::move(path)) {}

SharedMemorySource::~SharedMemorySource() { close(); }

std::optional<Error> SharedMemorySource::open() {
  if (path_.empty()) return Error{"", EACCES, "the user's camera folder cannot be made or is not the user's alone"};
  if (const int status = camera_stream::createStream(path_, mapping_, inode_); status != 0) {
    if (status == EBUSY) return Error{"", status, "another camera process serves the output stream " + path_};
    return Error{"", status, "the output stream " + path_ + " cannot be made: " + std::strerror(status)};
  }
  camera_stream::publishHeader(mapping_.header(), camera_stream::kDirectionSource);
  return std::nullopt;
}

void SharedMemorySource::send(const SampleBuffer& sample, std::uint64_t hostTimeNanoseconds) {
  const PixelBufferRef& picture = sample.imageBuffer;
  if (!mapping_.valid() || picture == nullptr || picture->pixelFormat != camera_stream::kPixelFormatBGRA ||
      std::size_t(picture->bytesPerRow) * picture->height > camera_stream::kFrameBytes) {
    return;
  }
  camera_stream::Header& header = mapping_.header();
  const std::uint32_t head = header.head.load(std::memory_order_relaxed);
  // Slots are reused in turn: with a capacity of 4, heads 0 to 3 would fill slots 0 to 3 and head
  // 4 slot 0 again.
  const std::uint32_t slot = head % camera_stream::kCapacity;
  // A picture must not change once sent, because its new bytes would not be copied.
  if (!samePicture(held_[slot], picture)) {
    std::memcpy(mapping_.frameBytes(slot), picture->bytes.data(), std::size_t(picture->bytesPerRow) * picture->height);
    held_[slot] = picture;
  }
  camera_stream::FrameRecord& record = header.frames[slot];
  record.sequence = head;
  // Nanoseconds become seconds: 1500000000 is stored as 1.5.
  record.hostTime = double(hostTimeNanoseconds) * 1e-9;
  record.width = picture->width;
  record.height = picture->height;
  record.bytesPerRow = picture->bytesPerRow;
  record.pixelFormat = picture->pixelFormat;
  record.primaries = record.transfer = record.matrix = camera_stream::kBT709;
  record.producerPid = ::getpid();
  // Released last, so a reader that acquires the new head also sees the finished pixels and
  // record.
  header.head.store(head + 1, std::memory_order_release);
  camera_stream::wakeAll(header.head);
}

void SharedMemorySource::close() { camera_stream::withdrawStream(path_, mapping_, inode_); }

}  // namespace orvelune::camera
