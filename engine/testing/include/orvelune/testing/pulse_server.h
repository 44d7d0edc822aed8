// Sound servers for tests. Every server and every "no server" gets a fresh
// folder of its own and is reached only through PULSE_SERVER, so tests that
// run at the same time never reach each other's servers, nor the user's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace orvelune::test_support {

// A private PulseAudio daemon with one null sink "null", whose monitor source
// "null.monitor" hears what is played into it. While it runs, PULSE_SERVER
// names it.
class PulseServer {
 public:
  PulseServer();
  ~PulseServer();
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  bool running() const { return running_; }
  const std::string& problem() const { return problem_; }  // why it isn't running
  std::string address() const;
  // Runs pactl against this server; true when it succeeded.
  bool control(const std::string& arguments) const;
  // Stops the daemon and waits until it has exited: a connection still open
  // to it would otherwise reach into the next test.
  void stop();

 private:
  std::string environment() const;

  std::filesystem::path folder_;
  std::optional<std::string> previousAddress_;
  bool addressed_ = false;
  std::string problem_;
  bool running_ = false;
};

// Points PULSE_SERVER at a socket in an empty folder of its own, where no
// server can be, for as long as it lives.
class NoPulseServer {
 public:
  NoPulseServer();
  ~NoPulseServer();
  NoPulseServer(const NoPulseServer&) = delete;
  NoPulseServer& operator=(const NoPulseServer&) = delete;

 private:
  std::filesystem::path folder_;
  std::optional<std::string> previousAddress_;
};

}  // namespace orvelune::test_support
