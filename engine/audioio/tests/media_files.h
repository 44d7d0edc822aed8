// Short sound files and movies made for the tests with the ffmpeg command,
// and a look at what ffprobe and ffmpeg's filters find in results.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace orvelune::media::test {

// A new, empty folder for one test; removed by the next run's cleanup only.
std::filesystem::path freshFolder(const std::string& name);

// Runs `ffmpeg … <args> <output>`; throws when ffmpeg fails.
void makeFile(const std::filesystem::path& output, const std::string& args);

// A file made once per recipe and shared by every test of the run; tests
// that change files work on copies.
std::filesystem::path sharedFile(const std::string& name, const std::string& args);
std::filesystem::path copyInto(const std::filesystem::path& folder, const std::filesystem::path& file,
                               const std::string& name);

// Output of a shell command (stdout), empty on failure.
std::string run(const std::string& command);

// The stream entries ffprobe reports: "codec_type=…|codec_name=…|…" lines.
std::vector<std::string> probeStreams(const std::filesystem::path& file);

// Silent stretches (start, end) of the file's sound, end = NaN when it lasts
// to the end.
std::vector<std::pair<double, double>> silences(const std::filesystem::path& file);

// md5 of every video packet, in order.
std::string videoPacketDigests(const std::filesystem::path& file);

std::string readBytes(const std::filesystem::path& file);

// The names of the entries of `folder`, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder);

}  // namespace orvelune::media::test
