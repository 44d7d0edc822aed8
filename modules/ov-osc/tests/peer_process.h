// A command-line OSC peer (oscsend, oscdump) run by a test: started with its
// standard output on a pipe, read line by line, and ended by the test.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace ov_osc::testing {

// Whether the program is on the PATH.
bool have_program(const std::string& name);

class PeerProcess {
 public:
  explicit PeerProcess(const std::vector<std::string>& argv);
  // Ends the process if it still runs and waits for it.
  ~PeerProcess();
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  // The next line of its output, or none when none came within `wait`.
  std::optional<std::string> read_line(std::chrono::milliseconds wait);
  // Waits for the process to end; its exit status.
  int wait();

 private:
  int pid_ = -1;
  int out_ = -1;
  std::string pending_;
  std::optional<int> status_;
};

// An oscdump line without the time tag it puts before bundled messages.
std::string without_time_tag(const std::string& line);

// Runs the program to its end; its exit status.
int run_program(const std::vector<std::string>& argv);

}  // namespace ov_osc::testing
