/*
 * Reads the command line into LaunchOptions from left to right and stops at the first argument it
 * cannot use, with a text for the user. The parse loop shares its index with parse_one: an option
 * that takes a value moves the index onto that value, and the loop's own step then passes it.
 * Rules between options wait until all arguments are read, so the order of options does not matter
 * to them. The overrides function runs the same parse_one again, only to collect the single-dash
 * preferences.
 */
#include "ov_app/launch_options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "numbers.h"

namespace ov_app {

namespace {

using Parsed = ov_core::Result<LaunchOptions, std::string>;
using Step = ov_core::Result<void, std::string>;

Step refuse(std::string text) { return ov_core::err(std::move(text)); }

constexpr std::uint64_t kU16 = 0xffff;
constexpr std::uint64_t kU32 = 0xffffffff;

// Seconds must be positive and below 2^64, which also keeps out infinity
// and NaN.
Step seconds(const std::string& option, const std::string& text, std::optional<double>& out) {
  const auto value = numbers::decimal(text);
  // Both comparisons are false for NaN, so it is the negation that refuses it; writing them as <=
  // and >= would let it in.
  if (!value || !(*value > 0) || !(*value < 18446744073709551616.0))
    return refuse(option + ": expected finite seconds > 0");
  out = *value;
  return {};
}

// A null `out` means the text is checked and the number dropped, as for the preference overrides.
// Port 0 is accepted.
Step port(const std::string& option, const std::string& text, std::optional<std::uint16_t>* out) {
  const auto value = numbers::unsigned_integer(text, kU16);
  if (!value) return refuse(option + ": expected a port from 0 to 65535");
  if (out) *out = static_cast<std::uint16_t>(*value);
  return {};
}

// Checks the word in any case and stores nothing. "on" and "off", which --set takes, are refused
// here.
Step yes_or_no(const std::string& option, const std::string& text) {
  const std::string word = numbers::lower(text);
  for (const char* accepted : {"0", "1", "no", "yes", "true", "false"})
    if (word == accepted) return {};
  return refuse(option + ": expected YES or NO");
}

Step live(const std::string& text, std::optional<LiveOption>& out) {
  const auto colon = text.find(':');
  // Only the first colon splits, so a name may contain more of them: "Window:a:b" gives the kind
  // "window" and the name "a:b". Without a colon substr takes the whole text, and the name is
  // empty, just as for "camera:".
  LiveOption option{numbers::lower(text.substr(0, colon)), colon == std::string::npos ? "" : text.substr(colon + 1)};
  for (const char* kind : {"camera", "display", "window", "syphon"}) {
    if (option.kind == kind) {
      out = std::move(option);
      return {};
    }
  }
  return refuse("--live: expected camera|display|window|syphon[:name]");
}

// The name must match exactly, case included, unlike the kind of --live.
Step codec(const std::string& text, std::optional<ExportCodec>& out) {
  static constexpr std::pair<std::string_view, ExportCodec> kCodecs[] = {
      {"prores", ExportCodec::ProRes}, {"prores4444", ExportCodec::ProRes4444},
      {"h264", ExportCodec::H264},     {"hevc", ExportCodec::Hevc}};
  for (const auto& [name, value] : kCodecs) {
    if (text == name) {
      out = value;
      return {};
    }
  }
  return refuse("--codec: expected prores, prores4444, h264 or hevc");
}

Step preview_size(const std::string& text, std::optional<std::pair<std::uint32_t, std::uint32_t>>& out) {
  // Lowering lets "1920X1080" through. The split is at the first x, so "1x2x3" fails because "2x3"
  // is not an integer.
  const std::string size = numbers::lower(text);
  const auto x = size.find('x');
  const auto width = x == std::string::npos ? std::nullopt : numbers::unsigned_integer(size.substr(0, x), kU32);
  const auto height = x == std::string::npos ? std::nullopt : numbers::unsigned_integer(size.substr(x + 1), kU32);
  if (!width || !height) return refuse("--preview-size: expected WxH");
  // Checked on the 64-bit values before they are narrowed. 20000x10 is refused here, while a side
  // above 32 bits has already failed as malformed.
  if (*width < 1 || *width > 16384 || *height < 1 || *height > 16384)
    return refuse("--preview-size: dimensions must be 1...16384");
  out = {static_cast<std::uint32_t>(*width), static_cast<std::uint32_t>(*height)};
  return {};
}

Step window_frame(const std::string& text, std::optional<std::array<float, 4>>& out) {
  const char* const finite = "--window-frame: expected finite X,Y,W,H with W,H > 0";
  std::vector<float> pieces;
  std::string_view rest = text;
  // Every piece is read before the count is checked: "1,2,z" is told about its numbers, "1,2,3"
  // about needing four. A trailing comma leaves an empty last piece, which is refused.
  while (true) {
    const auto comma = rest.find(',');
    const auto piece = numbers::decimal32(numbers::trim(rest.substr(0, comma)));
    if (!piece) return refuse(finite);
    pieces.push_back(*piece);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (pieces.size() != 4) return refuse("--window-frame: expected X,Y,W,H");
  // decimal32 returns infinity for "inf" and for numbers too large for a float, such as 1e39, and
  // it also reads "nan". X and Y may be negative; only the size must be positive.
  for (float v : pieces)
    if (!std::isfinite(v)) return refuse(finite);
  if (!(pieces[2] > 0) || !(pieces[3] > 0)) return refuse(finite);
  out = std::array<float, 4>{pieces[0], pieces[1], pieces[2], pieces[3]};
  return {};
}

// Cuts at every comma, so a value cannot contain one, and at the first equals sign of each item:
// "a=1, b=c=d" gives ("a", "1") and ("b", "c=d"). Pairs are appended, which is how repeated --set
// options add up.
Step assignments(const std::string& text, std::vector<std::pair<std::string, std::string>>& out) {
  std::string_view rest = text;
  while (true) {
    const auto comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    const auto equals = item.find('=');
    const std::string_view key = equals == std::string_view::npos ? "" : numbers::trim(item.substr(0, equals));
    const std::string_view value = equals == std::string_view::npos ? "" : numbers::trim(item.substr(equals + 1));
    if (key.empty() || value.empty()) return refuse("--set: expected KEY=VALUE, got " + launch_options::quoted(item));
    out.emplace_back(key, value);
    if (comma == std::string_view::npos) return {};
    rest.remove_prefix(comma + 1);
  }
}

// A file among options: a file opens alone, or a picture or movie through
// --open.
std::string stray_file(const std::string& file) {
  const std::string extension = numbers::lower(std::filesystem::path(file).extension().string());
  if (extension == ".orvelune")
    return file + ": a session opens on its own, without options: orvelune " + launch_options::shell_word(file);
  return file + ": a picture or movie given with options opens with --open " + launch_options::shell_word(file);
}

// The rules between options, checked after the last argument.
Step check_rules(const LaunchOptions& o) {
  if (o.record_live && !o.live) return refuse("--record-live requires --live");
  if (o.export_path) {
    if (o.live || o.record_live || o.syphon || o.display_out || o.ndi || o.camera_out)
      return refuse("--export is windowless; live inputs and outputs require a window");
    // Tested ahead of the general refusal below, so a lone --stats-json is told about --quit-after
    // first, although an export refuses the two together as well.
    if (o.stats_json && !o.quit_after) return refuse("--stats-json requires --quit-after");
    if (!o.open) return refuse("--export requires --open with a still image or movie");
    if (o.stats_json || o.quit_after || o.dump_text || o.dump_a11y)
      return refuse("--export is windowless; presentation timing and UI dumps require a window");
  } else if (o.stats_json && !o.quit_after) {
    return refuse("--stats-json requires --quit-after");
  }
  return {};
}

// Handles the option at args[at]. Afterwards `at` is still on a flag, or on the value of an option
// that takes one. A repeated option replaces its earlier value, except --set.
Step parse_one(std::span<const std::string> args, std::size_t& at, LaunchOptions& o) {
  const std::string& option = args[at];
  const auto flag = [&](bool& field) {
    field = true;
    return Step{};
  };
  if (option == "--help" || option == "-h") return flag(o.help);
  if (option == "--version") return flag(o.version);
  if (option == "--syphon") return flag(o.syphon);
  if (option == "--camera-out") return flag(o.camera_out);
  if (option == "--freeze-clock") return flag(o.freeze_clock);
  if (option == "--print-roots") return flag(o.print_roots);
  if (option == "--production-data") return flag(o.production_data);

  // Values stored as they are, without a check. An entry here is all such an option needs, since
  // the member pointer says where the text goes.
  static const std::pair<std::string_view, std::optional<std::string> LaunchOptions::*> kTexts[] = {
      {"--open", &LaunchOptions::open},           {"--source-b", &LaunchOptions::source_b},
      {"--record-live", &LaunchOptions::record_live}, {"--ndi", &LaunchOptions::ndi},
      {"--preset", &LaunchOptions::preset},       {"--export", &LaunchOptions::export_path},
      {"--finish", &LaunchOptions::finish},       {"--show", &LaunchOptions::show},
      {"--stats-json", &LaunchOptions::stats_json}, {"--dump-text", &LaunchOptions::dump_text},
      {"--dump-a11y", &LaunchOptions::dump_a11y}};
  // Values that are checked or converted. A name added here needs its own branch below, or it
  // falls through to yes_or_no at the end.
  static constexpr std::string_view kValued[] = {
      "--live",      "--display-out", "--codec",      "--preview-size", "--window-frame",
      "--set",       "--mcp-test",    "--osc-test",   "--osc-test-feedback", "--record-seconds",
      "--quit-after", "-mcpPort",     "-oscPort",     "-oscFeedbackPort", "-soundEnabled",
      "-mcpEnabled", "-oscEnabled",   "-oscFeedback", "-audioSource"};

  // The name is settled before a value is taken, so an unknown option is reported as unknown and
  // not as lacking its value.
  bool known = false;
  for (const auto& [name, field] : kTexts) known = known || option == name;
  for (std::string_view name : kValued) known = known || option == name;
  if (!known && !option.empty() && option.front() != '-') return refuse(stray_file(option));
  if (!known) return refuse(option + ": not available in M0 (see --help)");

  auto value = launch_options::value(args, at, option);
  if (!value) return refuse(value.error());
  const std::string& v = *value;

  for (const auto& [name, field] : kTexts) {
    if (option == name) {
      o.*field = v;
      return {};
    }
  }
  if (option == "--live") return live(v, o.live);
  if (option == "--display-out") {
    const auto id = numbers::unsigned_integer(v, kU32);
    if (!id) return refuse("--display-out: expected display ID");
    // Going through the number gives one spelling: "+007" is stored as "7".
    o.display_out = std::to_string(*id);
    return {};
  }
  if (option == "--codec") return codec(v, o.codec);
  if (option == "--preview-size") return preview_size(v, o.preview_size);
  if (option == "--window-frame") return window_frame(v, o.window_frame);
  if (option == "--set") return assignments(v, o.assignments);
  if (option == "--mcp-test") return port(option, v, &o.mcp_test);
  if (option == "--osc-test") return port(option, v, &o.osc_test);
  if (option == "--osc-test-feedback") return port(option, v, &o.osc_test_feedback);
  if (option == "--record-seconds") return seconds(option, v, o.record_seconds);
  if (option == "--quit-after") return seconds(option, v, o.quit_after);
  // The launch overrides are only checked here; the preference store reads
  // them for this run.
  if (option == "-mcpPort" || option == "-oscPort" || option == "-oscFeedbackPort") return port(option, v, nullptr);
  if (option == "-audioSource") {
    if (v == "movie" || v == "off") return {};
    return refuse("-audioSource: M0 supports movie or off");
  }
  // Left over here are -soundEnabled, -mcpEnabled, -oscEnabled and -oscFeedback.
  return yes_or_no(option, v);
}

}  // namespace

namespace launch_options {

// Moves `at` onto the value only on success; on failure it stays on the option. An empty argument
// counts as a missing value.
ov_core::Result<std::string, std::string> value(std::span<const std::string> args, std::size_t& at,
                                                std::string_view option) {
  // A lone dash or a negative number is a value; "--" and any option are not.
  if (at + 1 >= args.size() || args[at + 1].empty() || (args[at + 1].size() >= 2 && args[at + 1].starts_with("--")))
    return ov_core::err(std::string(option) + ": missing value");
  return args[++at];
}

// Gives the pairs in command-line order without the dash, duplicates included: "-mcpPort" "9000"
// becomes ("mcpPort", "9000"). An argument that does not parse ends the search, and the pairs
// found before it are kept.
std::vector<std::pair<std::string, std::string>> overrides(std::span<const std::string> args) {
  std::vector<std::pair<std::string, std::string>> found;
  LaunchOptions ignored;
  for (std::size_t at = 0; at < args.size(); ++at) {
    // Decided before parse_one moves `at` to the value, after which the name is at args[at - 1].
    // "-h" is left out because it takes no value, so that index would miss it.
    const bool override = args[at].size() > 1 && args[at][0] == '-' && args[at][1] != '-' && args[at] != "-h";
    if (!parse_one(args, at, ignored)) break;
    if (override) found.emplace_back(args[at - 1].substr(1), args[at]);
  }
  return found;
}

std::string shell_word(std::string_view text) {
  // Bytes from 0x80 up count as plain, which leaves UTF-8 names unquoted. Empty text must be
  // quoted, or the word would vanish from the command.
  const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '_' || c == '-' || c == '/' || c == '+' || c == ',' || c == ':' ||
           c == '@' || c == '%' || c >= 0x80;
  });
  if (plain) return std::string(text);
  std::string out = "'";
  // Nothing can be escaped inside single quotes, so a quote closes them, adds an escaped quote and
  // opens them again: it's becomes 'it'\''s'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  // Taken as unsigned because a signed char would make UTF-8 bytes negative, hence below 0x20, and
  // escape them.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char escaped[12];
          std::snprintf(escaped, sizeof escaped, "\\u{%x}", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

}  // namespace launch_options

Parsed LaunchOptions::parse(std::span<const std::string> args) {
  LaunchOptions options;
  for (std::size_t at = 0; at < args.size(); ++at) {
    if (auto parsed = parse_one(args, at, options); !parsed) return ov_core::err(parsed.error());
  }
  // Help and version skip the rules between options, so --help still works beside a lone
  // --record-live. Each argument must still parse.
  if (!options.help && !options.version) {
    if (auto checked = check_rules(options); !checked) return ov_core::err(checked.error());
  }
  return options;
}

}  // namespace ov_app
