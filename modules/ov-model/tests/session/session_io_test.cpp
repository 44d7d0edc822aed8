/*
 * Takes sessions through bytes and files, with Session::decode, Session::read and Session::data,
 * and checks the message a user would get when one of them refuses. These calls take the catalog
 * and validate as well as parse, unlike the plain reader. The size limit is tested on each path,
 * exactly at the limit and one byte above it where that matters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <limits>

#include "session_fixtures.h"

namespace ov_model::session {
namespace {

using testing::catalog;
using testing::Document;
using testing::full_session;
using testing::TempDir;

const std::string kMissing = "The data couldn\u2019t be read because it is missing.";
const std::string kWrongFormat = "The data couldn\u2019t be read because it isn\u2019t in the correct format.";
const std::string kTooLarge = "The session is too large to open (maximum 16 MB).";

// Gives "" for a session that was both read and found valid, else the user's message, which has no
// position in it.
std::string decode_outcome(const std::string& bytes) {
  const auto session = Session::decode(bytes, catalog());
  return session ? "" : session.error().message();
}

// A missing key, at the top or in a nested record, has its own message; other reading failures
// share one. The input "missing field" must count as wrong format although it looks like the
// reader's own text. The spaces over the limit hold no document, so kTooLarge shows that size is
// checked before parsing.
TEST(SessionDecode, ReadingFailuresBecomeUserProblems) {
  const std::string nested_missing =
      R"([{"id": "00000000-0000-0000-0000-000000000001", "lookID": "x", "parameters": {}, "macros": {}, "modulationTargets": {}}])";
  const struct {
    const char* name;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"valid", Document().text(), ""},
      {"missing key", Document().remove("lanes").text(), kMissing},
      {"missing key of a nested record", Document().add("cues", nested_missing).text(), kMissing},
      {"wrong type", Document().set("lanes", R"("x")").text(), kWrongFormat},
      {"repeated key", Document().add("lanes", "[]").text(), kWrongFormat},
      {"bad identifier", Document().add("selectedCueID", R"("x")").text(), kWrongFormat},
      {"not JSON", "missing field", kWrongFormat},
      {"valid JSON, invalid session", Document().set("version", "0").text(),
       "The session contains invalid session version. The current work was kept."},
      {"one byte over the limit", std::string(kMaxSessionBytes + 1, ' '), kTooLarge},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_outcome(c.bytes), c.message) << c.name;
}

// A new fixture is made for each test, so each has its own empty folder.
class SessionRead : public ::testing::Test {
 protected:
  std::string outcome(const std::filesystem::path& path) {
    const auto session = Session::read(path, catalog());
    return session ? "" : session.error().message();
  }
  TempDir dir;
};

TEST_F(SessionRead, FileSizeLimit) {
  const auto at_limit = dir.path() / "limit.orvelune";
  std::string bytes = Document().text();
  // Pads with newlines, which may follow a document, so the file is valid and exactly at the
  // limit.
  bytes.resize(kMaxSessionBytes, '\n');
  // The temporary stream is closed at the end of this statement, so the size checked next is
  // complete.
  std::ofstream(at_limit, std::ios::binary) << bytes;
  ASSERT_EQ(std::filesystem::file_size(at_limit), kMaxSessionBytes);
  EXPECT_EQ(outcome(at_limit), "");

  // A sparse file one byte over: refused from its size, never read.
  const auto over = dir.path() / "over.orvelune";
  // resize_file needs an existing file.
  std::ofstream(over).close();
  std::filesystem::resize_file(over, kMaxSessionBytes + 1);
  EXPECT_EQ(outcome(over), kTooLarge);
}

TEST_F(SessionRead, FileSystemFailures) {
  EXPECT_EQ(outcome(dir.path() / "absent.orvelune"), "No such file or directory (os error 2)");
  EXPECT_EQ(outcome(dir.path()), "Is a directory (os error 21)");
  const auto pipe = dir.path() / "pipe.orvelune";
  // No one writes to this pipe, so a plain blocking open would wait forever; the read has to
  // refuse it without that.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(outcome(pipe), "Not a regular file");
  EXPECT_EQ(outcome("/dev/zero"), "Not a regular file");
}

TEST(SessionData, SizeLimitOfTheSerialisedDocument) {
  Session session = Session::create("x", {}, {});
  const std::size_t base = session.data(catalog())->size();
  // The document has base bytes with a look id of one byte. Replacing that byte with 1 + max -
  // base letters gives base - 1 + 1 + max - base, exactly the maximum; 'a' needs no escaping.
  session.look_id.assign(1 + kMaxSessionBytes - base, 'a');
  const auto at_limit = session.data(catalog());
  ASSERT_TRUE(at_limit);
  EXPECT_EQ(at_limit->size(), kMaxSessionBytes);
  session.look_id.push_back('a');
  const auto over = session.data(catalog());
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), Problem::too_large());
}

TEST(SessionData, RefusesWhatItWouldNotOpen) {
  Session session = full_session();
  (*session.cues)[0].parameters["intensity"] = std::numeric_limits<double>::quiet_NaN();
  const auto bytes = session.data(catalog());
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error(), Problem::invalid("settings"));
  // Starts afresh, or the NaN from above would still be what is refused.
  session = full_session();
  session.perform->bpm = -std::numeric_limits<double>::infinity();
  EXPECT_EQ(session.data(catalog()).error(), Problem::invalid("Perform timing"));
}

}  // namespace
}  // namespace ov_model::session
