/*
 * Pins the exact text a session is saved as and checks that reading it back loses nothing. One
 * test compares a small document byte for byte, another searches a full one for fragments, and the
 * round trip ties writer and reader together by comparing both values and bytes. The rest covers
 * non-finite numbers, which the tree writer turns into null, and the identifiers used as keys
 * between records.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ov_canonical_json/writer.h"
#include "ov_model/session/serialize.h"
#include "session_fixtures.h"

namespace ov_model::session {
namespace {

using testing::catalog;
using testing::Document;
using testing::full_session;

// The canonical form: sorted keys, a space on both sides of the colon, two-space indents, a blank
// line inside empty containers and no final newline. Unset optional members are left out.
constexpr const char* kFreshDocument =
    "{\n"
    "  \"audioSource\" : \"movie\",\n"
    "  \"codec\" : 0,\n"
    "  \"feedbackWarmup\" : 0,\n"
    "  \"hits\" : [\n"
    "\n"
    "  ],\n"
    "  \"lanes\" : [\n"
    "\n"
    "  ],\n"
    "  \"lookID\" : \"builtin:Clean Slate\",\n"
    "  \"loopBlend\" : 0,\n"
    "  \"looping\" : true,\n"
    "  \"macros\" : {\n"
    "\n"
    "  },\n"
    "  \"modulationTargets\" : {\n"
    "\n"
    "  },\n"
    "  \"parameters\" : {\n"
    "    \"intensity\" : 0.5\n"
    "  },\n"
    "  \"playhead\" : 0,\n"
    "  \"songIn\" : 0,\n"
    "  \"songInRender\" : true,\n"
    "  \"songOffset\" : 0,\n"
    "  \"songOut\" : 0,\n"
    "  \"version\" : 3\n"
    "}";

TEST(SessionDocument, FreshDocumentHasItsCanonicalBytes) {
  const auto bytes = Session::create("builtin:Clean Slate", {{"intensity", 0.5}}, {}).data(catalog());
  ASSERT_TRUE(bytes) << bytes.error().message();
  EXPECT_EQ(*bytes, kFreshDocument);
}

TEST(SessionDocument, RequiredKeysOnlyStayRequiredKeysOnly) {
  // Members in another order, numbers in other spellings: the same document.
  const auto read = Session::decode(Document().set("version", "3.0").set("songIn", "0e5").text(), catalog());
  ASSERT_TRUE(read) << read.error().message();
  // Absent members must stay unset after reading; otherwise the rewritten text would gain keys and
  // differ from the fresh document.
  EXPECT_FALSE(read->media || read->source_b || read->audio || read->cues || read->selected_cue_id ||
               read->perform || read->perform_document || read->global_modulation);
  EXPECT_EQ(*read->data(catalog()), kFreshDocument);
}

TEST(SessionDocument, EveryRecordSurvivesARoundTrip) {
  const Session session = full_session();
  const auto bytes = session.data(catalog());
  ASSERT_TRUE(bytes) << bytes.error().message();
  const auto read = Session::decode(*bytes, catalog());
  ASSERT_TRUE(read) << read.error().message();
  // Equal values show that nothing was lost in reading; equal bytes show that a second save does
  // not alter the file.
  EXPECT_EQ(*read, session);
  EXPECT_EQ(*read->data(catalog()), *bytes);
}

TEST(SessionDocument, WrittenFormOfRecords) {
  const std::string bytes = *full_session().data(catalog());
  // Fragments carry their line breaks and indentation, so they pin nesting depth too. Slashes are
  // written escaped, while the accented letter stays as raw UTF-8.
  const struct {
    const char* fragment;
  } present[] = {
      {"  \"cues\" : [\n    {\n      \"cycles\" : true,\n      \"id\" : \"00000000-0000-0000-0000-000000000001\",\n"},
      {"      \"lookOnly\" : false,\n"},
      {"      \"oscTriggers\" : [\n\n      ],\n"},
      {"\"address\" : \"\\/composition\\/columns\\/3\\/connect\""},
      {"\"name\" : \"Dusk\\/Dawn \xc3\xa9\""},
      {"\"selectedCueID\" : \"00000000-0000-0000-0000-000000000002\""},
      {"  \"media\" : {\n    \"path\" : \"\\/Shows\\/Set\\/media\\/a.mov\",\n    \"relativePath\" : \"media\\/a.mov\"\n  }"},
      {"  \"sourceB\" : {\n    \"path\" : \"\\/Other\\/b.png\"\n  }"},
      {"\"passes\" : [\n        [\n          {\n            \"time\" : 0,\n            \"value\" : 0.1\n          },"},
      {"\n        ],\n        [\n\n        ]\n      ]"},
      {"\"byteCount\" : 1024,"},
      {"\"modifiedAt\" : 750000000,\n"},
      {"\"songOffset\" : -2.25,"},
      {"\"codec\" : 2,"},
      {"\"snapshotID\" : \"00000000-0000-0000-0000-000000000032\","},
  };
  for (const auto& p : present) EXPECT_NE(bytes.find(p.fragment), std::string::npos) << p.fragment;
  // Looks for a null in place of an unset member, carriage returns and spaces at line ends.
  for (const char* absent : {"null", "audioMultiplier", "\r", " \n"})
    EXPECT_EQ(bytes.find(absent), std::string::npos) << absent;
  EXPECT_NE(bytes.back(), '\n');
}

TEST(SessionDocument, NonFiniteFloatsBecomeNullInTheTree) {
  Session session = full_session();
  session.playhead = std::numeric_limits<double>::infinity();
  // Calls serialize directly because that step reports no error: infinity simply becomes null, and
  // the reader is what refuses it.
  const auto text = ov_canonical_json::to_text(serialize(session));
  EXPECT_NE(text.find("\"playhead\" : null"), std::string::npos);
  // A required key holding null does not read back.
  EXPECT_FALSE(Session::from_json_slice(text));
}

TEST(SessionDocument, IdentifiersAreFreshAndReadInEitherCase) {
  const Id a = Id::fresh();
  const Id b = Id::fresh();
  EXPECT_NE(a, b);
  // A random UUID has 4 in the high half of byte 6 and the bits 10 at the top of byte 8.
  EXPECT_EQ(a.bytes()[6] >> 4, 4);
  EXPECT_EQ(a.bytes()[8] & 0xC0, 0x80);
  const std::string text = a.text();
  EXPECT_EQ(text.size(), 36u);
  for (char c : text) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == '-') << text;
  std::string lower = text;
  // The cast matters because tolower is undefined for negative char values.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(*Id::parse(lower), a);
  // Dropping one character leaves 35, which is refused instead of being padded.
  EXPECT_EQ(Id::parse(text.substr(1)).error(), Problem::wrong_format());
}

}  // namespace
}  // namespace ov_model::session
