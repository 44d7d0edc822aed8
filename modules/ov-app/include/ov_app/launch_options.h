// The parsed command line. Parsing happens first thing in main, before any
// other part of the program exists; every error is one text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ov_core/result.h"

namespace ov_app {

// The movie codec of an export, numbered as the engine numbers it.
enum class ExportCodec : std::uint32_t { ProRes = 0, ProRes4444 = 1, H264 = 2, Hevc = 3 };

struct LiveOption {
  std::string kind;  // camera, display, window or syphon
  std::string name;  // as typed after the first ":", empty without one

  bool operator==(const LiveOption&) const = default;
};

struct LaunchOptions {
  std::optional<double> record_seconds;
  std::optional<double> quit_after;
  std::vector<std::pair<std::string, std::string>> assignments;  // --set, in order
  std::optional<std::string> open;
  std::optional<std::string> preset;
  std::optional<std::string> source_b;
  std::optional<LiveOption> live;
  std::optional<std::string> record_live;
  std::optional<std::string> display_out;  // the number's decimal text
  std::optional<std::string> ndi;
  std::optional<std::string> export_path;
  std::optional<std::string> stats_json;
  std::optional<std::string> dump_text;
  std::optional<std::string> dump_a11y;
  std::optional<std::string> finish;
  std::optional<std::string> show;
  std::optional<std::array<float, 4>> window_frame;  // x, y, width, height
  std::optional<std::pair<std::uint32_t, std::uint32_t>> preview_size;
  std::optional<ExportCodec> codec;
  std::optional<std::uint16_t> mcp_test;
  std::optional<std::uint16_t> osc_test;
  std::optional<std::uint16_t> osc_test_feedback;
  bool help = false;
  bool version = false;  // --version: print the version, create nothing
  bool syphon = false;
  bool camera_out = false;
  bool freeze_clock = false;
  bool print_roots = false;
  bool production_data = false;

  // The arguments after the program's name; the first error met.
  static ov_core::Result<LaunchOptions, std::string> parse(std::span<const std::string> args);

  bool operator==(const LaunchOptions&) const = default;
};

namespace launch_options {

// The argument after `at` as the value of the option `option`; moves `at`
// onto it.
ov_core::Result<std::string, std::string> value(std::span<const std::string> args, std::size_t& at,
                                                std::string_view option);

// The preference launch overrides among arguments that parsed: each
// "-key value" pair, by the preference's name.
std::vector<std::pair<std::string, std::string>> overrides(std::span<const std::string> args);

// The text as one word a shell reads back as it is: unchanged when it
// needs no quoting, else in single quotes.
std::string shell_word(std::string_view text);

// The text written in double quotes, with backslash escapes for quotes,
// backslashes and control characters.
std::string quoted(std::string_view text);

}  // namespace launch_options

// Printed for --help and -h.
extern const std::string_view kHelpText;

// Printed for --version: "Orvelune 0.1.0 (build 1)" and a line feed; a
// pre-release adds its label ("0.2.0 beta 3").
std::string version_text();

}  // namespace ov_app
