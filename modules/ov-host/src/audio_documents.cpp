/*
 * Parses JSON text into audio states, device lists, plain number lists and audio events. A record
 * reader keeps a static table pairing each key with a lambda that stores the value in the record,
 * and read_record drives that table; nested records and lists are read by calling further readers
 * on the same JsonReader. The functions at the end pass a reader to read_document, which turns a
 * thrown ReadFailure into an error result. An audio event takes a detour: its state keys are first
 * copied into a second JSON text, which is then parsed by the same state reader as a plain state
 * document.
 */
#include <array>
#include <limits>

#include "document_reading.h"
#include "ov_core/json/record.h"
#include "ov_host/media_documents.h"

namespace ov_host::media {
namespace {

using ov_core::json::Field;
using ov_core::json::JsonReader;
using ov_core::json::Positional;
using ov_core::json::VariantSource;

constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();
// The position of a name here is cast straight to AudioSource, so the order has to match the
// enum's values: "File" is at index 1 and becomes the enumerator with value 1. Reordering one side
// alone would still compile and silently give wrong sources.
constexpr std::array<std::string_view, 4> kSourceNames{"Movie", "File", "Input", "Off"};

std::vector<double> read_number_list(JsonReader& in) {
  return ov_core::json::read_list<double>(in, [](JsonReader& in) { return in.read_number(); });
}

// Accepts exactly five numbers. Both length checks rely on fail leaving by exception, as nothing
// after them handles a wrong count.
std::array<double, 5> read_five(JsonReader& in) {
  std::array<double, 5> values{};
  in.begin_array("an array of length 5");
  std::size_t count = 0;
  while (in.next_element()) {
    // Checked before the store, so a sixth element (count is then 5) fails instead of being
    // written past the end of the array.
    if (count == values.size()) in.fail("trailing characters");
    values[count++] = in.read_number();
  }
  // Catches the short case: [1, 2, 3] ends the loop with count at 3 and reports "invalid length
  // 3", so the zeros the array starts with never pass for real readings.
  if (count != values.size()) {
    in.fail("invalid length " + std::to_string(count) + ", expected an array of length 5");
  }
  return values;
}

SongPlacement read_placement(JsonReader& in) {
  using R = SongPlacement;
  static constexpr std::array<Field<R>, 4> kFields{{
      {"start", true, [](JsonReader& in, R& r) { r.start = in.read_number(); }},
      {"end", true, [](JsonReader& in, R& r) { r.end = in.read_number(); }},
      {"offset", true, [](JsonReader& in, R& r) { r.offset = in.read_number(); }},
      {"in_render", true, [](JsonReader& in, R& r) { r.in_render = in.read_bool(); }},
  }};
  return ov_core::json::read_record(in, kFields, "struct SongPlacement", Positional::accepted);
}

SongState read_song(JsonReader& in) {
  using R = SongState;
  static constexpr std::array<Field<R>, 6> kFields{{
      {"path", false, [](JsonReader& in, R& r) { r.path = std::filesystem::path(in.read_string()); }},
      {"ready", true, [](JsonReader& in, R& r) { r.ready = in.read_bool(); }},
      {"duration", true, [](JsonReader& in, R& r) { r.duration = in.read_number(); }},
      {"placement", true, [](JsonReader& in, R& r) { r.placement = read_placement(in); }},
      {"playing", true, [](JsonReader& in, R& r) { r.playing = in.read_bool(); }},
      {"time", true, [](JsonReader& in, R& r) { r.time = in.read_number(); }},
  }};
  return ov_core::json::read_record(in, kFields, "struct SongState", Positional::accepted);
}

DetectedTempo read_tempo(JsonReader& in) {
  using R = DetectedTempo;
  static constexpr std::array<Field<R>, 3> kFields{{
      {"bpm", true, [](JsonReader& in, R& r) { r.bpm = in.read_number(); }},
      {"beat", true, [](JsonReader& in, R& r) { r.beat = in.read_number(); }},
      {"confidence", true, [](JsonReader& in, R& r) { r.confidence = in.read_number(); }},
  }};
  return ov_core::json::read_record(in, kFields, "struct DetectedTempo", Positional::accepted);
}

// S tells read_unit_variant where the source name is being read from: the caller's own document,
// or the text that read_event has put together. Nothing else differs between the two instances, so
// a field added here serves states and events alike.
template <VariantSource S>
AudioState read_state(JsonReader& in) {
  using R = AudioState;
  // The size is written out, so a new field needs the count raised too; more entries than the size
  // do not compile.
  static constexpr std::array<Field<R>, 14> kFields{{
      {"source", true,
       [](JsonReader& in, R& r) {
         r.source = static_cast<AudioSource>(ov_core::json::read_unit_variant(in, kSourceNames, S));
       }},
      {"device_uid", false, [](JsonReader& in, R& r) { r.device_uid = in.read_string(); }},
      {"media_generation", true, [](JsonReader& in, R& r) { r.media_generation = in.read_unsigned(kU64Max, "u64"); }},
      {"clock_seconds", true, [](JsonReader& in, R& r) { r.clock_seconds = in.read_number(); }},
      {"hit_generation", true, [](JsonReader& in, R& r) { r.hit_generation = in.read_unsigned(kU64Max, "u64"); }},
      {"hits_gated", false, [](JsonReader& in, R& r) { r.hits_gated = in.read_bool(); }, false},
      {"movie_ready", true, [](JsonReader& in, R& r) { r.movie_ready = in.read_bool(); }},
      {"movie_analyzing", true, [](JsonReader& in, R& r) { r.movie_analyzing = in.read_bool(); }},
      {"song", true, [](JsonReader& in, R& r) { r.song = read_song(in); }},
      {"levels", true, [](JsonReader& in, R& r) { r.levels = read_five(in); }},
      {"analysis", true, [](JsonReader& in, R& r) { r.analysis = read_five(in); }},
      {"detected_tempo", false, [](JsonReader& in, R& r) { r.detected_tempo = read_tempo(in); }},
      {"raw_slots", true, [](JsonReader& in, R& r) { r.raw_slots = read_number_list(in); }},
      {"slots", true, [](JsonReader& in, R& r) { r.slots = read_number_list(in); }},
  }};
  return ov_core::json::read_record(in, kFields, "struct AudioState", Positional::accepted);
}

AudioDevice read_device(JsonReader& in) {
  using R = AudioDevice;
  static constexpr std::array<Field<R>, 2> kFields{{
      {"name", true, [](JsonReader& in, R& r) { r.name = in.read_string(); }},
      {"uid", true, [](JsonReader& in, R& r) { r.uid = in.read_string(); }},
  }};
  return ov_core::json::read_record(in, kFields, "struct AudioDevice", Positional::accepted);
}

void append_quoted(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    // Where char is signed, a byte such as 0xC3 would be negative and pass for a control
    // character; the unsigned copy avoids that.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

// "hits" is read where it stands; the other keys are held back and read as
// the audio state once the object has ended.
AudioEvent read_event(JsonReader& in) {
  in.begin_object("struct NativeAudioEvent");
  std::optional<std::vector<double>> hits;
  // Grows into an object holding all members but "hits". For {"song":S,"hits":[1],"slots":[2]} it
  // ends as {"song":S,"slots":[2]}. A state key that occurs twice is held twice, which leaves the
  // repeat for the state reader to deal with.
  std::string held = "{";
  std::string key;
  while (in.next_member(key)) {
    if (key == "hits") {
      // The optional records that the key was seen, so an empty first list still makes a second
      // "hits" a duplicate.
      if (hits) in.fail("duplicate field `hits`");
      hits = read_number_list(in);
      continue;
    }
    in.peek();
    const std::size_t start = in.position();
    in.skip_value();
    // A size above 1 means a member already follows the brace. Testing this rather than the loop
    // count keeps a comma from leading when "hits" comes first.
    if (held.size() > 1) held += ',';
    append_quoted(held, key);
    held += ':';
    // The value is copied byte for byte from the input, between the positions before and after
    // skip_value; only the key is written anew.
    held += in.text().substr(start, in.position() - start);
  }
  held += '}';
  // Comes before the held text is parsed, so a missing "hits" is reported ahead of a fault in the
  // state's own fields.
  if (!hits) in.fail("missing field `hits`");
  AudioEvent event;
  event.hits = std::move(*hits);
  try {
    JsonReader state(held);
    event.state = read_state<VariantSource::held>(state);
  } catch (const ov_core::json::ReadFailure& failure) {
    // Held values have no place of their own: the fault is the object's.
    in.fail(failure.error.message);
  }
  return event;
}

}  // namespace

ReadResult<AudioState> read_audio_state(std::string_view text) {
  return read_document(text, read_state<VariantSource::document>);
}
ReadResult<std::vector<AudioDevice>> read_audio_devices(std::string_view text) {
  return read_document(text, [](JsonReader& in) { return ov_core::json::read_list<AudioDevice>(in, read_device); });
}
ReadResult<std::vector<double>> read_numbers(std::string_view text) { return read_document(text, read_number_list); }
ReadResult<AudioEvent> read_audio_event(std::string_view text) { return read_document(text, read_event); }

}  // namespace ov_host::media
