/*
 * Starts real servers and talks to them over UDP, with handmade datagrams and with the liblo
 * command-line tools. A server reports through an event channel whose receiving end sits in an
 * EventLog. Events move from the channel into seen_ only inside wait_for(), so states() and seen()
 * show what the last wait drained. Each log is declared before its server, because the channel's
 * callback points into the log.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "osc_bytes.h"
#include "ov_osc/server.h"
#include "peer_process.h"

namespace ov_osc::server {
namespace {

using namespace ov_osc::testing;
using namespace std::chrono_literals;

// Generous: the waits end as soon as the event is there.
constexpr auto kPatience = 120s;

// The events of one server as the UI thread would see them, without ticks.
class EventLog {
 public:
  EventLog() {
    auto [sender, receiver] = unbounded_channel<Event>([this] {
      // Taking the mutex keeps the notification from falling between a waiter's check of the
      // channel and its going to sleep, where it would be lost.
      std::lock_guard lock(mutex_);
      changed_.notify_all();
    });
    sender_.emplace(std::move(sender));
    receiver_.emplace(std::move(receiver));
  }

  Sender<Event> sender() { return *sender_; }
  // Drops this log's own sender, so that only the server holds one.
  void release_sender() { sender_.reset(); }
  void close() { receiver_.reset(); }

  // Waits until `done` holds for the events seen so far.
  bool wait_for(const std::function<bool(const std::vector<Event>&)>& done) {
    std::unique_lock lock(mutex_);
    // The condition runs on the test's thread, first before any sleep, so events queued earlier
    // count. The channel's callback leaves seen_ and ticks_ alone, which lets states(), seen() and
    // ticks() read them without the lock, even from inside `done`.
    return changed_.wait_for(lock, kPatience, [&] {
      for (Event& event : receiver_->drain()) {
        // Ticks stay out of seen_, so they cannot disturb tests that count its events or look at
        // its last one.
        if (std::holds_alternative<event::Tick>(event)) ++ticks_;
        else seen_.push_back(std::move(event));
      }
      return done(seen_);
    });
  }

  // Finds the first Received event since the log began, so a second call returns the same messages
  // again, and a test that expects another batch needs a new log. Empty when the wait times out.
  std::vector<Message> wait_for_messages() {
    std::vector<Message> messages;
    wait_for([&](const std::vector<Event>& events) {
      for (const Event& event : events)
        if (const auto* received = std::get_if<event::Received>(&event)) {
          messages = received->messages;
          return true;
        }
      return false;
    });
    return messages;
  }

  std::vector<State> states() const {
    std::vector<State> states;
    for (const Event& event : seen_)
      if (const auto* status = std::get_if<event::Status>(&event)) states.push_back(status->state);
    return states;
  }
  const std::vector<Event>& seen() const { return seen_; }
  int ticks() const { return ticks_; }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Sender<Event>> sender_;
  std::optional<Receiver<Event>> receiver_;
  std::vector<Event> seen_;
  int ticks_ = 0;
};

bool listening(const std::vector<Event>& events) {
  for (const Event& event : events)
    if (const auto* status = std::get_if<event::Status>(&event))
      if (std::holds_alternative<state::Listening>(status->state)) return true;
  return false;
}

TEST(OscServer, ListensOnThePortTheSystemChose) {
  EventLog log;
  auto server = Server::start(0, true, log.sender());
  ASSERT_TRUE(server) << server.error().text;
  ASSERT_TRUE(log.wait_for(listening));
  EXPECT_NE(server->address().port, 0);
  EXPECT_EQ(server->address().ip.text(), "127.0.0.1");
  EXPECT_EQ(log.states(), (std::vector<State>{state::Starting{}, state::Listening{server->address().port}}));
  EXPECT_TRUE(log.wait_for([&](const auto&) { return log.ticks() >= 2; }));

  server->stop();
  // Already true from the earlier events: the call is there to drain the channel, so Stopped must
  // have been queued by the time stop() returns.
  ASSERT_TRUE(log.wait_for([](const auto& events) { return !events.empty(); }));
  EXPECT_TRUE(std::holds_alternative<state::Stopped>(log.states().back()));
  EXPECT_EQ(server->send({{"/x", {}}}, server->address()).error(), "channel closed");
  server->stop();
}

TEST(OscServer, PortInUseIsReportedForTheUser) {
  UdpReceiver holder;
  EventLog log;
  auto server = Server::start(holder.port(), true, log.sender());
  ASSERT_FALSE(server);
  EXPECT_EQ(server.error().code, EADDRINUSE);
  // Waits for Starting and Failed; after a timeout the comparison of the states fails instead.
  log.wait_for([](const auto& events) { return events.size() >= 2; });
  const std::string text = "Port " + std::to_string(holder.port()) + " is in use by another app.";
  EXPECT_EQ(log.states(), (std::vector<State>{state::Starting{}, state::Failed{text}}));
}

TEST(OscServer, BindsEveryInterfaceUnlessLoopbackOnly) {
  EventLog log;
  auto server = Server::start(0, false, log.sender());
  ASSERT_TRUE(server);
  EXPECT_EQ(server->address().ip.text(), "0.0.0.0");
  // Another address of this computer stands in for another computer.
  const auto addresses = local_addresses::local_addresses();
  // Comes after the bind check, so that part still runs on a computer without a network.
  if (addresses.empty()) GTEST_SKIP() << "no network address besides loopback";
  EventLog loopback_log;
  auto loopback = Server::start(0, true, loopback_log.sender());
  ASSERT_TRUE(loopback);
  // Both datagrams go to the computer's network address, where only the server bound to every
  // interface should get its own.
  for (Server* target : {&*server, &*loopback}) {
    auto sent = server->send({{"/from/outside", {}}}, {*IpAddress::parse(addresses.front()), target->address().port});
    ASSERT_TRUE(sent);
  }
  EXPECT_EQ(log.wait_for_messages(), (std::vector<Message>{{"/from/outside", {}}}));
  loopback->stop();
  // The three are Starting, Listening and Stopped. The server is stopped before its log is
  // searched, so that a late datagram cannot be missed.
  loopback_log.wait_for([](const auto& events) { return events.size() >= 3; });
  for (const Event& event : loopback_log.seen()) EXPECT_FALSE(std::holds_alternative<event::Received>(event));
}

TEST(OscServer, DatagramsFromASmallSender) {
  EventLog log;
  auto server = Server::start(0, true, log.sender());
  ASSERT_TRUE(server);
  ASSERT_TRUE(log.wait_for(listening));
  const std::uint16_t port = server->address().port;

  // Unreadable datagrams are counted and dropped; the next ones still arrive.
  send_datagram(port, bytes({raw(std::string_view("#bundle\0", 8)), i64(1)}));
  send_datagram(port, raw("garbage"));
  // Both messages must come in one Received event. The t argument is read as one big-endian 64-bit
  // number: high word 1 and low word 2 give 4294967296 + 2 = 4294967298. The blob's five bytes
  // need three bytes of padding, which must not show up in the result.
  send_datagram(port, bundle({bytes({str("/clip/1"), str(",b"), blob({0xde, 0xad, 0xbe, 0xef, 0x01})}),
                              bytes({str("/clock"), str(",t"), Bytes{0, 0, 0, 1, 0, 0, 0, 2}})},
                             0x0123456789abcdefULL));
  EXPECT_EQ(log.wait_for_messages(),
            (std::vector<Message>{{"/clip/1", {Blob{{0xde, 0xad, 0xbe, 0xef, 0x01}}}},
                                  {"/clock", {std::int64_t{4294967298}}}}));
  // The two are the bundle with a time tag but no element and the plain text. The count is read
  // after the later bundle has arrived.
  EXPECT_EQ(server->malformed_datagrams(), 2u);
  const auto& received = std::get<event::Received>(log.seen().back());
  EXPECT_EQ(received.from.text(), "127.0.0.1");
}

TEST(OscServer, MessagesFromOscsend) {
  if (!have_program("oscsend")) GTEST_SKIP() << "oscsend (liblo-tools) is not installed";
  EventLog log;
  auto server = Server::start(0, true, log.sender());
  ASSERT_TRUE(server);
  ASSERT_TRUE(log.wait_for(listening));
  const std::string port = std::to_string(server->address().port);

  ASSERT_EQ(run_program({"oscsend", "127.0.0.1", port, "/orvelune/param/bloom", "f", "1.5"}), 0);
  EXPECT_EQ(log.wait_for_messages(), (std::vector<Message>{{"/orvelune/param/bloom", {1.5f}}}));
  EXPECT_EQ(std::get<event::Received>(log.seen().back()).from.text(), "127.0.0.1");

  EventLog second;
  auto other = Server::start(0, true, second.sender());
  ASSERT_TRUE(other);
  ASSERT_EQ(run_program({"oscsend", "127.0.0.1", std::to_string(other->address().port), "/x", "SicmTFNI", "sym", "7",
                         "A", "90403c64"}),
            0);
  EXPECT_EQ(second.wait_for_messages(),
            (std::vector<Message>{{"/x", {std::string("sym"), std::int32_t{7}, Nil{}, Nil{}, true, false, Nil{},
                                          Nil{}}}}));
}

TEST(OscServer, RepliesReachOscdump) {
  if (!have_program("oscdump")) GTEST_SKIP() << "oscdump (liblo-tools) is not installed";
  const std::uint16_t dump_port = free_udp_port();
  // With -L oscdump flushes each line; into a pipe its output would otherwise sit in a buffer
  // while read_line() waits.
  PeerProcess dump({"oscdump", "-L", std::to_string(dump_port)});
  // UDP keeps no datagram for a port that nobody has bound, so the reply must wait until oscdump
  // listens.
  for (const auto deadline = std::chrono::steady_clock::now() + kPatience;
       !udp_port_taken(dump_port) && std::chrono::steady_clock::now() < deadline;)
    std::this_thread::sleep_for(10ms);

  EventLog log;
  auto server = Server::start(0, true, log.sender());
  ASSERT_TRUE(server);
  const SocketAddress target{*IpAddress::parse("127.0.0.1"), dump_port};
  ASSERT_TRUE(server->send({{"/orvelune/look", {std::int32_t{3}}}, {"/orvelune/look/name", {std::string("Intro")}}},
                           target));
  EXPECT_EQ(without_time_tag(dump.read_line(kPatience).value_or("")), "/orvelune/look i 3");
  EXPECT_EQ(without_time_tag(dump.read_line(kPatience).value_or("")), "/orvelune/look/name s \"Intro\"");
}

TEST(OscServer, SendQueuesOneDatagramPerCall) {
  UdpReceiver peer;
  EventLog log;
  auto server = Server::start(0, true, log.sender());
  ASSERT_TRUE(server);
  const SocketAddress target{*IpAddress::parse("127.0.0.1"), peer.port()};

  ASSERT_TRUE(server->send({{"/one", {1.0f}}}, target));
  // A single message travels bare, without a bundle around it.
  EXPECT_EQ(peer.receive(kPatience), bytes({str("/one"), str(",f"), f32(1)}));

  std::vector<Message> forty(40, Message{"/m", {std::int32_t{1}}});
  ASSERT_TRUE(server->send(forty, target));
  const auto datagram = peer.receive(kPatience);
  ASSERT_TRUE(datagram);
  // The 16 bytes are "#bundle" with its zero and the time tag. Each element has a 4-byte size and
  // 12 bytes of message: "/m", ",i" and the integer take 4 each. Together that is 656.
  EXPECT_EQ(datagram->size(), 16 + 40 * (4 + 12));
  std::vector<Message> read;
  codec::packet(*datagram, 0, read);
  EXPECT_EQ(read, forty);

  // An address without a leading slash is reported by send() itself.
  EXPECT_FALSE(server->send({{"not an address", {}}}, target).error().empty());
}

TEST(OscServer, EndsWhenNobodyListensToItsEvents) {
  EventLog log;
  auto server = Server::start(0, true, log.sender());
  ASSERT_TRUE(server);
  log.release_sender();
  log.close();
  // The next tick finds the events channel closed and ends the loop, which
  // closes the command channel behind it.
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  // send() works as long as the loop runs, so its first failure marks the end; the deadline keeps
  // a server that does not end from hanging the test.
  while (server->send({{"/x", {}}}, server->address()) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(5ms);
  EXPECT_EQ(server->send({{"/x", {}}}, server->address()).error(), "channel closed");
}

TEST(LocalAddresses, PrefersWiredInterfacesAndSkipsLocalOnes) {
  using local_addresses::InterfaceAddress;
  const InterfaceAddress en0{"en0", {192, 168, 1, 20}, true, false};
  const InterfaceAddress utun3{"utun3", {10, 8, 0, 2}, true, false};
  const InterfaceAddress lo{"lo", {127, 0, 0, 1}, true, true};
  const InterfaceAddress link_local{"en1", {169, 254, 3, 4}, true, false};
  const InterfaceAddress down{"en2", {192, 168, 7, 7}, false, false};
  const struct {
    std::vector<InterfaceAddress> listed;
    std::vector<std::string> expected;
  } cases[] = {
      {{en0, utun3, lo}, {"192.168.1.20"}},
      {{utun3, lo}, {"10.8.0.2"}},
      {{lo, link_local, down}, {}},
      {{utun3, link_local}, {"10.8.0.2"}},
      {{en0, en0}, {"192.168.1.20", "192.168.1.20"}},
  };
  for (const auto& c : cases) EXPECT_EQ(local_addresses::choose(c.listed), c.expected);
}

}  // namespace
}  // namespace ov_osc::server
