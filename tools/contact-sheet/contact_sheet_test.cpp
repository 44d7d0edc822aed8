// orvelune-contact-sheet as a developer runs it: a sheet of a few looks, and
// its refusals.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int exitCode = -1;
  std::string out;
};

Outcome run(const std::string& command) {
  Outcome outcome;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.out.append(buffer, n);
    const int status = ::pclose(pipe);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return outcome;
}

// Width and height from a PNG's header chunk; zeros when it is not a PNG.
std::array<std::uint32_t, 2> pngSize(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[24] = {};
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return {0, 0};
  if (std::string(reinterpret_cast<char*>(head) + 1, 3) != "PNG") return {0, 0};
  const auto big = [&](int at) {
    return std::uint32_t{head[at]} << 24 | std::uint32_t{head[at + 1]} << 16 |
           std::uint32_t{head[at + 2]} << 8 | head[at + 3];
  };
  return {big(16), big(20)};
}

TEST(ContactSheet, LaysOutTheLooksAndRefusesWhatItCannot) {
  const char* root = std::getenv("ORVELUNE_TEST_TMP");
  const fs::path folder = fs::path(root && *root ? root : fs::temp_directory_path().c_str()) /
                          ("contact-sheet-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string tool = ORVELUNE_CONTACT_SHEET;
  const fs::path sheet = folder / "sheet.png";

  // Three looks, one of them with feedback, two to a row: two rows of 64 × 48
  // tiles with a 12-pixel name strip, 4 pixels apart.
  const Outcome done = run(tool +
                           " --tile 64x48 --frames 3 --columns 2 --preset 'Clean Slate'"
                           " --preset 'VHS-C on CRT' --preset 'Feedback Tunnel' '" +
                           sheet.string() + "' 2>/dev/null");
  EXPECT_EQ(done.exitCode, 0);
  EXPECT_EQ(done.out, sheet.string() + "\n");
  EXPECT_EQ(pngSize(sheet), (std::array<std::uint32_t, 2>{4 + 2 * 68, 4 + 2 * 64}));

  const struct {
    std::string arguments;
    int exitCode;
  } cases[] = {
      {"--tile 64x48 --preset 'Clean Slate' '" + sheet.string() + "'", 1},  // exists
      {"--preset Nonesuch '" + folder.string() + "/x.png'", 1},
      {"--tile 64 '" + folder.string() + "/x.png'", 2},
      {"--frames 0 '" + folder.string() + "/x.png'", 2},
      {"'" + folder.string() + "/x.jpg'", 1},
      {"", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(tool + " " + c.arguments + " 2>/dev/null").exitCode, c.exitCode) << c.arguments;
  }
  EXPECT_FALSE(fs::exists(folder / "x.png"));
  fs::remove_all(folder);
}

}  // namespace
