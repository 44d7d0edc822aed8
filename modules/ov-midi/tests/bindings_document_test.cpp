/*
 * Fixes the JSON form of a binding list: the exact text write_document produces, the looser input
 * read_document accepts, and the error text for documents it refuses. Most tests use one example
 * binding, either whole from kExample or through document(), which swaps single members. Accepted
 * variants are read, written back and compared with the canonical text, while refused ones are
 * rows of a parameterised test. The expected errors contain positions, so changing the example's
 * length or the member order in document() shifts many of them.
 */
#include <gtest/gtest.h>

#include "ov_midi/bindings_document.h"

namespace ov_midi::binding {
namespace {

using encoding::Encoding;

// Must stay exactly as write_document emits it: no white space, members in the order id, control,
// target, encoding, and the id in upper case. Two refusal rows embed it as well and depend on its
// length of 154 characters.
constexpr std::string_view kExample =
    R"({"id":"0E6F1C2A-5B3D-4C8E-9A71-2F4B6D8E0A13","control":{"kind":"cc","channel":0,"number":74},)"
    R"("target":{"parameter":{"key":"bloom"}},"encoding":"absolute"})";

// The same id as in kExample; the round-trip test compares the two, so they change together.
Uuid example_id() { return *parse_uuid("0E6F1C2A-5B3D-4C8E-9A71-2F4B6D8E0A13"); }

// One binding with the given members in place of the example's.
std::string document(std::string_view id = R"("0E6F1C2A-5B3D-4C8E-9A71-2F4B6D8E0A13")",
                     std::string_view control = R"({"kind":"cc","channel":0,"number":74})",
                     std::string_view target = R"({"parameter":{"key":"bloom"}})",
                     std::string_view encoding = R"("absolute")") {
  // The arguments are pasted in as raw JSON. A string must therefore bring its own quotes, and a
  // row can pass a value of the wrong type or with a bad escape.
  return "[{\"id\":" + std::string(id) + ",\"control\":" + std::string(control) + ",\"target\":" +
         std::string(target) + ",\"encoding\":" + std::string(encoding) + "}]";
}

TEST(BindingsDocument, ExampleRoundTripsByteForByte) {
  const std::string text = "[" + std::string(kExample) + "]";
  const auto read = read_document(text);
  ASSERT_TRUE(read) << read.error().text();
  ASSERT_EQ(read->size(), 1u);
  // Checking the parsed value as well as the text catches a reader and a writer that share the
  // same wrong mapping.
  EXPECT_EQ((*read)[0], (Binding{example_id(), {Kind::Cc, 0, 74}, target::Parameter{"bloom"}, Encoding::Absolute}));
  EXPECT_EQ(write_document(*read), text);
}

TEST(BindingsDocument, EmptyListIsBrackets) {
  EXPECT_EQ(write_document({}), "[]");
  // White space inside and after the brackets is accepted on reading, though none is written.
  const auto read = read_document(" [ ]\n");
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->empty());
}

TEST(BindingsDocument, EveryTargetAndEncodingRoundTripsInOrder) {
  // The list covers the five target kinds and three encodings. Channel 200 and number 255 lie
  // beyond MIDI's own ranges but fit a u8, which is the only limit the document sets. The perform
  // action carries a quote, a backslash, a newline and the control character 1 to exercise
  // escaping, and the last key is not ASCII.
  const std::vector<Binding> list = {
      {random_uuid(), {Kind::Cc, 15, 127}, target::Macro{"glitch"}, Encoding::RelativeSigned},
      {random_uuid(), {Kind::Note, 3, 60}, target::Trigger{"degaussAt"}, Encoding::RelativeOffset},
      {random_uuid(), {Kind::Note, 0, 0}, target::GlitchHold{}, Encoding::Absolute},
      {random_uuid(), {Kind::Cc, 200, 255}, target::Perform{"pad\"7\"\\\n\x01"}, Encoding::Absolute},
      {random_uuid(), {Kind::Cc, 1, 2}, target::Parameter{"caf\u00E9"}, Encoding::Absolute},
  };
  const std::string text = write_document(list);
  EXPECT_NE(text.find(R"({"perform":{"action":"pad\"7\"\\\n\u0001"}})"), std::string::npos) << text;
  EXPECT_NE(text.find(R"({"glitchHold":{}})"), std::string::npos);
  const auto read = read_document(text);
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(*read, list);
}

TEST(BindingsDocument, AnyUuidFormIsReadAndWrittenBackInUpperCase) {
  // In turn: lower case with hyphens, 32 bare digits, braces, and the URN prefix.
  for (const char* id : {"\"0e6f1c2a-5b3d-4c8e-9a71-2f4b6d8e0a13\"", "\"0e6f1c2a5b3d4c8e9a712f4b6d8e0a13\"",
                         "\"{0E6F1C2A-5B3D-4C8E-9A71-2F4B6D8E0A13}\"",
                         "\"urn:uuid:0e6f1c2a-5b3d-4c8e-9a71-2f4b6d8e0a13\""}) {
    const auto read = read_document(document(id));
    ASSERT_TRUE(read) << id << ": " << read.error().text();
    // document() without arguments holds the upper-case hyphenated id, so equality shows that the
    // form read is not remembered.
    EXPECT_EQ(write_document(*read), document()) << id;
  }
}

TEST(BindingsDocument, LooseFormsAreRead) {
  // Members in any order, unknown members skipped, white space anywhere,
  // records as arrays of their values.
  const std::vector<std::string> forms = {
      R"([{"encoding":"absolute","extra":[1,{"a":null}],"target":{"parameter":{"key":"bloom"}},)"
      R"("control":{"number":74,"kind":"cc","channel":0},"id":"0E6F1C2A-5B3D-4C8E-9A71-2F4B6D8E0A13"}])",
      " [\t{ \"id\" : \"0E6F1C2A-5B3D-4C8E-9A71-2F4B6D8E0A13\" ,\r\n \"control\" : [ \"cc\" , 0 , 74 ] , "
      "\"target\" : { \"parameter\" : [ \"bloom\" ] } , \"encoding\" : \"absolute\" } ] \n",
      R"([["0E6F1C2A-5B3D-4C8E-9A71-2F4B6D8E0A13",["cc",0,74],{"parameter":{"key":"bloom"}},"absolute"]])",
  };
  for (const std::string& text : forms) {
    const auto read = read_document(text);
    ASSERT_TRUE(read) << text << ": " << read.error().text();
    // All three forms must end as the same canonical text: the unknown member is gone, and records
    // given as arrays come back as objects.
    EXPECT_EQ(write_document(*read), document()) << text;
  }
}

TEST(BindingsDocument, GlitchHoldTakesAnyObjectOrAnEmptyArray) {
  // This target has no fields, so a member such as "x" is skipped as unknown, and an array of its
  // values is an empty one.
  for (const char* target : {R"({"glitchHold":{}})", R"({"glitchHold":{"x":1}})", R"({"glitchHold":[]})"}) {
    const auto read = read_document(document(R"("0E6F1C2A-5B3D-4C8E-9A71-2F4B6D8E0A13")",
                                             R"({"kind":"note","channel":0,"number":36})", target));
    ASSERT_TRUE(read) << target << ": " << read.error().text();
    EXPECT_EQ((*read)[0].target, Target(target::GlitchHold{}));
  }
}

struct Malformed {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::string text;
  std::string error;  // the whole text, position included
};

class MalformedDocuments : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedDocuments, RefuseTheWholeListWithWhereItStopped) {
  const auto read = read_document(GetParam().text);
  // The result holds an error instead of a list, so bindings read before the fault are not handed
  // out: in the MissingEncoding row the first binding is valid.
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().text(), GetParam().error);
}

// These three repeat the defaults of document(). A row that changes a later argument must spell
// out the earlier ones, and its expected column counts on their lengths.
const std::string kId = R"("0E6F1C2A-5B3D-4C8E-9A71-2F4B6D8E0A13")";
const std::string kControl = R"({"kind":"cc","channel":0,"number":74})";
const std::string kTarget = R"({"parameter":{"key":"bloom"}})";

// Lines and columns count from 1. A refused id or number is reported at its first character:
// `[{"id":` takes seven characters, so a bad id is at column 8. A repeated field is reported at
// its second value, and a missing one just past the closing bracket: the second line of
// MissingEncoding holds a binding of 132 characters, hence column 133. An unknown kind or encoding
// is reported just past its closing quote.
INSTANTIATE_TEST_SUITE_P(
    Refusals, MalformedDocuments,
    ::testing::Values(
        Malformed{"Empty", "", "EOF while parsing a value at line 1 column 1"},
        Malformed{"NotAList", "{}", "invalid type: map, expected a sequence at line 1 column 1"},
        Malformed{"NotJson", R"([{"id" 1}])", "expected `:` at line 1 column 8"},
        Malformed{"TrailingCharacters", "[] x", "trailing characters at line 1 column 4"},
        Malformed{"SecondDocument", "[][]", "trailing characters at line 1 column 3"},
        Malformed{"ElementNotAnObject", "[1]", "invalid type: number, expected struct Binding at line 1 column 2"},
        Malformed{"MissingEncoding",
                  "[" + std::string(kExample) + ",\n" + R"({"id":)" + kId + R"(,"control":)" + kControl +
                      R"(,"target":)" + kTarget + "}]",
                  "missing field `encoding` at line 2 column 133"},
        Malformed{"DuplicateId", R"([{"id":)" + kId + R"(,"id":)" + kId + "}]",
                  "duplicate field `id` at line 1 column 52"},
        Malformed{"MissingNumber", document(kId, R"({"kind":"cc","channel":0})"),
                  "missing field `number` at line 1 column 82"},
        Malformed{"DuplicateChannel", document(kId, R"({"kind":"cc","channel":0,"channel":1,"number":2})"),
                  "duplicate field `channel` at line 1 column 92"},
        Malformed{"KindIsCaseSensitive", document(kId, R"({"kind":"CC","channel":0,"number":74})"),
                  "unknown variant `CC`, expected `cc` or `note` at line 1 column 69"},
        Malformed{"UnknownEncoding", document(kId, kControl, kTarget, R"("relative")"),
                  "unknown variant `relative`, expected one of `absolute`, `relativeSigned`, `relativeOffset` at "
                  "line 1 column 155"},
        Malformed{"ChannelOutOfRange", document(kId, R"({"kind":"cc","channel":256,"number":74})"),
                  "invalid value: integer `256`, expected u8 at line 1 column 80"},
        Malformed{"NegativeNumber", document(kId, R"({"kind":"cc","channel":0,"number":-1})"),
                  "invalid value: integer `-1`, expected u8 at line 1 column 91"},
        Malformed{"FractionalNumber", document(kId, R"({"kind":"cc","channel":0,"number":7.5})"),
                  "invalid type: floating point `7.5`, expected u8 at line 1 column 91"},
        Malformed{"IdNotAUuid", document(R"("not-a-uuid")"),
                  "invalid value: string \"not-a-uuid\", expected a UUID at line 1 column 8"},
        Malformed{"IdWithMisplacedHyphens", document(R"("0E6F1C2A5-B3D-4C8E-9A71-2F4B6D8E0A13")"),
                  "invalid value: string \"0E6F1C2A5-B3D-4C8E-9A71-2F4B6D8E0A13\", expected a UUID at line 1 "
                  "column 8"},
        Malformed{"BareStringTarget", document(kId, kControl, R"("glitchHold")"),
                  "invalid type: unit variant, expected struct variant Target::GlitchHold at line 1 column 104"},
        Malformed{"UnknownTarget", document(kId, kControl, R"({"knob":{"key":"bloom"}})"),
                  "unknown variant `knob`, expected one of `parameter`, `macro`, `trigger`, `glitchHold`, "
                  "`perform` at line 1 column 112"},
        Malformed{"TargetWithTwoKeys",
                  document(kId, kControl, R"({"macro":{"key":"glitch"},"trigger":{"key":"degaussAt"}})"),
                  "invalid value: map, expected map with a single key at line 1 column 140"},
        Malformed{"EmptyTarget", document(kId, kControl, "{}"),
                  "invalid value: map, expected map with a single key at line 1 column 106"},
        Malformed{"TargetAsArray", document(kId, kControl, R"(["parameter","bloom"])"),
                  "invalid type: sequence, expected variant identifier at line 1 column 104"},
        Malformed{"TargetWithoutKey", document(kId, kControl, R"({"perform":{"key":"tap"}})"),
                  "missing field `action` at line 1 column 128"},
        Malformed{"TargetValueNull", document(kId, kControl, R"({"parameter":null})"),
                  "invalid type: null, expected struct variant Target::Parameter at line 1 column 117"},
        Malformed{"ShortControlArray", document(kId, R"(["cc",0])"),
                  "invalid length 2, expected struct Control with 3 elements at line 1 column 65"},
        Malformed{"ShortBindingArray", "[[" + kId + "," + kControl + "]]",
                  "invalid length 2, expected struct Binding with 4 elements at line 1 column 80"},
        Malformed{"TrailingComma", "[" + std::string(kExample) + ",]",
                  "trailing comma at line 1 column 157"},
        Malformed{"BadStringEscape", document(kId, kControl, R"({"parameter":{"key":"\q"}})"),
                  "invalid escape at line 1 column 127"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ov_midi::binding
