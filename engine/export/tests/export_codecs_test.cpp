// Real exports in each codec, checked with ffprobe and decoded back.
#include <gtest/gtest.h>

#include <cstdlib>

#include "export_fixture.h"
#include "media_files.h"

namespace orvelune::media::test {
namespace {

// What one codec's export must look like to ffprobe. The brand is four characters, so QuickTime's
// is padded with two spaces.
struct CodecCase {
  OVLExportCodec codec;
  const char* extension;
  const char* brand;
  const char* codecName;
  const char* profile;
  const char* pixelFormat;
};

// Turns the codec into the test's name suffix. The array is indexed by the enum's value, so its
// order must follow OVLExportCodec, and gtest accepts just letters, digits and underscores here.
std::string codecName(const ::testing::TestParamInfo<CodecCase>& info) {
  static const char* const names[] = {"ProRes422HQ", "ProRes4444", "H264", "HEVC"};
  return names[int(info.param.codec)];
}

class ExportCodecs : public ExportTest, public ::testing::WithParamInterface<CodecCase> {};

// Exports one second of the default clip, 64x48 at 25 fps with stereo sound, then checks the
// session's own figures, the container, both streams and the picture itself.
TEST_P(ExportCodecs, WritesTheCodecWithRec709TagsAndTheSound) {
  const CodecCase& c = GetParam();
  const auto source = testClip(1);
  const auto destination = folder / (std::string("out") + c.extension);
  auto session = start(configuration(source, destination, c.codec));
  ASSERT_TRUE(outcome.finished);
  ASSERT_FALSE(outcome.error) << outcome.error->message;
  EXPECT_TRUE(outcome.warnings.empty());
  EXPECT_EQ(session->progress(), 1);
  EXPECT_GT(session->framesPerSecond(), 0);
  EXPECT_NEAR(session->durationSeconds(), 1, 0.05);
  // The finished movie must be alone in its folder, so a working file left behind fails the test.
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{destination.filename()});

  const auto container = probe(destination, "format");
  EXPECT_EQ(container.at("format_name"), "mov,mp4,m4a,3gp,3g2,mj2");
  // ffprobe gives the same format_name for MOV and MP4; the major brand is what tells them apart.
  const auto brand = run("ffprobe -v error -show_entries format_tags=major_brand -of csv=p=0 '" +
                         destination.string() + "'");
  EXPECT_EQ(brand.substr(0, 4), c.brand);

  const auto video = probe(destination, "v:0");
  EXPECT_EQ(video.at("codec_name"), c.codecName);
  EXPECT_EQ(video.at("profile"), c.profile);
  EXPECT_EQ(video.at("pix_fmt"), c.pixelFormat);
  EXPECT_EQ(video.at("width"), "64");
  EXPECT_EQ(video.at("height"), "48");
  EXPECT_EQ(video.at("color_space"), "bt709");
  EXPECT_EQ(video.at("color_primaries"), "bt709");
  EXPECT_EQ(video.at("color_transfer"), "bt709");
  EXPECT_EQ(video.at("color_range"), "tv");
  EXPECT_EQ(video.at("r_frame_rate"), "25/1");
  // Decodes and counts the frames rather than trusting the header: 1 s at 25 fps must give 25,
  // with none lost or doubled at the ends.
  EXPECT_EQ(run("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 '" +
                destination.string() + "'"),
            "25\n");
  if (c.codec == OVLExportCodec::H264 || c.codec == OVLExportCodec::HEVC) {
    // The encoders write their settings into the stream: the average rate
    // asked for, 0.2 or 0.14 bits a pixel raised to 8 Mbit/s, and key frames
    // at most two seconds apart.
    const std::string bytes = readBytes(destination);
    // 64 x 48 x 25 x 0.2 is 15,360 bit/s for H.264, far below the floor, so both encoders report
    // 8000 kbit/s. Two seconds at 25 fps make the key frame interval 50.
    EXPECT_NE(bytes.find("bitrate=8000"), std::string::npos);
    EXPECT_NE(bytes.find("keyint=50"), std::string::npos);
  }

  // QuickTime carries the movie's own sound as it is; MPEG-4 encodes it anew.
  const auto sound = probe(destination, "a:0");
  EXPECT_EQ(sound.at("codec_name"), "aac");
  EXPECT_EQ(sound.at("sample_rate"), "44100");
  EXPECT_EQ(sound.at("channels"), "2");
  // Equal digests mean the compressed packets are the same byte for byte, which a new encode would
  // not give.
  const bool copied = audioPacketDigests(destination) == audioPacketDigests(source);
  EXPECT_EQ(copied, std::string(c.extension) == ".mov");

  // Decoded back, the picture is the source's (the look is off).
  const auto in = frameRgb(source), out = frameRgb(destination);
  // 16 x 12 pixels of three bytes are 576. A failed decode yields fewer and stops here, before the
  // comparison.
  ASSERT_EQ(in.size(), 16u * 12 * 3);
  // Out of 255 levels: room for lossy coding, but not for a wrong matrix or range that shifts the
  // colours.
  EXPECT_LT(meanDifference(in, out), 4.0);
}

// The extension picks the expected container's file name and also whether the sound must be
// copied, so a new case has to keep extension, brand and codec in step.
INSTANTIATE_TEST_SUITE_P(
    Codecs, ExportCodecs,
    ::testing::Values(CodecCase{OVLExportCodec::ProRes422HQ, ".mov", "qt  ", "prores", "HQ", "yuv422p10le"},
                      CodecCase{OVLExportCodec::ProRes4444, ".mov", "qt  ", "prores", "4444", "yuva444p12le"},
                      CodecCase{OVLExportCodec::H264, ".mp4", "isom", "h264", "High", "yuv420p"},
                      CodecCase{OVLExportCodec::HEVC, ".mp4", "isom", "hevc", "Main", "yuv420p"}),
    codecName);

}  // namespace
}  // namespace orvelune::media::test
