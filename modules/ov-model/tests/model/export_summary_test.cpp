// The texts that say what an export will contain, and the facts the model
// gathers for them.
#include "model_fixture.h"

namespace ov_model::testing {
namespace {

using model::ExportSummary;

// Compares the two texts made from an ExportSummary with their full expected wording, separators
// and line breaks included, and then checks which facts the model gathers into such a summary.
// This function gives the common starting point, and each case changes only the fields it is
// about. The text tests need no model, while the last test builds one and sets its state by hand.
ExportSummary movie(std::string audio_source = "movie") {
  ExportSummary s;
  s.audio_source = std::move(audio_source);
  s.width = 1920;
  s.height = 1080;
  s.frame_rate = 29.97;
  s.duration = 12.34;
  s.no_recorded_moves = true;
  return s;
}

TEST(ExportSummaryText, Delivery) {
  ExportSummary still = movie();
  // With no size and no frame rate the duration is left out as well, although it is still 12.34:
  // only "Whole movie" remains.
  still.width = 0;
  still.height = 0;
  still.frame_rate = 0;
  ExportSummary looped = movie();
  looped.loop_in = 2;
  looped.loop_out = 8;
  ExportSummary empty_loop = movie();
  // In and Out at the same second make no loop, so the line about the ignored loop must not
  // appear.
  empty_loop.loop_in = 8;
  empty_loop.loop_out = 8;
  ExportSummary song = movie("file");
  song.song_in_render = true;
  song.song_name = "track.wav";
  ExportSummary nameless = song;
  // Still set to be part of the render, but without a name there is nothing to show, and the text
  // says None.
  nameless.song_name.reset();
  ExportSummary song_drives = song;
  // The name stays set and must not appear: whether the song goes into the render decides the
  // text, not whether one is loaded.
  song_drives.song_in_render = false;
  // The frame rate keeps its two decimals and the duration is cut to one, so 12.34 reads 12.3 s.
  const std::pair<ExportSummary, std::string> cases[] = {
      {movie(), "Whole movie · 1920 × 1080 · 29.97 fps · 12.3 s\nAudio: original movie track, if present"},
      {still, "Whole movie\nAudio: original movie track, if present"},
      {looped,
       "Whole movie · 1920 × 1080 · 29.97 fps · 12.3 s\nAudio: original movie track, if present\n"
       "Preview loop In/Out is ignored; the whole movie renders."},
      {empty_loop, "Whole movie · 1920 × 1080 · 29.97 fps · 12.3 s\nAudio: original movie track, if present"},
      {movie("off"),
       "Whole movie · 1920 × 1080 · 29.97 fps · 12.3 s\nAudio: original movie track, if present · Audio modulation off"},
      {movie("input"),
       "Whole movie · 1920 × 1080 · 29.97 fps · 12.3 s\nAudio: original movie track · Live input is not recorded"},
      {song, "Whole movie · 1920 × 1080 · 29.97 fps · 12.3 s\nAudio: track.wav"},
      {nameless, "Whole movie · 1920 × 1080 · 29.97 fps · 12.3 s\nAudio: None"},
      {song_drives,
       "Whole movie · 1920 × 1080 · 29.97 fps · 12.3 s\nAudio: original movie track · Song controls effects only"},
  };
  for (const auto& [summary, text] : cases) EXPECT_EQ(summary.delivery(), text);
}

TEST(ExportSummaryText, Treatment) {
  // Returns a changed copy of the common summary, so no case can affect another.
  const auto with = [](auto change) {
    ExportSummary s = movie();
    change(s);
    return s;
  };
  const auto song = [](double offset, std::optional<std::string> name) {
    // Captures by value because the inner function outlives this call; references to offset and
    // name would dangle by the time it runs.
    return [=](ExportSummary& s) {
      s.audio_source = "file";
      s.song_name = name;
      s.song_in = 3;
      s.song_offset = offset;
    };
  };
  // Look changes, recorded lanes or an initial look turn the text into a Timeline. Lanes and
  // modulators are mentioned only when there are some, while look changes are counted even at 0.
  // One of a kind takes the singular. The song offset always carries a sign, so 0 reads +0.00 s.
  const std::pair<ExportSummary, std::string> cases[] = {
      {movie(), "Treatment: current settings\nAudio reaction: the movie soundtrack, analyzed, when it has one"},
      {with([](ExportSummary& s) { s.no_recorded_moves = false; }),
       "Treatment: current settings and recorded control moves\n"
       "Audio reaction: the movie soundtrack, analyzed, when it has one"},
      {with([](ExportSummary& s) { s.look_changes = 1, s.recorded_lanes = 1, s.audio_source = "off"; }),
       "Treatment: Timeline · 1 look change · 1 recorded control lane\nAudio reaction: off"},
      {with([](ExportSummary& s) { s.look_changes = 2, s.recorded_lanes = 2, s.modulators = 1; }),
       "Treatment: Timeline · 2 look changes · 2 recorded control lanes\n"
       "Every Look bank: 1 modulator · current session settings\n"
       "Audio reaction: the movie soundtrack, analyzed, when it has one"},
      {with([](ExportSummary& s) { s.has_initial_look = true, s.audio_source = "input", s.modulators = 3; }),
       "Treatment: Timeline · 0 look changes\nEvery Look bank: 3 modulators · current session settings\n"
       "Audio reaction: live input cannot be reproduced in a file render; use the movie soundtrack or a song."},
      {with(song(-0.5, "track.wav")),
       "Treatment: current settings\nAudio reaction: track.wav · song In 3.00 s · offset -0.50 s"},
      {with(song(0.25, "track.wav")),
       "Treatment: current settings\nAudio reaction: track.wav · song In 3.00 s · offset +0.25 s"},
      {with(song(0, std::nullopt)), "Treatment: current settings\nAudio reaction: song · song In 3.00 s · offset +0.00 s"},
  };
  for (const auto& [summary, text] : cases) EXPECT_EQ(summary.treatment(), text);
}

class ExportSummaryModelTest : public ModelTest {};

TEST_F(ExportSummaryModelTest, GathersTheSongTheLoopAndTheSet) {
  make();
  // The byte 0xff is not valid UTF-8, so this file name cannot be shown as text; the summary then
  // has a song but no name for it.
  model->state.song = std::filesystem::path("/songs") / std::string("bad\xff.wav");
  model->state.session.audio_source = "file";
  model->state.session.song_in = 1.5;
  session::PerformDocument document;
  document.workspace = "arrange";
  // The 2 and 8 are gathered although the first field of the range is false.
  document.loop_range = session::LoopRange{false, 2, 8};
  model->state.session.perform_document = document;
  ExportSummary s = model->export_summary();
  EXPECT_FALSE(s.song_name);
  EXPECT_EQ(s.loop_in, 2);
  EXPECT_EQ(s.loop_out, 8);
  EXPECT_EQ(s.song_in, 1.5);
  EXPECT_FALSE(s.outside_arrange);
  EXPECT_TRUE(s.no_recorded_moves);
  EXPECT_EQ(s.modulators, 0u);

  model->state.song = "/songs/track.wav";
  // Without a document there is no loop and no arrange workspace: loop_out falls back to 0 and
  // outside_arrange becomes true. The summary is a copy, so it has to be asked for again.
  model->state.session.perform_document.reset();
  s = model->export_summary();
  EXPECT_EQ(s.song_name, "track.wav");
  EXPECT_EQ(s.loop_out, 0);
  EXPECT_TRUE(s.outside_arrange);
}

}  // namespace
}  // namespace ov_model::testing
