// Still pictures from files, and what a file's name and first bytes say it
// is.
#include "orvelune/media/still_image.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <array>
#include <fstream>
#include <iterator>

#include "clips.h"
#include "orvelune/media/media_file_kinds.h"

namespace orvelune::media {
namespace {

// Makes a file holding one frame from an FFmpeg lavfi source; the extension decides the picture
// format.
std::filesystem::path picture(const std::string& name, const std::string& source, const std::string& extension) {
  return test::makeClip(name, "-f lavfi -i \"" + source + "\" -frames:v 1", extension);
}

// Copies the bytes under another name, so that name and content can disagree. Overwriting is
// allowed because a copy from an earlier run would otherwise make copy_file throw.
std::filesystem::path renamed(const std::filesystem::path& file, const std::string& name) {
  const std::filesystem::path copy = test::scratchFolder() / name;
  std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
  return copy;
}

TEST(MediaFileKinds, NamesByExtensionWhateverTheCase) {
  struct Case {
    const char* name;
    bool movie;
    bool image;
  };
  // Sound files count as movie types here. A name that is nothing but a dot and letters has no
  // extension, so .png is neither kind.
  const Case cases[] = {
      {"clip.mov", true, false},  {"CLIP.MP4", true, false},  {"song.m4a", true, false},
      {"take.wav", true, false},  {"card.png", false, true},  {"photo.JPEG", false, true},
      {"scan.tiff", false, true}, {"notes.txt", false, false}, {"noextension", false, false},
      {"x.xyz", false, false},    {".png", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(namesMovieType(c.name), c.movie) << c.name;
    EXPECT_EQ(namesImageType(c.name), c.image) << c.name;
  }
}

TEST(StillImage, ReadsTheFirstPictureAsRgba) {
  struct Case {
    const char* name;
    std::filesystem::path file;
    std::array<std::uint8_t, 4> first;  // the first pixel
  };
  // The files are made while this table is built, before the first one is read.
  const Case cases[] = {
      {"colour", picture("still-red", "color=c=red:s=8x6", ".png"), {255, 0, 0, 255}},
      {"grey", test::makeClip("still-grey", "-f lavfi -i \"color=c=gray:s=8x6\" -pix_fmt gray -frames:v 1", ".png"),
       {128, 128, 128, 255}},
      {"alpha kept, not premultiplied",
       picture("still-half", "color=c=red@0.5:s=8x6,format=rgba", ".png"), {255, 0, 0, 128}},
      {"OpenEXR", picture("still-exr", "color=c=red:s=8x6", ".exr"), {255, 0, 0, 255}},
      {"Targa, known by its extension", picture("still-blue", "color=c=blue:s=8x6", ".tga"), {0, 0, 255, 255}},
      {"a picture by its signature, not its name",
       renamed(picture("still-green", "color=c=lime:s=8x6", ".jpg"), "jpeg-named.bin"), {0, 255, 0, 255}},
  };
  for (const Case& c : cases) {
    const StillImageRead read = readStillImage(c.file);
    ASSERT_TRUE(read.recognised) << c.name;
    ASSERT_TRUE(read.image) << c.name << ": " << read.error;
    EXPECT_EQ(read.image->width, 8u) << c.name;
    EXPECT_EQ(read.image->height, 6u) << c.name;
    // 192 bytes: four per pixel and no padding between rows.
    ASSERT_EQ(read.image->rgba.size(), 8u * 6 * 4) << c.name;
    // The tolerance leaves room for JPEG loss and for rounding in colour conversion.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(read.image->rgba[i], c.first[i], 2) << c.name << " channel " << i;
  }
}

TEST(StillImage, RecognisesOnlyPicturesOfKnownFormats) {
  // A real movie, so the renamed copies below have contents that other readers could open.
  const std::filesystem::path movie = test::countingClip(0.2);
  const std::filesystem::path cases[] = {
      test::writeFile("text.png", "not a picture at all"),
      // Picture readers that open movies are never asked.
      renamed(movie, "movie-named.png"),
      renamed(movie, "movie-named.bin"),
      test::scratchFolder() / "missing.png",
      test::scratchFolder(),
  };
  // A .png name alone is not enough: the text file is refused, while the Targa above was accepted
  // by its extension. Missing files and folders give the same quiet answer, and sniffImageFormat
  // has to agree with readStillImage.
  for (const auto& file : cases) {
    const StillImageRead read = readStillImage(file);
    EXPECT_FALSE(read.recognised) << file;
    EXPECT_FALSE(read.image) << file;
    EXPECT_FALSE(sniffImageFormat(file)) << file;
  }
}

TEST(StillImage, ADamagedPictureIsRecognisedButNotRead) {
  const std::filesystem::path whole = picture("still-large", "testsrc2=s=64x48", ".png");
  // The first half still holds the PNG signature, so the format is known although the pixels are
  // incomplete.
  const StillImageRead read = readStillImage(test::truncatedCopy(whole, 0.5, "half.png"));
  EXPECT_TRUE(read.recognised);
  EXPECT_FALSE(read.image);
  // One sentence, not the reader's lines.
  EXPECT_EQ(read.error, "The picture could not be read: the file may be damaged or cut short.");
  EXPECT_EQ(sniffImageFormat(whole), "png");
}

// Headers whose readers would set aside what they claim before the picture's
// size is known: refused, and the claim never taken.
TEST(StillImage, AHeaderClaimingGigabytesIsRefusedWithoutTakingThem) {
  // Reads the source file whole, lets the given function edit the bytes and writes them under a
  // new name, leaving the source as it was.
  auto patched = [](const std::filesystem::path& source, const std::string& name, auto patch) {
    std::ifstream in(source, std::ios::binary);
    // The empty braces are the end-of-stream iterator.
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    patch(bytes);
    return test::writeFile(name, bytes);
  };
  struct Case {
    const char* name;
    std::filesystem::path file;
    const char* error;
  };
  // The EXR text goes in at byte 8, after the magic number and version, where the attributes
  // begin: name, type, then a little-endian size of 0x7fffffff, about 2 GB, and a single byte of
  // value. Its length, 5 + 7 + 4 + 1 = 17, is passed because the text contains null bytes. In the
  // GIF, bytes 6 to 9 follow the signature and hold the screen size, low byte first: 0x4e20 is
  // 20000 and 0x3e80 is 16000.
  const Case cases[] = {
      {"an EXR text attribute of 2 GB in a file of a few hundred bytes",
       patched(picture("still-exr", "color=c=red:s=8x6", ".exr"), "claims-2gb.exr",
               [](std::string& bytes) { bytes.insert(8, std::string("note\0string\0\xff\xff\xff\x7f" "x", 17)); }),
       "The picture could not be read."},
      {"a GIF screen of 20000 × 16000",
       patched(picture("still-gif", "color=c=red:s=8x6", ".gif"), "screen-too-large.gif",
               [](std::string& bytes) { bytes.replace(6, 4, "\x20\x4e\x80\x3e"); }),
       "The picture's size isn't supported."},
  };
  for (const Case& c : cases) {
    // On Linux ru_maxrss is the process's peak memory in kilobytes and does not fall, so the
    // difference shows how far the read raised the peak. The limit below, 256 × 1024, is 256 MB.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const StillImageRead read = readStillImage(c.file);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // Still recognised: the format is known, and it is the content that is refused.
    EXPECT_TRUE(read.recognised) << c.name;
    EXPECT_FALSE(read.image) << c.name;
    EXPECT_EQ(read.error, c.error) << c.name;
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << c.name << ": kilobytes taken at the peak";
  }
}

}  // namespace
}  // namespace orvelune::media
