// The input stream's transport: the application's frames arrive in the sink
// stream file (orvelune/camera_stream.h), and the application holds a
// connection to the stream's control socket while it sends. A connection of
// this user, while no other producer is connected, authorises that process
// and starts the input stream; its end stops it. Frames that another process
// wrote are refused.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "extension.h"
#include "orvelune/camera_stream.h"

namespace orvelune::camera {

class SharedMemorySink final : public SinkTransport {
 public:
  explicit SharedMemorySink(std::string path = camera_stream::sinkStreamPath());
  ~SharedMemorySink() override;

  std::optional<Error> open(StreamSourceProtocol& streamSource) override;
  // Answers with the producer's oldest pending frame, or with none when no
  // frame of that producer came within a short wait.
  void consume(const ClientRef& client, ConsumeCompletion completion) override;
  // The frame's slot went back to the producer when it was copied.
  void notifyScheduledOutputChanged(std::uint64_t, std::uint64_t) override {}
  void close() override;

  // How long a request waits for a frame before it is answered with none.
  static constexpr double kRequestWaitSeconds = 0.1;

 private:
  void serveControl();
  void acceptProducers();
  void endProducer();
  void serveRequests();
  std::optional<SampleBuffer> takeFrame(const Client& client, std::uint64_t& sequenceNumber);

  std::string path_;
  camera_stream::SinkHost host_;
  StreamSourceProtocol* streamSource_ = nullptr;
  int wake_ = -1;
  std::atomic<bool> closing_{false};
  std::thread control_;
  std::thread reader_;

  // Control thread only.
  int producer_ = -1;
  std::uint64_t nextClient_ = 1;

  struct Request {
    ClientRef client;
    ConsumeCompletion completion;
  };
  std::mutex mutex_;
  std::condition_variable requested_;
  std::deque<Request> requests_;
};

}  // namespace orvelune::camera
