// What the benchmarks compare against: the ffmpeg command doing the same
// work, timed by its own -benchmark report.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace orvelune::bench {

// Standard output of a shell command; empty when it cannot run.
inline std::string commandOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t read;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, read);
    ::pclose(pipe);
  }
  return output;
}

// Wall-clock seconds of `ffmpeg <arguments>` ("bench: utime=… rtime=1.234s");
// -1 when ffmpeg reports none.
inline double ffmpegSeconds(const std::string& arguments) {
  const std::string log = commandOutput("ffmpeg -nostdin -hide_banner -benchmark -y " + arguments + " 2>&1");
  const auto at = log.rfind("rtime=");
  return at == std::string::npos ? -1 : std::atof(log.c_str() + at + 6);
}

}  // namespace orvelune::bench
