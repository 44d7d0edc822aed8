// The camera's streams in the user's camera folder: the application's
// frames in, through the control socket's producer, and the camera's own
// source stream out.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "shared_memory_sink.h"
#include "shared_memory_source.h"

namespace orvelune::camera {
namespace {

namespace cs = camera_stream;

// Exercises the shared-memory sink and source with real files, sockets and processes in a
// temporary folder. On the way in, a producer connects through the control socket, the sink
// authorises it and starts the recording stream source, and the producer's frames come back
// through ask. On the way out, a source publishes pictures that a reader opens by path and reads
// back. Connections are handled apart from the test's own calls, so the tests wait for the start
// and stop counts before they rely on them.
bool eventually(const std::function<bool()>& condition) {
  // Generous: a machine whose cores are all busy holds a process for seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // The condition is tried before the deadline is looked at, so one that already holds returns at
  // once; otherwise it is tried again about every 2 ms and must bear being called many times.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Records what the transport tells the input stream's source.
class RecordingStreamSource final : public StreamSourceProtocol {
 public:
  std::vector<StreamFormat> formats() const override { return {}; }
  PropertySet availableProperties() const override { return {}; }
  StreamProperties streamProperties(const PropertySet&) const override { return {}; }
  std::optional<Error> setStreamProperties(const StreamProperties&) override { return std::nullopt; }
  bool authorizedToStartStream(const ClientRef& client) override {
    // Pairs with the lock in lastClient, so a test can read the newest client while the transport
    // adds another.
    std::lock_guard lock(mutex);
    authorised.push_back(client);
    // Accepts every client, so a refusal seen in these tests is the transport's own.
    return true;
  }
  std::optional<Error> startStream() override {
    ++starts;
    return std::nullopt;
  }
  std::optional<Error> stopStream() override {
    ++stops;
    return std::nullopt;
  }
  ClientRef lastClient() {
    std::lock_guard lock(mutex);
    return authorised.empty() ? nullptr : authorised.back();
  }

  std::mutex mutex;
  std::vector<ClientRef> authorised;
  // Atomic, because tests poll the counts while the transport may be changing them on another
  // thread.
  std::atomic<int> starts{0};
  std::atomic<int> stops{0};
};

struct Answer {
  std::optional<SampleBuffer> sample;
  std::uint64_t sequenceNumber = 0;
};

class SharedMemoryStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal. The folder it makes is open to its owner only.
    char made[] = "/tmp/ovcam-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    folder = made;
    sinkPath = folder + "/sink";
    sink = std::make_unique<SharedMemorySink>(sinkPath);
  }
  void TearDown() override {
    // Destroyed before the folder is removed, so the sink is not left working on deleted files.
    sink.reset();
    std::filesystem::remove_all(folder);
  }

  void openSink() {
    const std::optional<Error> failure = sink->open(streamSource);
    ASSERT_FALSE(failure) << failure->description;
  }

  // The next answer to a request for `client`'s frame.
  Answer ask(const ClientRef& client) {
    // Shared, because the completion can be copied and a std::promise cannot.
    auto promise = std::make_shared<std::promise<Answer>>();
    sink->consume(client, [promise](std::optional<SampleBuffer> sample, std::uint64_t sequence, std::uint32_t, bool,
                                    std::optional<Error>) { promise->set_value({std::move(sample), sequence}); });
    // Blocks until the completion has run, with no time limit.
    return promise->get_future().get();
  }

  // A frame whose every byte is `value`.
  static std::vector<std::uint8_t> frame(std::uint8_t value) { return std::vector<std::uint8_t>(cs::kFrameBytes, value); }

  // A connection to the control socket, as a producer would make it.
  int connectControl() const {
    sockaddr_un address;
    if (cs::socketAddress(cs::controlSocketPath(sinkPath), address) != 0) return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      return -1;
    }
    // The caller owns the descriptor. A successful connect only means the kernel queued the
    // connection, so a refusal by the sink shows later, as an end of stream on recv.
    return fd;
  }

  std::string folder;
  std::string sinkPath;
  // Declared before `sink` and so destroyed after it, since the sink calls it through the
  // reference given to open.
  RecordingStreamSource streamSource;
  std::unique_ptr<SharedMemorySink> sink;
};

TEST_F(SharedMemoryStreams, TheConnectedProducersFramesArriveAndOthersAreRefused) {
  openSink();
  for (const std::string& path : {sinkPath, cs::controlSocketPath(sinkPath)}) {
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0) << path;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << path << ": only its owner may use it";
  }

  cs::SinkQueue producer;
  ASSERT_EQ(producer.open(sinkPath), 0);
  ASSERT_EQ(producer.start(), 0);
  // Without this wait lastClient could still return null below.
  ASSERT_TRUE(eventually([&] { return streamSource.starts == 1; }));
  const ClientRef client = streamSource.lastClient();
  EXPECT_EQ(client->pid, getpid()) << "known from the kernel";
  EXPECT_EQ(client->uid, getuid());

  const auto first = frame(0x11);
  ASSERT_EQ(producer.enqueue(first.data(), cs::kBytesPerRow, 1.0), cs::SinkQueue::Result::Enqueued);
  Answer answer = ask(client);
  ASSERT_TRUE(answer.sample);
  EXPECT_EQ(answer.sequenceNumber, 0u);
  const PixelBufferRef& picture = answer.sample->imageBuffer;
  EXPECT_EQ(picture->width, 1920u);
  EXPECT_EQ(picture->height, 1080u);
  EXPECT_EQ(picture->bytesPerRow, cs::kBytesPerRow);
  EXPECT_EQ(picture->bytes.front(), 0x11);
  EXPECT_EQ(picture->bytes.back(), 0x11);

  // Records another process wrote, or that do not describe a BGRA picture
  // inside their slot, are refused; the next good one comes through.
  cs::Mapping ring;
  // A second, writable mapping of the producer's ring, through which the test alters records after
  // they are enqueued. It stays valid once the descriptor is closed.
  const int fd = open(sinkPath.c_str(), O_RDWR);
  ASSERT_EQ(ring.map(fd, true), 0);
  close(fd);
  // Each entry spoils one field of an otherwise good record, so a failure points at the check for
  // that field.
  const std::function<void(cs::FrameRecord&)> faults[] = {
      [](cs::FrameRecord& r) { r.producerPid = getppid(); },
      [](cs::FrameRecord& r) { r.bytesPerRow = cs::kBytesPerRow * 2; },
      [](cs::FrameRecord& r) { r.width = cs::kWidth + 1; },
      [](cs::FrameRecord& r) { r.height = 0; },
      [](cs::FrameRecord& r) { r.pixelFormat = 0x34325258; },
  };
  // The 0x11 frame was number 0, so the five faults are frames 1 to 5 and the good frame after
  // them is 6.
  std::uint64_t sequence = 1;
  for (const auto& fault : faults) {
    const auto bad = frame(0x22);
    ASSERT_EQ(producer.enqueue(bad.data(), cs::kBytesPerRow, 2.0), cs::SinkQueue::Result::Enqueued);
    // A frame's slot is its sequence number modulo the capacity. The change has to fall between
    // enqueue and ask: enqueue would overwrite an earlier one, and the sink would already have
    // read the record before a later one.
    fault(ring.header().frames[sequence % cs::kCapacity]);
    answer = ask(client);
    // A refused record is still answered, without a sample, and is used up, so the next ask
    // reaches the next frame.
    EXPECT_FALSE(answer.sample) << "fault " << sequence;
    ++sequence;
  }
  const auto good = frame(0x33);
  ASSERT_EQ(producer.enqueue(good.data(), cs::kBytesPerRow, 3.0), cs::SinkQueue::Result::Enqueued);
  answer = ask(client);
  ASSERT_TRUE(answer.sample);
  EXPECT_EQ(answer.sequenceNumber, sequence);
  EXPECT_EQ(answer.sample->imageBuffer->bytes[0], 0x33);

  producer.stop();
  EXPECT_TRUE(eventually([&] { return streamSource.stops == 1; })) << "a producer that goes stops the stream";
}

TEST_F(SharedMemoryStreams, ASecondProducerIsRefusedWhileOneIsConnected) {
  openSink();
  cs::SinkQueue producer;
  ASSERT_EQ(producer.open(sinkPath), 0);
  ASSERT_EQ(producer.start(), 0);
  ASSERT_TRUE(eventually([&] { return streamSource.starts == 1; }));

  const int second = connectControl();
  ASSERT_GE(second, 0);
  char byte;
  // recv waits until the other side acts; 0 means it closed the connection without sending a byte.
  EXPECT_EQ(recv(second, &byte, 1, 0), 0) << "the camera hangs up on it";
  close(second);
  // Still one: the second connection was dropped without the stream source being asked about it.
  EXPECT_EQ(streamSource.authorised.size(), 1u);

  // Once the first has gone, the next one is taken.
  producer.stop();
  // Until the stop is seen, the sink may still count the first producer as connected and would
  // turn the third away.
  ASSERT_TRUE(eventually([&] { return streamSource.stops == 1; }));
  const int third = connectControl();
  ASSERT_GE(third, 0);
  // A bare connection is enough to start the stream, and closing it to stop it; no queue is opened
  // here.
  EXPECT_TRUE(eventually([&] { return streamSource.starts == 2; }));
  close(third);
  EXPECT_TRUE(eventually([&] { return streamSource.stops == 2; }));
}

TEST_F(SharedMemoryStreams, AProducerOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "connecting as another user needs root";
  openSink();
  // Let the other user reach the socket, as a careless folder would.
  chmod(folder.c_str(), 0755);
  // With folder and socket both opened up, file permissions no longer stand in the way, so the
  // refusal has to come from the sink itself.
  chmod(cs::controlSocketPath(sinkPath).c_str(), 0666);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group changes first, because after setuid the process has lost the right to change it.
    // The exit codes tell the outcomes apart: 0 hung up on, 1 any other recv result, 2 no
    // connection, 3 no change of user. _exit keeps the child from running the fixture's teardown,
    // which would delete the parent's folder.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    const int fd = connectControl();
    if (fd < 0) _exit(2);
    char byte;
    _exit(recv(fd, &byte, 1, 0) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Separates a child killed by a signal from one that exited, since only the latter has a
  // meaningful exit status.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "hung up on";
  EXPECT_TRUE(streamSource.authorised.empty());
  EXPECT_EQ(streamSource.starts, 0);
}

TEST_F(SharedMemoryStreams, TheSourceStreamCarriesTheNewestPictureToReaders) {
  const std::string path = folder + "/source";
  SharedMemorySource source(path);
  ASSERT_FALSE(source.open());
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  SharedMemorySource rival(path);
  const std::optional<Error> busy = rival.open();
  ASSERT_TRUE(busy);
  // The path belongs to the first source while it is open, so a second one fails instead of
  // sharing it.
  EXPECT_EQ(busy->code, EBUSY);

  cs::SourceReader reader;
  ASSERT_EQ(reader.open(path), 0);
  cs::FrameRecord record{};
  std::vector<std::uint8_t> bytes(cs::kFrameBytes);
  EXPECT_FALSE(reader.readNewest(record, bytes.data())) << "nothing sent yet";

  struct Case {
    std::uint32_t width, height;
    std::uint8_t value;
  };
  // Goes back to full size after the smaller picture, so a size or bytes left over from the frame
  // before would show up.
  const Case cases[] = {{1920, 1080, 0x44}, {1280, 720, 0x55}, {1920, 1080, 0x44}};
  auto full = PixelBuffer::create(1920, 1080);
  std::fill(full->bytes.begin(), full->bytes.end(), 0x44);
  auto small = PixelBuffer::create(1280, 720);
  std::fill(small->bytes.begin(), small->bytes.end(), 0x55);
  for (std::uint32_t i = 0; i < 3; ++i) {
    const Case& c = cases[i];
    const PixelBufferRef picture = c.width == 1920 ? PixelBufferRef(full) : PixelBufferRef(small);
    source.send({picture, nullptr, {}}, 5'000'000'000u + i);
    ASSERT_TRUE(reader.readNewest(record, bytes.data()));
    EXPECT_EQ(reader.published(), i + 1);
    EXPECT_EQ(record.sequence, i);
    // send takes nanoseconds and the record holds seconds: 5'000'000'001 reads back as
    // 5.000000001.
    EXPECT_DOUBLE_EQ(record.hostTime, 5 + i * 1e-9);
    EXPECT_EQ(record.width, c.width);
    EXPECT_EQ(record.height, c.height);
    EXPECT_EQ(record.bytesPerRow, c.width * 4);
    EXPECT_EQ(record.pixelFormat, cs::kPixelFormatBGRA);
    EXPECT_EQ(record.producerPid, getpid());
    EXPECT_EQ(bytes[0], c.value);
    // Rows are packed to the picture's own width, not the slot's: 1280 pixels make 5120 bytes, so
    // the last byte of the 720p picture is at 5120 × 720 − 1 = 3,686,399.
    EXPECT_EQ(bytes[std::size_t(record.bytesPerRow) * record.height - 1], c.value);
  }

  // A picture larger than a slot is not sent.
  source.send({PixelBuffer::create(4000, 3000), nullptr, {}}, 6'000'000'000u);
  // The picture needs 48,000,000 bytes at four a pixel, against 8,294,400 for 1920 × 1080. The
  // count stays at 3, so the last good frame remains the newest.
  EXPECT_EQ(reader.published(), 3u);

  source.close();
  // The reader still has the stream open, and learns from live that its source has closed; the
  // path is gone as well, so no new reader can open it.
  EXPECT_FALSE(reader.live());
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace orvelune::camera
