// Shared test material: a small parameter catalog and session documents.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ov_model/session/session.h"

namespace ov_model::session::testing {

// 709 parameters: the first few form the "Modulation" group of one modulator
// slot, the rest are plain look parameters named "p<index>".
class FakeCatalog : public ParameterCatalog {
 public:
  FakeCatalog() {
    // The order matters: descriptor() decides group and range from the position in this list.
    keys_ = {"mod1Target", "mod1Rate", "mod1Depth", "mod2Target", "intensity", "noise"};
    // Starts after the named keys, so each name carries its own index: the first one added is "p6"
    // at index 6.
    for (std::size_t i = keys_.size(); i < kParameterCount; ++i) keys_.push_back("p" + std::to_string(i));
  }
  ParameterInfo descriptor(std::size_t index) const override {
    // Indexes 0 to 3 are the "Modulation" keys. Index 1, mod1Rate, ranges from 0 to 10 and the
    // other three from -1 to 1, so a global mod1Rate of 10 is valid and 10.5 is not.
    if (index < 4) return {keys_[index], "Modulation", index == 1 ? 0.0 : -1.0, index == 1 ? 10.0 : 1.0};
    return {keys_[index], "Look", 0, 1};
  }
  std::size_t modulator_count() const override { return 8; }

 private:
  std::vector<std::string> keys_;
};

inline const FakeCatalog& catalog() {
  // Built on the first call and shared by all later ones. It is const and lives until the program
  // ends, so the reference stays good.
  static const FakeCatalog instance;
  return instance;
}

// A session document built member by member, so a test can replace, drop or
// repeat one member of an otherwise valid document.
class Document {
 public:
  Document() {
    // Values are raw JSON text, so strings bring their own quotes. The order here is the order in
    // the output.
    members_ = {{"version", "3"},
                {"lookID", R"("builtin:Clean Slate")"},
                {"parameters", R"({"intensity": 0.5})"},
                {"macros", "{}"},
                {"modulationTargets", "{}"},
                {"audioSource", R"("movie")"},
                {"songIn", "0"},
                {"songOut", "0"},
                {"songOffset", "0"},
                {"songInRender", "true"},
                {"playhead", "0"},
                {"looping", "true"},
                {"codec", "0"},
                {"loopBlend", "0"},
                {"feedbackWarmup", "0"},
                {"lanes", "[]"},
                {"hits", "[]"}};
  }
  // Replaces the first member with this key in its old place, or appends one when there is none.
  // The raw text is not checked, which lets a test put in broken JSON.
  Document& set(const std::string& key, std::string raw) {
    for (auto& [k, v] : members_)
      if (k == key) {
        v = std::move(raw);
        return *this;
      }
    return add(key, std::move(raw));
  }
  // Appends without looking for the key, so adding one that is already there produces a repeated
  // key.
  Document& add(const std::string& key, std::string raw) {
    members_.emplace_back(key, std::move(raw));
    return *this;
  }
  // Drops every member with this key; an unknown key changes nothing.
  Document& remove(const std::string& key) {
    std::erase_if(members_, [&](const auto& m) { return m.first == key; });
    return *this;
  }
  std::string text() const {
    std::string out = "{";
    // A size above 1 means that a member already follows the brace and a comma is due. Keys are
    // written without escaping, so even a key with a broken UTF-8 byte reaches the reader
    // unchanged.
    for (const auto& [k, v] : members_) out += (out.size() > 1 ? ", \"" : "\"") + k + "\": " + v;
    return out + "}";
  }

 private:
  std::vector<std::pair<std::string, std::string>> members_;
};

// Puts the low 24 bits of n into the last three bytes, highest first, so different small numbers
// give different Ids. For 999, which is 0x3E7, byte 14 is 0x03 and byte 15 is 0xE7.
inline Id id(int n) {
  Id::Bytes bytes{};
  bytes[15] = static_cast<std::uint8_t>(n);
  bytes[14] = static_cast<std::uint8_t>(n >> 8);
  bytes[13] = static_cast<std::uint8_t>(n >> 16);
  return Id(bytes);
}

// The offset of 100000 keeps trigger Ids apart from the small numbers used for cues. The host is
// fixed, so two triggers differ as a host and address pair only through the address, by default
// "/scene/<n>".
inline OscLookTrigger trigger(int n, std::string address = "") {
  return {Signal::press, id(100000 + n), address.empty() ? "/scene/" + std::to_string(n) : std::move(address),
          "192.168.1.20", Timing::beat};
}

// Different n give different Ids and default names; look, parameters and macros are the same for
// each cue.
inline Cue cue(int n, std::string name = "") {
  Cue c;
  c.id = id(n);
  c.name = name.empty() ? "Look " + std::to_string(n) : std::move(name);
  c.look_id = "builtin:Clean Slate";
  c.parameters = {{"intensity", 0.5}};
  c.macros = {{"warmth", 0.25}};
  return c;
}

// A session that uses every record, and passes validation.
inline Session full_session() {
  Session s = Session::create("builtin:Living Room TV", {{"intensity", 0.75}, {"noise", 0.02}}, {{"warmth", -0.5}});
  s.modulation_targets = {{"mod1Target", "intensity"}};
  s.media = Asset{"/Shows/Set/media/a.mov", "media/a.mov"};
  s.source_b = Asset{"/Other/b.png", std::nullopt};
  s.audio = Asset{"/Shows/Set/song.wav", "song.wav"};
  // With "file" the session needs the audio asset set above; a test that resets audio alone makes
  // it invalid.
  s.audio_source = "file";
  s.song_in = 1.5;
  s.song_out = 90;
  s.song_offset = -2.25;
  s.playhead = 12.125;
  s.codec = 2;
  s.loop_blend = 0.5;
  s.feedback_warmup = 1;
  // The first lane has a pass with two points and an empty pass. Times must not go back within a
  // pass.
  s.lanes = {Lane{"parameter", "intensity", {{{0, 0.1}, {0.5, 0.2}}, {}}}, Lane{"glitch", "glitch", {{{1, 1}}}}};
  s.hits = {Hit{"degaussAt", 3.5}};
  Cue first = cue(1, "Opening");
  first.look_only = false;
  first.cycles = true;
  first.osc_triggers = std::vector<OscLookTrigger>{trigger(1), trigger(2, "/composition/columns/3/connect")};
  first.modulation_targets = {{"mod1Target", "noise"}};
  Cue second = cue(2, "Dusk/Dawn \u00e9");
  // Present but empty, as opposed to an absent list.
  second.osc_triggers = std::vector<OscLookTrigger>{};
  s.cues = std::vector<Cue>{first, second};
  // Must name one of the cues above, so a test that replaces the cues has to keep Id 2 or reset
  // this.
  s.selected_cue_id = id(2);
  s.perform = PerformSettings{"audio", 120, "bar", "glide", 1, 4, "forward", std::nullopt, "beats", 1, 0.15};
  PerformDocument document;
  document.steps = {PerformStep{id(10), id(1), "glide", 2}, PerformStep{id(11), id(2), std::nullopt, std::nullopt}};
  Cue snapshot = cue(50, "Snapshot");
  document.snapshots = std::vector<Cue>{snapshot};
  // The records are filled by position, so a field moved in LookEvent shifts these values. The
  // last three slots are a carried cue, a snapshot Id and a continuation; this event uses none of
  // them.
  LookEvent opening{id(20), id(1), 0, "cut", 0, std::nullopt, std::nullopt, std::nullopt};
  LookEvent glide{id(21), id(2), 4, "glide", 2, std::nullopt, std::nullopt, LookContinuation{0.5, cue(60, "Transition source")}};
  // No cue in the session has Id 999 or, in the next event, 998. This one refers to snapshot 50
  // instead, and the next carries its cue with it.
  LookEvent by_snapshot{id(22), id(999), 8, "syncKick", 0.25, std::nullopt, id(50), std::nullopt};
  LookEvent carried{id(23), id(998), 9, "glitch", 0.125, cue(70, "Carried"), std::nullopt, std::nullopt};
  document.events = {opening, glide, by_snapshot, carried};
  document.initial = cue(80, "Initial");
  document.workspace = "arrange";
  document.loop_range = LoopRange{true, 0, 8};
  PerformTake take;
  take.initial = cue(90, "Take start");
  take.events = {LookEvent{id(30), id(1), 1, "cut", 0, std::nullopt, std::nullopt, std::nullopt}};
  take.lanes = {Lane{"macro", "warmth", {{{1, -0.5}, {2, 0.5}}}}};
  take.hits = {Hit{"flashAt", 1.5}};
  take.duration = 10;
  take.start_time = 0.5;
  take.source = PerformTakeSource{PerformTakeAsset{"/Shows/Set/media/a.mov", 1024, 7.5e8},
                                  std::nullopt,
                                  false,
                                  "input",
                                  "pulse:alsa_input.usb",
                                  0,
                                  0,
                                  0};
  document.take = take;
  s.perform_document = document;
  // 2.5 lies within the 0 to 10 range that the catalog gives mod1Rate.
  s.global_modulation = GlobalModulation{{{"mod1Rate", 2.5}}, {{"mod1Target", "intensity"}}};
  return s;
}

// A fresh folder under the build's test area, removed with the fixture.
class TempDir {
 public:
  TempDir() {
    // The variable chooses the parent folder; without it the system's temporary folder is used.
    const char* base = std::getenv("ORVELUNE_TEST_TMP");
    std::filesystem::path root = base ? base : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(root);
    // mkdtemp needs the six X at the end and overwrites them in place with a unique suffix, hence
    // a string that can be written to.
    std::string pattern = (root / "session-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    // With an error code remove_all reports a failed removal instead of throwing, and a throw out
    // of a destructor would end the whole test program.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace ov_model::session::testing
