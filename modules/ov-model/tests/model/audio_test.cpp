// The audio group: the analysed sound source, the song, its placement and
// playback.
#include "model_fixture.h"

namespace ov_model::testing {
namespace {

namespace audio = intent::audio;
using prefs::Key;

// Tests send audio intents to a model with a fake host, then compare three places: what the host
// was told, what the session stores and what the preferences remember. Entries in host->failures
// make the named host call fail.
class AudioTest : public ModelTest {
 protected:
  template <class T>
  Changes audio_intent(T i) {
    // Naming the alternative with in_place_type builds exactly the intent T, with no conversion
    // choosing among the variant's other types.
    return model->dispatch(intent::Audio{AudioIntent(std::in_place_type<T>, std::move(i))});
  }
  // A placement with the session's own song-in-render switch.
  ov_host::SongPlacement placed(double song_in, double song_out, double offset) const {
    return {song_in, song_out, offset, model->state.session.song_in_render};
  }
};

TEST_F(AudioTest, ASongLoadsAbsoluteAndPlaysFromWhereItWasPlaced) {
  make();
  const Changes changed = audio_intent(audio::SetSong{"songs/a.wav"});
  // The intent gave a relative path, so the expected one is resolved against the current
  // directory. Host, state and session must all hold this absolute form.
  const std::filesystem::path song = std::filesystem::current_path() / "songs/a.wav";
  EXPECT_EQ(host->loaded.back(), song);
  EXPECT_EQ(model->state.song, song);
  EXPECT_EQ(model->state.session.audio->path, song.string());
  EXPECT_EQ(model->state.session.audio_source, "file");
  EXPECT_EQ(host->placements.back(), placed(0, 0, 0));
  EXPECT_EQ(host->song_playing, std::vector<bool>{true});
  EXPECT_TRUE(model->perform.song_playing);
  // Masking first lets the intent report further changes without failing the test; only these two
  // bits are required.
  EXPECT_EQ(changed & (changes::PERFORMANCE | changes::TRANSPORT), changes::PERFORMANCE | changes::TRANSPORT);
  // A session whose source is "file" is valid only with an audio asset, so this also shows that
  // the two were set together.
  EXPECT_TRUE(model->state.session.validate(model->catalog));

  audio_intent(audio::PlaceSong{2, 8, 1});
  audio_intent(audio::SetSong{song.string()});  // the same song keeps its placement
  EXPECT_EQ(host->placements.back(), placed(2, 8, 1));
  audio_intent(audio::SetSong{"/songs/b.wav"});
  EXPECT_EQ(host->placements.back(), placed(0, 0, 0));

  // A failed load must leave the earlier song in place and report the host's message.
  host->failures["load_audio_file"] = {ov_host::HostErrorKind::NotFound, "no song"};
  audio_intent(audio::SetSong{"/songs/gone.wav"});
  EXPECT_EQ(model->status.problem, "no song");
  EXPECT_EQ(model->state.song, "/songs/b.wav");
}

TEST_F(AudioTest, PlacementsStayWithinTheSong) {
  make();
  audio_intent(audio::SetSong{"/songs/a.wav"});
  model->perform.song_duration = 10;
  // The switch is turned off so that the false in every expected placement shows the session's
  // value being passed on.
  model->state.session.song_in_render = false;
  struct Case {
    double in, out;
    ov_host::SongPlacement placed;
  };
  // With a duration of 10, the latest start is 9.95, which leaves 0.05 seconds. From 9.95 to 9.99
  // is only 0.04, so the end becomes 0, meaning the song's end. In the last case the end at 5 lies
  // before the start of 9.95 and becomes 0 too.
  const Case cases[] = {
      {20, 30, {9.95, 10, 0, false}},     // both ends inside the song
      {9.95, 9.99, {9.95, 0, 0, false}},  // too short to place: plays to the song's end
      {-1, 12, {0, 10, 0, false}},
      {NAN, 5, {9.95, 0, 0, false}},  // a start that is not a number gives way to the other operand
  };
  for (const Case& c : cases) {
    audio_intent(audio::PlaceSong{c.in, c.out, 0});
    EXPECT_EQ(host->placements.back(), c.placed) << c.in << " " << c.out;
  }
  // An offset that isn't a number drops the whole request: the host receives no further placement.
  const std::size_t placed = host->placements.size();
  audio_intent(audio::PlaceSong{1, 2, NAN});
  EXPECT_EQ(host->placements.size(), placed);

  audio_intent(audio::SetSongInRender{true});
  EXPECT_TRUE(host->placements.back().in_render);
  EXPECT_TRUE(model->state.session.song_in_render);
  EXPECT_EQ(prefs->values.at(Key::songInRender), pv(true));
}

TEST_F(AudioTest, SeeksWaitForTheSongToBeReady) {
  make();
  audio_intent(audio::SeekSong{3});
  EXPECT_FALSE(model->perform.pending_song_seek);  // no song
  audio_intent(audio::SetSong{"/songs/a.wav"});
  audio_intent(audio::SeekSong{3});
  // The song is loaded but not ready, so the seek is stored and the host isn't called. Restarting
  // then discards the stored seek.
  ASSERT_TRUE(model->perform.pending_song_seek);
  EXPECT_EQ(model->perform.pending_song_seek->time, 3);
  EXPECT_EQ(host->count("seek_audio_file"), 0u);
  audio_intent(audio::RestartSong{});
  EXPECT_FALSE(model->perform.pending_song_seek);

  // Readiness and duration are set by hand here. From then on a seek goes straight to the host and
  // moves the session's playhead.
  model->perform.song_ready = true;
  model->perform.song_duration = 60;
  EXPECT_TRUE(audio_intent(audio::SeekSong{12}) & changes::TRANSPORT);
  EXPECT_EQ(host->seeks.back(), 12);
  EXPECT_EQ(model->state.session.playhead, 12);
  audio_intent(audio::SeekSong{NAN});
  // The count is still 1 from the seek to 12, so the NaN seek never reached the host.
  EXPECT_EQ(host->count("seek_audio_file"), 1u);

  audio_intent(audio::ToggleSongPlaying{});
  EXPECT_FALSE(model->perform.song_playing);
  EXPECT_EQ(host->song_playing.back(), false);
}

TEST_F(AudioTest, TheSessionsSoundSource) {
  make();
  audio_intent(audio::SetAudioSource{ov_host::AudioSource::File, std::nullopt});
  // Without a song the file source is refused and the session keeps "movie", the value it started
  // with.
  EXPECT_EQ(model->state.session.audio_source, "movie");
  EXPECT_EQ(model->status.problem, "Load a song before using it as the sound source");

  const Changes changed = audio_intent(audio::SetAudioSource{ov_host::AudioSource::Off, std::nullopt});
  EXPECT_EQ(model->state.session.audio_source, "off");
  EXPECT_EQ(host->audio_source, ov_host::AudioSource::Off);
  EXPECT_EQ(prefs->values.at(Key::audioSource), pv("off"));
  EXPECT_TRUE(changed & changes::SESSION);

  host->failures["set_audio_device"] = {ov_host::HostErrorKind::NotFound, "no device"};
  audio_intent(audio::SetAudioSource{ov_host::AudioSource::Input, "usb-9"});
  // The source stays "off", as set above, because choosing the device fails before the source can
  // change.
  EXPECT_EQ(model->state.session.audio_source, "off");
  EXPECT_EQ(model->status.problem, "no device");

  // An input that cannot be opened changes nothing: the device in use
  // before is chosen again and nothing is remembered.
  host->failures.erase("set_audio_device");
  host->failures["set_audio_source"] = {ov_host::HostErrorKind::Unavailable, "That audio input isn't available."};
  host->audio.device_uid = "built-in";
  audio_intent(audio::SetAudioSource{ov_host::AudioSource::Input, "usb-9"});
  EXPECT_EQ(model->state.session.audio_source, "off");
  // The expected value has both optionals filled: a device was chosen on the host, and it was the
  // earlier "built-in" one, not "usb-9".
  EXPECT_EQ(host->audio_device, std::make_optional(std::optional<std::string>("built-in")));
  EXPECT_EQ(prefs->values.at(Key::audioSource), pv("off"));
  EXPECT_FALSE(prefs->values.contains(Key::audioInputUID));
}

}  // namespace
}  // namespace ov_model::testing
