// orvelune-render-still as a user runs it: pictures in, 16-bit PNGs out, the
// look applied, and its refusals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <OpenImageIO/imageio.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "still_image.h"

// POSIX leaves this declaration to the program; it hands the test's own environment to the tool.
extern char** environ;

namespace orvelune::tools {
namespace {

namespace fs = std::filesystem;

// What one run left behind. An exit code of -1 means the tool did not start or was ended by a
// signal, as its own codes are 0, 1 and 2.
struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// the same here.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test an empty folder named after the process, and runs the real executable in it.
// Tests in one process reuse the same name one after another, which is why the folder is cleared
// both before and after.
class RenderStill : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* root = std::getenv("ORVELUNE_TEST_TMP");
    // An empty variable counts as unset. The temporary behind c_str() lives until the end of the
    // full expression, by which time fs::path has copied its characters.
    folder = fs::path(root && *root ? root : fs::temp_directory_path().c_str()) /
             ("render-still-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // Runs the tool in the test folder with `args`.
  Outcome run(const std::vector<std::string>& args) {
    // posix_spawn wants non-const pointers but does not write through them; they borrow from args,
    // which outlives the call, and the list must end in a null pointer.
    std::vector<char*> argv{const_cast<char*>(ORVELUNE_RENDER_STILL)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const fs::path out = folder / ".stdout", err = folder / ".stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order added: both redirections open their files before the child
    // changes folder, so a relative test folder would still resolve from where the test runs.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    Outcome result;
    // The executable's path is looked up after the change of folder and without a PATH search.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
      int status = 0;
      // Blocks until the tool has ended, so both capture files are complete when they are read.
      waitpid(pid, &status, 0);
      result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = slurp(out);
    result.err = slurp(err);
    fs::remove(out);
    fs::remove(err);
    return result;
  }

  // An 8-bit picture written by OpenImageIO, `channels` deep.
  fs::path writePicture(const std::string& name, std::uint32_t width, std::uint32_t height,
                        int channels, const std::vector<float>& rgba) {
    const fs::path path = folder / name;
    auto output = OIIO::ImageOutput::create(path.string());
    OIIO::ImageSpec spec(static_cast<int>(width), static_cast<int>(height), channels,
                         OIIO::TypeDesc::UINT8);
    std::vector<float> data;
    // The source has four floats per pixel whatever the file's depth: with 3 channels the alpha is
    // dropped.
    for (std::size_t i = 0; i < rgba.size() / 4; ++i) {
      for (int c = 0; c < channels; ++c) data.push_back(rgba[i * 4 + c]);
    }
    // The chain stops at the first failure, so a null output is not opened. EXPECT is used because
    // gtest's ASSERT macros cannot stand in a function that returns a value.
    EXPECT_TRUE(output && output->open(path.string(), spec) &&
                output->write_image(OIIO::TypeDesc::FLOAT, data.data()) && output->close());
    return path;
  }

  StillImage readBack(const fs::path& path) {
    StillImage image;
    std::string error;
    EXPECT_TRUE(readStill(path, image, error)) << error;
    return image;
  }

  fs::path folder;
};

// Every pixel different: red across, green down, blue mixed; 8-bit levels.
std::vector<float> gradient(std::uint32_t width, std::uint32_t height) {
  // Filled with 1 so that alpha stays opaque; the loops set the three colours alone.
  std::vector<float> pixels(std::size_t{width} * height * 4, 1.0f);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      float* p = &pixels[(std::size_t{y} * width + x) * 4];
      // Dividing by width - 1 brings the last column to exactly 1, so the width must be at least
      // 2. Rounding lands on a level an 8-bit file can hold: x = 80 of 160 gives 128.3, stored as
      // 128/255.
      p[0] = std::round(255.0f * x / (width - 1)) / 255.0f;
      p[1] = std::round(255.0f * y / (height - 1)) / 255.0f;
      // Swings between 0.1 and 0.9, so it is not clipped.
      p[2] = std::round(255.0f * (0.5f + 0.4f * std::sin(0.3f * x + 0.2f * y))) / 255.0f;
    }
  }
  return pixels;
}

TEST_F(RenderStill, WritesA16BitRgbaPngOfTheInputsSize) {
  const fs::path input = writePicture("in.png", 160, 120, 3, gradient(160, 120));
  const Outcome r = run({"--preset", "Clean Slate", "in.png", "out.png"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The tool was given a relative name but prints the full path, and nothing else.
  EXPECT_EQ(r.out, (folder / "out.png").string() + "\n");
  // The PNG header: 16 bits per sample, colour type 6 (RGB and alpha).
  const std::string bytes = slurp(folder / "out.png");
  // Guards the fixed offsets below: 8 bytes of signature, 4 of chunk length, 4 of chunk name and 8
  // of width and height put the bit depth at 24 and the colour type at 25.
  ASSERT_GT(bytes.size(), 26u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  EXPECT_EQ(bytes.substr(12, 4), "IHDR");
  EXPECT_EQ(static_cast<unsigned char>(bytes[24]), 16);
  EXPECT_EQ(static_cast<unsigned char>(bytes[25]), 6);
  auto in = OIIO::ImageInput::open((folder / "out.png").string());
  ASSERT_TRUE(in);
  EXPECT_EQ(in->spec().width, 160);
  EXPECT_EQ(in->spec().height, 120);
  EXPECT_EQ(in->spec().nchannels, 4);
  EXPECT_EQ(in->spec().format, OIIO::TypeDesc::UINT16);
  // No working folder is left behind.
  for (const auto& entry : fs::directory_iterator(folder)) {
    // rfind from position 0 can match only at the start, so a result of 0 would mean the name has
    // this prefix.
    EXPECT_NE(entry.path().filename().string().rfind(".orvelune-export-", 0), 0u);
  }
}

// The build draws the test card; its corner marks show which way is up.
TEST_F(RenderStill, TheBundledTestCardIsDrawnAtBuildTime) {
  const StillImage card = readBack(ORVELUNE_TEST_CARD);
  ASSERT_EQ(card.width, 640u);
  ASSERT_EQ(card.height, 480u);
  auto pixel = [&](std::uint32_t x, std::uint32_t y) { return &card.pixels[(std::size_t{y} * 640 + x) * 4]; };
  const float corners[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
  // Five pixels in from each edge. Bit 0 of i picks the column and bit 1 the row: i = 2 reads x =
  // 5, y = 474, the blue corner at bottom left.
  const std::uint32_t xs[2] = {5, 634}, ys[2] = {5, 474};
  for (int i = 0; i < 4; ++i) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(pixel(xs[i & 1], ys[i >> 1])[c], corners[i][c]) << i;
  }
}

TEST_F(RenderStill, WithTheLookOffTheInputComesBackWithin16BitRounding) {
  const auto picture = gradient(160, 120);
  writePicture("in.png", 160, 120, 4, picture);
  const Outcome r = run({"--preset", "Clean Slate", "--set", "enabled=0", "in.png", "out.png"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const StillImage out = readBack(folder / "out.png");
  ASSERT_EQ(out.pixels.size(), picture.size());
  for (std::size_t i = 0; i < picture.size(); ++i) {
    // Rounding to 16 bits moves a value by at most half a step, about 7.6e-6; the extra 1e-7
    // leaves room for float arithmetic. ASSERT stops at the first of 76800 samples that differs.
    ASSERT_NEAR(out.pixels[i], picture[i], 0.5 / 65535.0 + 1e-7) << i;
  }
}

// Four quadrants: red top left, green top right, blue bottom left, grey
// bottom right; 120 lines on 360 rows draw each line over three rows.
TEST_F(RenderStill, ShowsScanLinesTheRightWayUpAndRound) {
  constexpr std::uint32_t w = 480, h = 360;
  std::vector<float> picture(std::size_t{w} * h * 4, 1.0f);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      float* p = &picture[(std::size_t{y} * w + x) * 4];
      const bool right = x >= w / 2, bottom = y >= h / 2;
      const float grey = 128.0f / 255.0f;
      const float colour[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {grey, grey, grey}};
      for (int c = 0; c < 3; ++c) p[c] = colour[(bottom ? 2 : 0) + (right ? 1 : 0)][c];
    }
  }
  writePicture("quadrants.png", w, h, 3, picture);
  const Outcome r = run({"--preset", "Clean Slate", "--set", "scanlines=120", "--set", "dither=0",
                     "quadrants.png", "out.png"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const StillImage out = readBack(folder / "out.png");
  ASSERT_EQ(out.width, w);
  ASSERT_EQ(out.height, h);

  // Mean colour of each quadrant, away from its edges.
  auto mean = [&](bool right, bool bottom) {
    std::array<double, 3> sum{};
    int n = 0;
    // The 30-pixel margin leaves 120 rows in each quadrant, a whole number of three-row lines, so
    // bright and dark rows weigh the same in each mean.
    for (std::uint32_t y = (bottom ? h / 2 : 0) + 30; y < (bottom ? h : h / 2) - 30; ++y) {
      for (std::uint32_t x = (right ? w / 2 : 0) + 30; x < (right ? w : w / 2) - 30; ++x) {
        for (int c = 0; c < 3; ++c) sum[c] += out.pixels[(std::size_t{y} * w + x) * 4 + c];
        ++n;
      }
    }
    for (double& s : sum) s /= n;
    return sum;
  };
  const auto red = mean(false, false), green = mean(true, false), blue = mean(false, true),
             grey = mean(true, true);
  // Comparing channels, not absolute levels, is enough to show the orientation: a picture turned
  // upside down would have blue here, a mirrored one green.
  EXPECT_GT(red[0], 3 * std::max(red[1], red[2]));
  EXPECT_GT(green[1], 3 * std::max(green[0], green[2]));
  EXPECT_GT(blue[2], 3 * std::max(blue[0], blue[1]));
  EXPECT_NEAR(grey[0], grey[2], 0.02);
  EXPECT_GT(grey[1], 0.2);

  // In the grey quadrant every third row is a line's centre, brighter than
  // the two rows between it and its neighbours; across a row nothing
  // changes (there is no mask).
  std::array<double, 3> byPhase{};
  // Rows 210 to 329 give 40 rows to each phase, so the sums can be compared without dividing.
  for (std::uint32_t y = h / 2 + 30; y < h - 30; ++y) {
    double row = 0.0;
    for (std::uint32_t x = w / 2 + 30; x < w - 30; ++x) row += out.pixels[(std::size_t{y} * w + x) * 4 + 1];
    byPhase[y % 3] += row;
  }
  // A line covers rows 0 to 2 of its group, with its centre in the middle of row 1; rows 0 and 2
  // lie equally far from it and should match.
  EXPECT_GT(byPhase[1], 1.5 * byPhase[0]);
  EXPECT_GT(byPhase[1], 1.5 * byPhase[2]);
  EXPECT_NEAR(byPhase[0] / byPhase[2], 1.0, 0.05);
  // Row 241, and 241 % 3 is 1, the bright phase.
  const std::uint32_t row = h / 2 + 61;  // a line's centre
  // Starts one column further in than the loops above, because each pixel is compared with its
  // left neighbour.
  for (std::uint32_t x = w / 2 + 31; x < w - 30; ++x) {
    ASSERT_NEAR(out.pixels[(std::size_t{row} * w + x) * 4 + 1],
                out.pixels[(std::size_t{row} * w + x - 1) * 4 + 1], 1e-3)
        << x;
  }
}

TEST_F(RenderStill, WithoutArgumentsRendersTheTestCardIntoAFreshFile) {
  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // tool looks for a free name.
  std::ofstream(folder / "orvelune-still.png") << "someone else's file";
  const Outcome r = run({});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, (folder / "orvelune-still-2.png").string() + "\n");
  EXPECT_EQ(slurp(folder / "orvelune-still.png"), "someone else's file");
  const StillImage out = readBack(folder / "orvelune-still-2.png");
  EXPECT_EQ(out.width, 1440u);
  EXPECT_EQ(out.height, 1080u);
}

TEST_F(RenderStill, RefusesBadRequestsWithOneLineEach) {
  writePicture("in.png", 16, 16, 3, gradient(16, 16));
  std::ofstream(folder / "taken.png") << "kept";
  // One refused command line. An empty message leaves the error text unchecked; exit code 1 stands
  // for a request that was understood but refused, 2 for wrong usage.
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  } cases[] = {
      {{"--preset", "No Such Look", "in.png", "out.png"}, 1, "unknown preset 'No Such Look'"},
      {{"--set", "noSuchKey=1", "in.png", "out.png"}, 1, "unknown parameter 'noSuchKey'"},
      {{"--set", "scanlines=many", "in.png", "out.png"}, 1, "'many' is not a value of scanlines"},
      {{"--set", "scanlines", "in.png", "out.png"}, 1, "--set needs key=value, not 'scanlines'"},
      {{"in.png", "out.tif"}, 1, "the output must be a .png file"},
      {{"missing.png", "out.png"}, 1, ""},
      {{"--preset", "Clean Slate", "in.png", "./taken.png"}, 1,
       "The output already exists. Choose a new path or explicitly replace it."},
      {{"--preset", "Clean Slate", "--replace", "in.png", "sub/../in.png"}, 1,
       "Choose an output different from every input file."},
      {{"--bogus"}, 2, "unknown option '--bogus'"},
      {{"--frames", "0", "in.png", "out.png"}, 2, ""},
      {{"--frames", "two", "in.png", "out.png"}, 2, ""},
  };
  for (const auto& c : cases) {
    const Outcome r = run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.message;
    if (!c.message.empty()) {
      // Matching the program's prefix and the newline proves the message is a line of its own,
      // while find allows the usage text that follows an unknown option.
      EXPECT_NE(r.err.find("orvelune-render-still: " + c.message + "\n"), std::string::npos)
          << r.err;
    }
    // The path is printed only after the output is in place, so a refusal must leave standard
    // output empty.
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  // Checked after the whole table: no refused run may have touched the existing file or left a new
  // one.
  EXPECT_EQ(slurp(folder / "taken.png"), "kept");
  EXPECT_FALSE(fs::exists(folder / "out.png"));
}

}  // namespace
}  // namespace orvelune::tools
