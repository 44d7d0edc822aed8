// The per-field signal chain as the frame encoder runs it: which passes a
// look gives, in which order, on which textures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "orvelune/presets.h"
#include "shared_engine.h"

namespace orvelune::gpu {
namespace {

constexpr std::uint32_t kWidth = 160, kHeight = 120;

std::vector<float> picture(std::uint32_t width, std::uint32_t height) {
  std::vector<float> pixels(std::size_t{width} * height * 4, 1.0f);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      float* p = &pixels[(std::size_t{y} * width + x) * 4];
      p[0] = (x + 0.5f) / width;
      p[1] = (y + 0.5f) / height;
      p[2] = 0.5f + 0.4f * std::sin(0.3f * x);
    }
  }
  return pixels;
}

// The passes up to and including the chain's final filter.
std::vector<std::string> chainPasses(const PassLog& log) {
  std::vector<std::string> names = log.names();
  const auto last = std::find(names.rbegin(), names.rend(), "signalFilter");
  names.erase(last.base(), names.end());
  return names;
}

TextureHandle boundAt(const EncodedPass& pass, std::uint32_t index) {
  for (const auto& [i, texture] : pass.textures) {
    if (i == index) return texture;
  }
  return {};
}

class SignalChain : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (!engine) return;
    source = texture(kWidth, kHeight, picture(kWidth, kHeight));
    destination = texture(kWidth, kHeight);
  }

  PassLog run(const CRTParameters& look, std::vector<TextureHandle> history = {}) {
    RenderRequest r;
    r.source.handle = source;
    r.destination.handle = destination;
    r.look = look;
    r.sourceEncoding = 258;
    r.frameIndex = 12;
    for (TextureHandle h : history) {
      r.history.emplace_back();
      r.history.back().handle = h;
    }
    PassLog log;
    const Status status = render(r, &log);
    EXPECT_FALSE(status.failed) << status.message;
    for (float v : read(destination)) {
      if (!std::isfinite(v)) {
        ADD_FAILURE() << "the frame holds a value that is not finite";
        break;
      }
    }
    return log;
  }

  TextureHandle source, destination;
};

// The neutral look on a grid small enough for a software device.
CRTParameters clean() {
  CRTParameters look = parametersFor("Clean Slate");
  look.scanlines = 240;
  look.resolution = 160;
  return look;
}

TEST_F(SignalChain, RunsThePassesOfTheStagesItsLookSwitchesOn) {
  CRTParameters tape = parametersFor("VHS Tape");
  tape.footageCamera = 0;  // only the tape, not the camcorder
  tape.footageAutoExposure = 0.0f;
  tape.footageExposureMemory = 0.0f;
  tape.footageSmear = 0.0f;
  tape.footageFocus = 0.0f;
  tape.preSaturation = 1.0f;
  tape.scanMode = 0;
  CRTParameters ntscBroadcast = parametersFor("Living Room TV");
  ntscBroadcast.iqBandwidth = 1;
  // The passes do not depend on the grid's size: small ones are quicker.
  CRTParameters sVideo = parametersFor("CRT S-Video");
  CRTParameters pal = parametersFor("Living Room TV");
  pal.colorStandard = 1;
  for (CRTParameters* look : {&tape, &ntscBroadcast, &sVideo, &pal}) {
    look->scanlines = 240;
    look->resolution = 160;
  }
  CRTParameters ghosted = tape;
  ghosted.ghost = 0.3f;
  CRTParameters ghostOnAir = parametersFor("Living Room TV");
  ghostOnAir.ghost = 0.3f;
  ntscBroadcast.phaseSequence = 3;  // a console's three-phase sequence counts frames
  CRTParameters bent = clean();
  bent.drive = 2.0f;
  bent.folds = 3.0f;
  bent.lumaBend = 0.5f;
  bent.enhance = 1.0f;
  bent.enhanceDirection = 2;
  bent.carrier = 0.5f;
  bent.carrierSpread = 0.3f;
  CRTParameters lostSync = clean();
  lostSync.jitter = 0.3f;

  struct Case {
    const char* name;
    CRTParameters look;
    std::vector<std::string> passes;
  } cases[] = {
      {"every stage off", clean(), {"signalResample", "signalFilter"}},
      {"sync alone", lostSync, {"signalResample", "syncTimebase", "signalFilter"}},
      {"Living Room TV",
       parametersFor("Living Room TV"),
       {"analogEncodeScanned", "syncTimebase", "ycSeparateDecode", "signalFilter"}},
      // The encoder takes each sample as the deck plays it back...
      {"tape on composite",
       tape,
       {"signalResample", "tapeDeckEncode", "syncTimebase", "timebaseShift", "ycSeparateDecode", "signalFilter"}},
      // ...unless its ghost reads the samples before.
      {"tape and a ghost",
       ghosted,
       {"signalResample", "tapeDeck", "analogEncode", "syncTimebase", "timebaseShift", "ycSeparateDecode",
        "signalFilter"}},
      // A ghost reads two more samples of the scan: the scan stays apart.
      {"a ghost on composite",
       ghostOnAir,
       {"signalResample", "analogEncode", "syncTimebase", "ycSeparateDecode", "signalFilter"}},
      // PAL's decoder averages each line with the one before it, which the
      // separating decoder's stretch of one line does not hold.
      {"PAL", pal, {"analogEncodeScanned", "syncTimebase", "ycSeparate", "chromaDecode", "signalFilter"}},
      // Its luma and chroma arrive apart: nothing to separate.
      {"S-Video", sVideo, {"analogEncodeScanned", "chromaDecode", "signalFilter"}},
      {"broadcast bandwidths and a counted phase sequence",
       ntscBroadcast,
       {"signalResample", "encodeBandLimit", "analogEncodeCounted", "syncTimebase", "ycSeparate",
        "chromaDecodeCountedSplitQ", "signalFilter"}},
      {"a bent box on RGB",
       bent,
       {"signalResample", "carrierBlur", "foldTransfer", "analogEncode", "enhanceAxis",
        "lineProcess", "carrierBlur", "carrierBlur", "ringCarrier", "syncTimebase", "lumaBend",
        "signalFilter"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chainPasses(run(c.look)), c.passes) << c.name;
  }
}

// The encoder adds the pre-glow to the picture as it reads it where it is
// the next pass to read it; elsewhere the glow's composite draws the sum.
TEST_F(SignalChain, TheEncoderAddsThePreGlowWhereItReadsThePictureNext) {
  CRTParameters onAir = parametersFor("Living Room TV");
  onAir.preGlow = 0.6f;
  onAir.preGlowThreshold = 0.3f;
  onAir.scanlines = 240;
  onAir.resolution = 160;
  CRTParameters ghosted = onAir;
  ghosted.ghost = 0.3f;
  CRTParameters taped = onAir;
  taped.tapeFormat = 1;
  struct Case {
    const char* name;
    CRTParameters look;
    const char* encoder;  // the pass after the glow's last
  } cases[] = {
      {"on the air", onAir, "analogEncodeGlowed"},
      // A ghost reads two more samples, whose glow the encoder would add again.
      {"a ghost", ghosted, "preGlowComposite"},
      {"tape first", taped, "preGlowComposite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PassLog log = run(c.look);
    const std::vector<std::string> names = log.names();
    auto lastOf = [&](const char* name) {
      const auto found = std::find(names.rbegin(), names.rend(), name);
      return found == names.rend() ? names.size() : static_cast<std::size_t>(names.rend() - found) - 1;
    };
    const std::size_t up = lastOf("preGlowUp"), lines = up + 1, scan = lastOf("signalResample");
    ASSERT_LT(lines + 1, names.size());
    ASSERT_LT(scan, up);
    // The whole glow, enlarged down to the picture's lines.
    EXPECT_EQ(names[lines], "preGlowLines");
    EXPECT_EQ(boundAt(log.passes[lines], 0), boundAt(log.passes[up], 1));
    const EncodedPass& next = log.passes[lines + 1];
    EXPECT_EQ(next.name, c.encoder);
    // It reads the scan and the glow.
    EXPECT_EQ(boundAt(next, 0), boundAt(log.passes[scan], 1));
    EXPECT_EQ(boundAt(next, 7), boundAt(log.passes[lines], 1));
    EXPECT_EQ(log.count("analogEncodeGlowed") + log.count("preGlowComposite"), 1u);
  }
}

// The clarity key's clean picture is the chain's own scan of its input,
// made once and written over by none of the passes after it; with the
// colorizer on, the clean picture is that scan colourised.
TEST_F(SignalChain, TheClarityKeyReadsTheChainsOwnScan) {
  for (const int colorizer : {0, 1}) {
    SCOPED_TRACE(colorizer);
    CRTParameters look = parametersFor("Signal Bend");
    look.scanlines = 240;
    look.resolution = 160;
    look.colorizer = colorizer;
    const PassLog log = run(look);
    ASSERT_EQ(log.count("signalResample"), 1u);
    const std::vector<std::string> names = chainPasses(log);
    const auto scanAt =
        static_cast<std::size_t>(std::find(names.begin(), names.end(), "signalResample") - names.begin());
    ASSERT_LT(scanAt, names.size());
    const TextureHandle scan = boundAt(log.passes[scanAt], 1);
    TextureHandle clean = scan;
    for (std::size_t i = scanAt + 1; i < names.size(); ++i) {
      const EncodedPass& pass = log.passes[i];
      EXPECT_NE(boundAt(pass, 1), scan) << pass.name;
      if (colorizer != 0 && pass.name == "colorize" && boundAt(pass, 0) == scan) clean = boundAt(pass, 1);
    }
    EXPECT_NE(colorizer != 0, clean == scan);
    EXPECT_EQ(boundAt(log.passes[names.size() - 1], 7), clean);
  }
}

TEST_F(SignalChain, EachTapeGenerationRecordsTheDecodedPictureAgain) {
  // A ghost keeps the encoder apart from the deck, in every generation.
  for (const float ghost : {0.0f, 0.3f}) {
    for (int generations : {0, 4}) {
      CRTParameters look = parametersFor("Worn Dub");
      look.tapeGenerations = generations;
      look.ghost = ghost;
      look.scanlines = 240;
      look.resolution = 160;
      const PassLog log = run(look);
      const std::size_t apart = ghost > 0.0f ? 1u + generations : 0u;
      EXPECT_EQ(log.count("tapeDeckEncode"), 1u + generations - apart) << generations << " " << ghost;
      EXPECT_EQ(log.count("tapeDeck"), apart) << generations << " " << ghost;
      EXPECT_EQ(log.count("analogEncode"), apart) << generations << " " << ghost;
      EXPECT_EQ(log.count("ycSeparateDecode"), 1u + generations) << generations << " " << ghost;
    }
  }
}

TEST_F(SignalChain, FocusWithoutSharpeningIsLeftToTheDegradePass) {
  struct Case {
    float focus, sharpen;
    std::size_t focusPasses, blurPasses;
  } cases[] = {{1.0f, 0.0f, 0, 0}, {1.0f, 0.5f, 1, 1}, {0.0f, 0.5f, 0, 1}};
  for (const auto& c : cases) {
    CRTParameters look = clean();
    look.footageFocus = c.focus;
    look.footageSharpen = c.sharpen;
    const PassLog log = run(look);
    EXPECT_EQ(log.count("footageDown"), 1u);
    EXPECT_EQ(log.count("footageDegrade"), 1u);
    EXPECT_EQ(log.count("footageFocus"), c.focusPasses) << c.focus << " " << c.sharpen;
    EXPECT_EQ(log.count("footageSharpenBlur"), c.blurPasses) << c.focus << " " << c.sharpen;
  }
}

TEST_F(SignalChain, CoupledRingPassesShareTheirDriverAndResponsePictures) {
  CRTParameters look = clean();
  look.enhance = 1.0f;
  look.ring2Present = true;
  look.ring2Strength = 0.8f;
  look.ring2Frequency = 1.0f;
  look.ring3Present = true;
  look.ring3Strength = 0.6f;
  look.ring3Direction = 3;
  look.ringCoupling = 0.5f;
  const PassLog log = run(look);
  std::vector<const EncodedPass*> rings;
  for (const EncodedPass& pass : log.passes) {
    if (pass.name == "enhanceAxisCoupled") rings.push_back(&pass);
  }
  ASSERT_EQ(rings.size(), 3u);
  EXPECT_EQ(log.count("enhanceAxis"), 0u);
  const TextureHandle driver = boundAt(*rings[0], 17), response = boundAt(*rings[0], 18);
  ASSERT_TRUE(driver && response);
  ASSERT_NE(driver, response);
  for (std::size_t i = 0; i < rings.size(); ++i) {
    // The two swap roles from band to band.
    EXPECT_EQ(boundAt(*rings[i], 17), i % 2 ? response : driver) << i;
    EXPECT_EQ(boundAt(*rings[i], 18), i % 2 ? driver : response) << i;
    // Every band hears the same picture and adds into the same one.
    EXPECT_EQ(boundAt(*rings[i], 0), boundAt(*rings[0], 0));
    EXPECT_EQ(boundAt(*rings[i], 1), boundAt(*rings[0], 1));
  }
  // Bands 1 and 2 walk the lines, band 3 the columns.
  const std::uint32_t walkers[] = {rings[0]->width, rings[1]->width, rings[2]->width};
  EXPECT_EQ(walkers[0], walkers[1]);
  EXPECT_GT(walkers[2], walkers[0]);
}

// Three trips with one past frame read the input, that frame and the input
// again, oldest trip first; each later trip mixes in the one before.
TEST_F(SignalChain, LoopTripsReadTheirOwnFrames) {
  const TextureHandle past = texture(kWidth, kHeight, picture(kWidth, kHeight));
  CRTParameters look = clean();
  look.loopAmount = 0.5f;
  look.loopTrips = 3;
  look.jitter = 0.2f;
  const PassLog log = run(look, {past});
  std::vector<TextureHandle> inputs;
  for (const EncodedPass& pass : log.passes) {
    if (pass.name == "signalResample") inputs.push_back(boundAt(pass, 0));
  }
  EXPECT_EQ(inputs, (std::vector<TextureHandle>{source, past, source}));
  EXPECT_EQ(log.count("loopMix"), 2u);
  EXPECT_EQ(log.count("signalFilter"), 3u);
  // Only the frame's own field keeps time; its line timing starts clean.
  EXPECT_EQ(log.count("syncTimebase"), 1u);
  ASSERT_FALSE(log.passes.empty());
  EXPECT_EQ(log.passes.front().name, "clearLineInfo");
}

// Where the encoder opens the chain, it scans each trip's frame and mixes in
// the trip before (the picture that trip's last pass drew) in one pass; the
// trips that show the same frame scan it once, and their encoder mixes the
// trip before into that scan, which no pass of theirs writes over.
TEST_F(SignalChain, LoopTripsOnTheAirScanEachFrameOnce) {
  const TextureHandle past = texture(kWidth, kHeight, picture(kWidth, kHeight));
  CRTParameters look = parametersFor("Signal Loop");
  look.scanlines = 240;
  look.resolution = 160;
  look.loopTrips = 3;
  const PassLog log = run(look, {past});
  TextureHandle scan;
  std::vector<TextureHandle> scanned, looped, returned, mixedFrom, mixedBack, encoded, written, drawn;
  for (const EncodedPass& pass : log.passes) {
    if (pass.name == "signalResample") {
      scanned.push_back(boundAt(pass, 0));
      scan = boundAt(pass, 1);
    }
    if (pass.name == "analogEncodeLooped") {
      looped.push_back(boundAt(pass, 0));
      returned.push_back(boundAt(pass, 7));
    }
    if (pass.name == "analogEncodeMixed") {
      mixedFrom.push_back(boundAt(pass, 0));
      mixedBack.push_back(boundAt(pass, 7));
    }
    if (pass.name == "analogEncode") encoded.push_back(boundAt(pass, 0));
    if (pass.name == "signalFilter") drawn.push_back(boundAt(pass, 1));
    if (pass.name != "signalResample") written.push_back(boundAt(pass, 1));
  }
  // The oldest trip and the frame's own show the source; the one between
  // them the past frame.
  EXPECT_EQ(scanned, (std::vector<TextureHandle>{source}));
  EXPECT_EQ(log.count("analogEncodeScanned"), 0u);
  EXPECT_EQ(looped, (std::vector<TextureHandle>{past}));
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(returned, (std::vector<TextureHandle>{drawn[0]}));
  EXPECT_EQ(mixedFrom, (std::vector<TextureHandle>{scan}));
  EXPECT_EQ(mixedBack, (std::vector<TextureHandle>{drawn[1]}));
  EXPECT_EQ(encoded, (std::vector<TextureHandle>{scan}));
  EXPECT_EQ(log.count("loopMix"), 0u);
  EXPECT_EQ(std::count(written.begin(), written.end(), scan), 0);
}

// A still's trips, sharing one scan, draw what trips that scan their own
// copies of it draw; with the clarity key on, that one scan is also every
// trip's clean picture, where trips of their own scan theirs.
TEST_F(SignalChain, LoopTripsSharingAScanDrawWhatTheirOwnScansDraw) {
  CRTParameters look = parametersFor("Dream Smear");
  look.scanlines = 240;
  look.resolution = 160;
  look.loopTrips = 4;
  look.persistence = 0.0f;  // past frames of its own
  const std::vector<TextureHandle> copies = {texture(kWidth, kHeight, picture(kWidth, kHeight)),
                                             texture(kWidth, kHeight, picture(kWidth, kHeight)),
                                             texture(kWidth, kHeight, picture(kWidth, kHeight))};
  for (const float clarity : {0.0f, 0.4f}) {
    SCOPED_TRACE(clarity);
    look.clarity = clarity;
    const PassLog own = run(look, copies);
    EXPECT_EQ(own.count("signalResample"), clarity > 0.0f ? 4u : 0u);
    const std::vector<float> apart = read(destination);
    const PassLog shared = run(look);
    EXPECT_EQ(shared.count("signalResample"), 1u);
    const std::vector<float> together = read(destination);
    ASSERT_EQ(apart.size(), together.size());
    float worst = 0.0f;
    for (std::size_t i = 0; i < apart.size(); ++i) worst = std::max(worst, std::abs(apart[i] - together[i]));
    EXPECT_EQ(worst, 0.0f);
  }
}

// Past frames keep their own time: their sync places their lines in a
// line-info of their own, and the frame's lines stay where its sync put
// them for the tube.
TEST_F(SignalChain, PastFramesTimeTheirLinesApart) {
  const TextureHandle past = texture(kWidth, kHeight, picture(kWidth, kHeight));
  CRTParameters look = clean();
  look.jitter = 0.3f;
  look.persistence = 0.5f;
  const PassLog log = run(look, {past, past});
  std::vector<const EncodedPass*> syncs, filters;
  const EncodedPass* tube = nullptr;
  for (const EncodedPass& pass : log.passes) {
    if (pass.name == "syncTimebase") syncs.push_back(&pass);
    if (pass.name == "signalFilter") filters.push_back(&pass);
    if (pass.name == "tube") tube = &pass;
  }
  ASSERT_EQ(syncs.size(), 3u);
  ASSERT_EQ(filters.size(), 3u);
  ASSERT_NE(tube, nullptr);
  const TextureHandle own = boundAt(*syncs[0], 6);
  EXPECT_EQ(boundAt(*tube, 6), own);
  for (std::size_t run = 0; run < syncs.size(); ++run) {
    EXPECT_EQ(boundAt(*filters[run], 6), boundAt(*syncs[run], 6)) << run;
    if (run > 0) {
      EXPECT_NE(boundAt(*syncs[run], 6), own) << run;
    }
  }
}

}  // namespace
}  // namespace orvelune::gpu
