/*
 * Makes test media by running ffmpeg through the shell and inspects results by parsing what ffmpeg
 * and ffprobe print. Everything lives under one scratch folder: per-test folders carry the process
 * id, while shared files are keyed by their recipe and reused by later calls. Paths are placed
 * between single quotes in the commands, so they must not contain one; args reach the shell as
 * given, so callers do their own quoting.
 */
#include "media_files.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace orvelune::media::test {

namespace {
std::filesystem::path scratch() {
  // A variable that is set but empty counts as unset, as it would otherwise give a relative path.
  const char* root = std::getenv("ORVELUNE_TEST_TMP");
  return std::filesystem::path(root != nullptr && *root != '\0' ? root : std::filesystem::temp_directory_path()) /
         "audioio";
}
}  // namespace

std::filesystem::path freshFolder(const std::string& name) {
  // The process id keeps parallel test processes apart. Within one process the same name empties
  // the earlier folder, so a loop can ask for it again in each round.
  const std::filesystem::path folder = scratch() / (name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

void makeFile(const std::filesystem::path& output, const std::string& args) {
  const std::string command =
      "ffmpeg -nostdin -hide_banner -loglevel error -y " + args + " '" + output.string() + "'";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("ffmpeg failed: " + command);
}

std::filesystem::path sharedFile(const std::string& name, const std::string& args) {
  const std::filesystem::path folder = scratch() / "files";
  std::filesystem::create_directories(folder);
  std::ostringstream key;
  // Hashing the recipe gives a changed recipe a new file even under an old name. The name stays at
  // the end because ffmpeg picks the container from the extension.
  key << std::hex << std::hash<std::string>{}(args);
  const std::filesystem::path path = folder / (key.str() + "-" + name);
  if (std::filesystem::exists(path)) return path;
  // Test processes run in parallel: each makes its own and the rename
  // publishes it whole.
  const std::filesystem::path part = folder / (key.str() + "-" + std::to_string(::getpid()) + "-" + name);
  makeFile(part, args);
  // Both paths are in one folder, so the rename is a single step that replaces a file another
  // process published meanwhile; both come from the same recipe.
  std::filesystem::rename(part, path);
  return path;
}

std::filesystem::path copyInto(const std::filesystem::path& folder, const std::filesystem::path& file,
                               const std::string& name) {
  const std::filesystem::path copy = folder / name;
  std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
  return copy;
}

std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  ::pclose(pipe);
  return out;
}

std::vector<std::string> probeStreams(const std::filesystem::path& file) {
  // p=0 drops the section name, leaving one line of key=value fields per stream.
  std::istringstream lines(run("ffprobe -v error -show_entries stream=codec_type,codec_name,sample_rate,channels,"
                               "bit_rate,width,height -of compact=p=0 '" +
                               file.string() + "'"));
  std::vector<std::string> streams;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) streams.push_back(line);
  }
  return streams;
}

std::vector<std::pair<double, double>> silences(const std::filesystem::path& file) {
  // silencedetect reports through the log on stderr, hence 2>&1 and no lowered log level, which
  // would hide its lines. Gaps shorter than 0.3 s are not reported.
  const std::string log = run("ffmpeg -nostdin -hide_banner -i '" + file.string() +
                              "' -map 0:a -af silencedetect=noise=-50dB:d=0.3 -f null - 2>&1");
  std::vector<std::pair<double, double>> found;
  static const std::regex event(R"(silence_(start|end): (-?[0-9.]+))");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), event); it != std::sregex_iterator(); ++it) {
    const double time = std::stod((*it)[2]);
    if ((*it)[1] == "start") {
      // The end stays NaN until a matching silence_end is read. An end with no start before it is
      // skipped.
      found.emplace_back(time, std::nan(""));
    } else if (!found.empty()) {
      found.back().second = time;
    }
  }
  return found;
}

std::string videoPacketDigests(const std::filesystem::path& file) {
  // With -c copy the packets are hashed as stored, without decoding, so a re-encoded video gives
  // other digests even if it looks the same.
  const std::string out =
      run("ffmpeg -nostdin -hide_banner -loglevel error -i '" + file.string() + "' -map 0:v -c copy -f framemd5 -");
  // Keep only the digest column: time stamps may be rebased by the container.
  std::istringstream lines(out);
  std::string digests;
  for (std::string line; std::getline(lines, line);) {
    // framemd5 begins with header lines marked by #.
    if (line.empty() || line[0] == '#') continue;
    digests += line.substr(line.rfind(',') + 1) + "\n";
  }
  return digests;
}

std::string readBytes(const std::filesystem::path& file) {
  // A file that cannot be opened reads as an empty string, so a missing file compares equal before
  // and after.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  // The directory iterator has no fixed order, and callers compare the whole list.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace orvelune::media::test
