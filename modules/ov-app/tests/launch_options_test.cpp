/*
 * Pins what the command line accepts, what it stores and the exact words of each refusal. Two
 * tables drive the parser: one pairs arguments with the error expected, the other with a check of
 * the parsed options. Separate tests cover the preference overrides, which are read from the same
 * arguments by another function, and the layout of the help text.
 */
#include "ov_app/launch_options.h"

#include <gtest/gtest.h>

#include <functional>

namespace ov_app {
namespace {

using Args = std::vector<std::string>;

// One command line and the whole message it must produce, compared word for word.
struct Refused {
  Args args;
  std::string error;
};

TEST(LaunchOptionsTest, RefusesWithTheFirstErrorMet) {
  // Unknown options are refused even beside --help or --version, in either order. A value may
  // start with one dash, so --display-out -1 fails as an ID, but --open followed by --syphon has
  // no value. Form is judged before range: 0x100 has the form WxH and fails on its zero, while
  // 1920x-1 does not have it. 4294967296 is 2 to the power 32, one more than 32 bits hold. For an
  // export, --stats-json first asks for --quit-after, and with that given is refused because there
  // is no window.
  const Refused cases[] = {
      {{"--bogus"}, "--bogus: not available in M0 (see --help)"},
      {{"--help", "--bogus"}, "--bogus: not available in M0 (see --help)"},
      {{"--version", "--bogus"}, "--bogus: not available in M0 (see --help)"},
      {{"--bogus", "--help"}, "--bogus: not available in M0 (see --help)"},
      {{"clip.mov"}, "clip.mov: a picture or movie given with options opens with --open clip.mov"},
      {{"--preset", "VHS Tape", "My Set.orvelune"},
       "My Set.orvelune: a session opens on its own, without options: orvelune 'My Set.orvelune'"},
      {{"a.ORVELUNE", "--syphon"}, "a.ORVELUNE: a session opens on its own, without options: orvelune a.ORVELUNE"},
      {{"--Open", "x"}, "--Open: not available in M0 (see --help)"},
      {{"-x"}, "-x: not available in M0 (see --help)"},
      {{"--open"}, "--open: missing value"},
      {{"--open", ""}, "--open: missing value"},
      {{"--open", "--syphon"}, "--open: missing value"},
      {{"--live", "screen"}, "--live: expected camera|display|window|syphon[:name]"},
      {{"--display-out", "-1"}, "--display-out: expected display ID"},
      {{"--display-out", "4294967296"}, "--display-out: expected display ID"},
      {{"--display-out", "+"}, "--display-out: expected display ID"},
      {{"--codec", "H264"}, "--codec: expected prores, prores4444, h264 or hevc"},
      {{"--preview-size", "0x100"}, "--preview-size: dimensions must be 1...16384"},
      {{"--preview-size", "16385x100"}, "--preview-size: dimensions must be 1...16384"},
      {{"--preview-size", "1920"}, "--preview-size: expected WxH"},
      {{"--preview-size", "1920x-1"}, "--preview-size: expected WxH"},
      {{"--window-frame", "1,2,3"}, "--window-frame: expected X,Y,W,H"},
      {{"--window-frame", "1,2,0,4"}, "--window-frame: expected finite X,Y,W,H with W,H > 0"},
      {{"--window-frame", "1,2,inf,4"}, "--window-frame: expected finite X,Y,W,H with W,H > 0"},
      {{"--window-frame", "1,a,3,4"}, "--window-frame: expected finite X,Y,W,H with W,H > 0"},
      {{"--window-frame", "1,2,3,4,5"}, "--window-frame: expected X,Y,W,H"},
      {{"--quit-after", "0"}, "--quit-after: expected finite seconds > 0"},
      {{"--quit-after", "-1"}, "--quit-after: expected finite seconds > 0"},
      {{"--quit-after", "nan"}, "--quit-after: expected finite seconds > 0"},
      {{"--quit-after", "1e20"}, "--quit-after: expected finite seconds > 0"},
      {{"--quit-after", " 1"}, "--quit-after: expected finite seconds > 0"},
      {{"--record-seconds", "Infinity"}, "--record-seconds: expected finite seconds > 0"},
      {{"--set", "a=1,,b=2"}, "--set: expected KEY=VALUE, got \"\""},
      {{"--set", "a=1,"}, "--set: expected KEY=VALUE, got \"\""},
      {{"--set", " =1"}, "--set: expected KEY=VALUE, got \" =1\""},
      {{"--set", "noequals"}, "--set: expected KEY=VALUE, got \"noequals\""},
      {{"--set", "\"=\t"}, "--set: expected KEY=VALUE, got \"\\\"=\\t\""},
      {{"-mcpPort", "70000"}, "-mcpPort: expected a port from 0 to 65535"},
      {{"--osc-test", "-5"}, "--osc-test: expected a port from 0 to 65535"},
      {{"-soundEnabled", "maybe"}, "-soundEnabled: expected YES or NO"},
      {{"-audioSource", "Movie"}, "-audioSource: M0 supports movie or off"},
      {{"--record-live", "x.mov"}, "--record-live requires --live"},
      {{"--export", "o.mov"}, "--export requires --open with a still image or movie"},
      {{"--export", "o.mov", "--open", "i.mov", "--syphon"},
       "--export is windowless; live inputs and outputs require a window"},
      {{"--export", "o.mov", "--open", "i.mov", "--ndi", "-"},
       "--export is windowless; live inputs and outputs require a window"},
      {{"--export", "o.mov", "--open", "i.mov", "--stats-json", "s.json"}, "--stats-json requires --quit-after"},
      {{"--export", "o.mov", "--open", "i.mov", "--stats-json", "s.json", "--quit-after", "1"},
       "--export is windowless; presentation timing and UI dumps require a window"},
      {{"--export", "o.mov", "--open", "i.mov", "--dump-text", "d.json"},
       "--export is windowless; presentation timing and UI dumps require a window"},
      // The live rule comes before the missing --open.
      {{"--export", "o.mov", "--camera-out"}, "--export is windowless; live inputs and outputs require a window"},
      {{"--stats-json", "s.json"}, "--stats-json requires --quit-after"},
  };
  for (const auto& c : cases) {
    const auto parsed = LaunchOptions::parse(c.args);
    // Stops at the first case that parses, since there is then no error to read; the text
    // comparison below lets the remaining cases run.
    ASSERT_FALSE(parsed) << c.error;
    EXPECT_EQ(parsed.error(), c.error);
  }
}

// The check is a std::function because lambdas have distinct types, and an array needs one.
struct Accepted {
  Args args;
  std::function<void(const LaunchOptions&)> check;
};

TEST(LaunchOptionsTest, StoresWhatItAccepts) {
  // The last --open wins, whereas --set adds up over its uses. A live source splits at its first
  // colon, so window:a:b names "a:b"; the kind is lowered and the name keeps its case. +007 is
  // stored as "7". White space is dropped around the numbers of --window-frame, though
  // --quit-after refuses " 1". With --help, --record-live passes without the --live it otherwise
  // requires.
  const Accepted cases[] = {
      {{}, [](const LaunchOptions& o) { EXPECT_EQ(o, LaunchOptions{}); }},
      {{"-h"}, [](const LaunchOptions& o) { EXPECT_TRUE(o.help); }},
      {{"--help", "--record-live", "x.mov"}, [](const LaunchOptions& o) { EXPECT_TRUE(o.help); }},
      {{"--ndi", "-"}, [](const LaunchOptions& o) { EXPECT_EQ(o.ndi, "-"); }},
      {{"--open", "a", "--open", "b"}, [](const LaunchOptions& o) { EXPECT_EQ(o.open, "b"); }},
      {{"--live", "Camera:DeskCam"},
       [](const LaunchOptions& o) { EXPECT_EQ(o.live, (LiveOption{"camera", "DeskCam"})); }},
      {{"--live", "window:a:b"}, [](const LaunchOptions& o) { EXPECT_EQ(o.live, (LiveOption{"window", "a:b"})); }},
      {{"--live", "syphon"}, [](const LaunchOptions& o) { EXPECT_EQ(o.live, (LiveOption{"syphon", ""})); }},
      {{"--display-out", "+007"}, [](const LaunchOptions& o) { EXPECT_EQ(o.display_out, "7"); }},
      {{"--preview-size", "1920X1080"},
       [](const LaunchOptions& o) { EXPECT_EQ(o.preview_size, (std::pair<std::uint32_t, std::uint32_t>{1920, 1080})); }},
      {{"--window-frame", " 10, 20 ,640,\t480"},
       [](const LaunchOptions& o) { EXPECT_EQ(o.window_frame, (std::array<float, 4>{10, 20, 640, 480})); }},
      {{"--quit-after", "0.5"}, [](const LaunchOptions& o) { EXPECT_EQ(o.quit_after, 0.5); }},
      {{"--record-seconds", "+2e0"}, [](const LaunchOptions& o) { EXPECT_EQ(o.record_seconds, 2.0); }},
      {{"--set", " a = 1 ,k=a=b", "--set", "c=On"},
       [](const LaunchOptions& o) {
         // Pairs split at commas and then at their first equals sign, so k=a=b gives the value
         // "a=b". Spaces around key and value go, and the order is that of the command line.
         const std::vector<std::pair<std::string, std::string>> want = {{"a", "1"}, {"k", "a=b"}, {"c", "On"}};
         EXPECT_EQ(o.assignments, want);
       }},
      {{"--codec", "prores4444"}, [](const LaunchOptions& o) { EXPECT_EQ(o.codec, ExportCodec::ProRes4444); }},
      {{"--mcp-test", "0", "--osc-test", "65535"},
       [](const LaunchOptions& o) {
         // 0 and 65535 are the two ends of the port range, and both are accepted.
         EXPECT_EQ(o.mcp_test, 0);
         EXPECT_EQ(o.osc_test, 65535);
       }},
      {{"-soundEnabled", "YES", "-mcpEnabled", "True", "-oscFeedback", "0", "-oscFeedbackPort", "9000",
        "-audioSource", "off"},
       [](const LaunchOptions& o) { EXPECT_EQ(o, LaunchOptions{}); }},
      {{"--export", "o.png", "--open", "i.png", "--codec", "hevc", "--freeze-clock", "--window-frame", "0,0,1,1"},
       [](const LaunchOptions& o) { EXPECT_EQ(o.export_path, "o.png"); }},
      {{"--syphon", "--syphon", "--print-roots"},
       [](const LaunchOptions& o) {
         // Giving a flag twice is no error.
         EXPECT_TRUE(o.syphon);
         EXPECT_TRUE(o.print_roots);
       }},
  };
  for (const auto& c : cases) {
    const auto parsed = LaunchOptions::parse(c.args);
    ASSERT_TRUE(parsed) << (c.args.empty() ? "(none)" : c.args.front()) << ": " << parsed.error();
    c.check(*parsed);
  }
}

TEST(LaunchOptionsTest, FindsThePreferenceOverrides) {
  // -mcpPort is followed by another option and yields no pair, yet -oscPort after it still gets
  // its 9001. The names lose their dash and the values stay as typed: "no" is not turned into a
  // truth value here. The parser checks such options but leaves LaunchOptions at its defaults, as
  // a case in the table above shows, so this function is what carries them on.
  const Args args = {"--ndi", "-mcpPort", "-oscPort", "9001", "-soundEnabled", "no", "--syphon"};
  const std::vector<std::pair<std::string, std::string>> want = {{"oscPort", "9001"}, {"soundEnabled", "no"}};
  EXPECT_EQ(launch_options::overrides(args), want);
}

// The first and last lines are compared in full, so text added before or after them shows up.
// Searches that begin with a newline match an option only at the start of a line, with its
// indentation and the column of its description.
TEST(LaunchOptionsTest, HelpTextKeepsItsColumns) {
  const std::string_view text = kHelpText;
  EXPECT_TRUE(text.starts_with("Orvelune\n\nUsage: orvelune [OPTIONS]\n"));
  EXPECT_TRUE(text.ends_with("  -oscPort PORT               Preferences OSC port override (default 8000)\n"));
  // The timed-run options are offered only by a build that accepts them.
  const bool timed_runs = text.find("\n  --freeze-clock             Freeze native effect clock\n") != std::string_view::npos;
#ifdef ORVELUNE_QA_HOOKS
  EXPECT_TRUE(timed_runs);
#else
  EXPECT_FALSE(timed_runs);
  // A second timed-run option is looked for, by name alone, so a change of its spacing cannot hide
  // it.
  EXPECT_EQ(text.find("--quit-after"), std::string_view::npos);
#endif
  EXPECT_NE(text.find("\n  --set KEY=VALUE[,KEY=VALUE]  Set parameters"), std::string_view::npos);
}

}  // namespace
}  // namespace ov_app
