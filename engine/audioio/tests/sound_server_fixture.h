// A private PulseAudio daemon with a null sink for tests that need a real
// sound server; its monitor source hears what is played into the sink.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "media_files.h"

namespace orvelune::media::test {

class SoundServer {
 public:
  SoundServer() {
    folder_ = freshFolder("pulse");
    const std::string start = environment() +
                              " pulseaudio --daemonize=yes --exit-idle-time=-1 -n"
                              " --load='module-null-sink sink_name=null' --load=module-native-protocol-unix"
                              " >'" + (folder_ / "log").string() + "' 2>&1";
    if (std::system(start.c_str()) != 0) {
      problem_ = "pulseaudio did not start: " + readBytes(folder_ / "log");
      return;
    }
    const std::filesystem::path socket = folder_ / "pulse" / "native";
    for (int i = 0; i < 500 && !std::filesystem::exists(socket); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!std::filesystem::exists(socket)) {
      problem_ = "pulseaudio made no socket";
      return;
    }
    ::setenv("PULSE_SERVER", ("unix:" + socket.string()).c_str(), 1);
    running_ = true;
  }
  ~SoundServer() {
    if (running_) {
      (void)std::system((environment() + " pulseaudio --kill").c_str());
      ::unsetenv("PULSE_SERVER");
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  bool running() const { return running_; }
  const std::string& problem() const { return problem_; }
  // Runs pactl against this server.
  bool control(const std::string& arguments) const {
    return std::system(("pactl " + arguments + " >/dev/null 2>&1").c_str()) == 0;
  }

 private:
  std::string environment() const { return "XDG_RUNTIME_DIR='" + folder_.string() + "'"; }
  std::filesystem::path folder_;
  std::string problem_;
  bool running_ = false;
};

}  // namespace orvelune::media::test
