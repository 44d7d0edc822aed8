/*
 * Turns a list of bindings into compact JSON text and reads such text back. Writing appends to one
 * string; reading runs field tables over a JsonReader, where a table entry pairs a member name
 * with a function that stores its value. Both directions share the tables of kind, encoding and
 * target names, so a change there alters the written form and the accepted form together. Read
 * failures travel up as exceptions to read_document, which turns them into an error result.
 */
#include "ov_midi/bindings_document.h"

#include <array>
#include <type_traits>

#include "ov_core/json/record.h"

namespace ov_midi::binding {
namespace {

using ov_core::json::Field;
using ov_core::json::JsonReader;
using ov_core::json::Positional;
using ov_core::json::Token;

// Indexed by the numeric value of Kind: writing looks the name up by that value and reading casts
// the found position back, so the order here must follow the enum. kEncodingNames is tied to
// Encoding in the same way.
constexpr std::array<std::string_view, 2> kKindNames = {"cc", "note"};
constexpr std::array<std::string_view, 3> kEncodingNames = {"absolute", "relativeSigned", "relativeOffset"};
// In the order of Target's alternatives.
constexpr std::array<std::string_view, 5> kTargetNames = {"parameter", "macro", "trigger", "glitchHold", "perform"};
constexpr std::array<std::string_view, 5> kTargetShapes = {
    "struct variant Target::Parameter", "struct variant Target::Macro", "struct variant Target::Trigger",
    "struct variant Target::GlitchHold", "struct variant Target::Perform"};
constexpr std::string_view kSingleKey = "invalid value: map, expected map with a single key";

void append_string(std::string_view text, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char c : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and fall into the control
    // range below; the cast keeps it at 195.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20) {
      switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
          out += "\\u00";
          out.push_back(kHex[byte >> 4]);
          out.push_back(kHex[byte & 0x0F]);
      }
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

// A target becomes an object with one member named after its alternative: {"macro":{"key":"a"}},
// or {"glitchHold":{}} for the one that carries nothing.
void write_target(const Target& target, std::string& out) {
  out += "{\"";
  out += kTargetNames[target.value.index()];
  out += "\":{";
  std::visit(
      [&](const auto& t) {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, target::Perform>) {
          out += "\"action\":";
          append_string(t.action, out);
        } else if constexpr (!std::is_same_v<T, target::GlitchHold>) {
          out += "\"key\":";
          append_string(t.key, out);
        }
      },
      target.value);
  out += "}}";
}

std::string unknown_variant(const std::string& name) {
  std::string expected;
  for (std::size_t i = 0; i < kTargetNames.size(); ++i) {
    if (i > 0) expected += ", ";
    expected += "`" + std::string(kTargetNames[i]) + "`";
  }
  return "unknown variant `" + name + "`, expected one of " + expected;
}

template <class T>
T read_keyed(JsonReader& in, std::string_view what) {
  static constexpr std::array<Field<T>, 1> kFields = {
      Field<T>{"key", true, [](JsonReader& r, T& t) { t.key = r.read_string(); }}};
  return ov_core::json::read_record(in, kFields, what, Positional::accepted);
}

Target read_target(JsonReader& in) {
  // Turns a name into its place in kTargetNames. It relies on fail_at not returning, as no value
  // follows that call.
  const auto variant = [&](std::size_t at, const std::string& name) {
    for (std::size_t i = 0; i < kTargetNames.size(); ++i) {
      if (kTargetNames[i] == name) return i;
    }
    in.fail_at(at, unknown_variant(name));
  };
  const Token token = in.peek();
  if (token == Token::string) {
    // Every target carries an object, even the glitch hold's empty one.
    const std::size_t at = in.position();
    // Both outcomes fail: an unlisted name is reported as unknown, a listed one such as "macro" as
    // lacking its object.
    const std::size_t index = variant(at, in.read_string());
    in.fail_at(at, "invalid type: unit variant, expected " + std::string(kTargetShapes[index]));
  }
  if (token != Token::object) in.begin_object("variant identifier");
  in.begin_object("variant identifier");
  std::string name;
  // An empty object names no target and is refused here; the check after the switch refuses a
  // second member.
  if (!in.next_member(name)) in.fail(std::string(kSingleKey));
  const std::size_t index = variant(in.position(), name);
  const std::string_view what = kTargetShapes[index];
  // Only a placeholder, replaced in each case below. The case numbers are places in kTargetNames,
  // with the default standing for the last, "perform", so a reordering there must be repeated
  // here.
  Target target = target::GlitchHold{};
  switch (index) {
    case 0: target = read_keyed<target::Parameter>(in, what); break;
    case 1: target = read_keyed<target::Macro>(in, what); break;
    case 2: target = read_keyed<target::Trigger>(in, what); break;
    case 3: {
      static constexpr std::array<Field<target::GlitchHold>, 0> kNoFields{};
      target = ov_core::json::read_record(in, kNoFields, what, Positional::accepted);
      break;
    }
    default: {
      static constexpr std::array<Field<target::Perform>, 1> kFields = {Field<target::Perform>{
          "action", true, [](JsonReader& r, target::Perform& p) { p.action = r.read_string(); }}};
      target = ov_core::json::read_record(in, kFields, what, Positional::accepted);
    }
  }
  std::string other;
  if (in.next_member(other)) in.fail(std::string(kSingleKey));
  return target;
}

// 255 is the most the cast can keep, so a larger number has to fail in the reader: 256 would
// otherwise wrap to 0.
std::uint8_t read_byte(JsonReader& in) { return static_cast<std::uint8_t>(in.read_unsigned(255, "u8")); }

constexpr std::array<Field<Control>, 3> kControlFields = {
    Field<Control>{
        "kind", true,
        [](JsonReader& r, Control& c) { c.kind = static_cast<Kind>(ov_core::json::read_unit_variant(r, kKindNames)); }},
    Field<Control>{"channel", true, [](JsonReader& r, Control& c) { c.channel = read_byte(r); }},
    Field<Control>{"number", true, [](JsonReader& r, Control& c) { c.number = read_byte(r); }},
};

constexpr std::array<Field<Binding>, 4> kBindingFields = {
    Field<Binding>{"id", true,
                   [](JsonReader& r, Binding& b) {
                     r.peek();
                     // Taken before the string is read, so that a bad UUID is reported where its
                     // text begins and not behind it.
                     const std::size_t at = r.position();
                     const std::string text = r.read_string();
                     const auto id = parse_uuid(text);
                     if (!id) r.fail_at(at, "invalid value: string \"" + text + "\", expected a UUID");
                     b.id = *id;
                   }},
    Field<Binding>{"control", true,
                   [](JsonReader& r, Binding& b) {
                     b.control = ov_core::json::read_record(r, kControlFields, "struct Control", Positional::accepted);
                   }},
    Field<Binding>{"target", true, [](JsonReader& r, Binding& b) { b.target = read_target(r); }},
    Field<Binding>{"encoding", true,
                   [](JsonReader& r, Binding& b) {
                     b.encoding = static_cast<encoding::Encoding>(ov_core::json::read_unit_variant(r, kEncodingNames));
                   }},
};

}  // namespace

// Members come in a fixed order without spaces between them; an empty span gives "[]".
std::string write_document(std::span<const Binding> bindings) {
  std::string out = "[";
  for (const Binding& binding : bindings) {
    // Before the first binding the text is just the opening bracket, so anything longer means a
    // comma is due.
    if (out.size() > 1) out += ",";
    out += "{\"id\":\"" + uppercase_uuid(binding.id) + "\",\"control\":{\"kind\":\"";
    out += kKindNames[static_cast<std::size_t>(binding.control.kind)];
    out += "\",\"channel\":" + std::to_string(binding.control.channel);
    out += ",\"number\":" + std::to_string(binding.control.number);
    out += "},\"target\":";
    write_target(binding.target, out);
    out += ",\"encoding\":\"";
    out += kEncodingNames[static_cast<std::size_t>(binding.encoding)];
    out += "\"}";
  }
  return out + "]";
}

// Gives the whole list or an error, never the bindings read before a failure. Text left after the
// closing bracket is an error too.
ov_core::Result<std::vector<Binding>, ov_core::json::ReadError> read_document(std::string_view text) {
  try {
    JsonReader in(text);
    auto bindings = ov_core::json::read_list<Binding>(in, [](JsonReader& r) {
      return ov_core::json::read_record(r, kBindingFields, "struct Binding", Positional::accepted);
    });
    in.expect_end();
    return bindings;
  } catch (const ov_core::json::ReadFailure& failure) {
    return ov_core::err(failure.error);
  }
}

}  // namespace ov_midi::binding
