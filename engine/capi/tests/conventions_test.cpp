// Statuses, the per-thread last error, returned text and the helpers every
// exported function relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "boundary.h"
#include "json_text.h"
#include "orvelune/ov_capi.h"

// C linkage lets the test call a function built as C; a result of 0 means it found nothing wrong.
extern "C" int ov_capi_probe_from_c(void);

namespace orvelune::capi {
namespace {

// Asks for the length first, then reads into a buffer one byte longer to leave room for the
// terminator. The 'x' filling proves that the terminator was really written.
std::string lastErrorText() {
  const std::size_t length = ov_last_error(nullptr, 0);
  std::string text(length + 1, 'x');
  EXPECT_EQ(ov_last_error(text.data(), text.size()), length);
  EXPECT_EQ(text[length], '\0');
  text.resize(length);
  return text;
}

// A failure with a known message: the count is one past the last valid index. The size is filled
// in so that the index is the reason for the refusal.
ov_status failOutOfRange() {
  ov_param_desc desc{};
  desc.size = sizeof desc;
  return ov_param_descriptor(OV_PARAM_COUNT, &desc);
}

TEST(Conventions, HeaderWorksFromC) { EXPECT_EQ(ov_capi_probe_from_c(), 0); }

TEST(Conventions, VersionIsOne) { EXPECT_EQ(ov_capi_version(), 1u); }

// The returned length is that of the whole message without its terminator, however little fits
// into the buffer.
TEST(Conventions, LastErrorLengthRules) {
  ASSERT_EQ(failOutOfRange(), OV_STATUS_INVALID_ARGUMENT);
  const std::string message = "parameter index 709 is out of range";

  // Learning the length writes nothing.
  EXPECT_EQ(ov_last_error(nullptr, 0), message.size());
  char untouched[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(ov_last_error(untouched, 0), message.size());
  EXPECT_EQ(untouched[0], 'a');

  // A one-byte buffer gets only the terminator.
  char one[2] = {'x', 'y'};
  EXPECT_EQ(ov_last_error(one, 1), message.size());
  EXPECT_EQ(one[0], '\0');
  // The byte after the stated size must stay untouched.
  EXPECT_EQ(one[1], 'y');

  // A short buffer is cut without a mark.
  char shortBuffer[10];
  // Ten bytes hold nine characters and the terminator, and "parameter" is exactly nine letters
  // long. The return value is still the full 35.
  EXPECT_EQ(ov_last_error(shortBuffer, sizeof shortBuffer), message.size());
  EXPECT_STREQ(shortBuffer, "parameter");

  // A success keeps the message of the last failure.
  ov_param_desc desc{};
  desc.size = sizeof desc;
  ASSERT_EQ(ov_param_descriptor(0, &desc), OV_STATUS_OK);
  EXPECT_EQ(lastErrorText(), message);
}

// A new thread starts with an empty message, and its own failure must not replace the one recorded
// on this thread.
TEST(Conventions, LastErrorIsPerThread) {
  ASSERT_EQ(failOutOfRange(), OV_STATUS_INVALID_ARGUMENT);
  std::size_t freshLength = 99;
  // Starts as 'x' so that the empty text read later proves a terminator was written even without a
  // message.
  char freshText[8] = {'x'};
  std::string otherMessage;
  std::thread([&] {
    freshLength = ov_last_error(freshText, sizeof freshText);
    ov_surprise_values(1, nullptr, 0);
    // Has to be read inside the thread, since the message belongs to it; join() then makes the
    // locals ready to compare.
    otherMessage = lastErrorText();
  }).join();
  EXPECT_EQ(freshLength, 0u);
  EXPECT_STREQ(freshText, "");
  EXPECT_EQ(otherMessage, "invalid surprise output");
  EXPECT_EQ(lastErrorText(), "parameter index 709 is out of range");
}

// Both records hold null data, which free accepts. The length of 5 in the second shows that the
// release goes by the pointer alone.
TEST(Conventions, StringFreeIgnoresTheFailureRecord) {
  ov_string_free(kFailedString);
  ov_string_free(ov_string{sizeof(ov_string), 0, nullptr, 5});
}

TEST(Conventions, OwnedStringIsTerminatedAndSized) {
  // The explicit length carries the text past its embedded zero, where a plain C string would end
  // after "a".
  const ov_string text = ownedString(std::string_view("a\0b", 3));
  ASSERT_NE(text.data, nullptr);
  EXPECT_EQ(text.size, 24u);
  EXPECT_EQ(text.length, 3u);
  // Compares four bytes to include the terminator, which the length of 3 does not count.
  EXPECT_EQ(std::string_view(text.data, 4), std::string_view("a\0b\0", 4));
  ov_string_free(text);
}

// A standard exception passes on its own text. A thrown int has none and gets a fixed sentence,
// and bad_alloc is reported as "out of memory" instead of by its what().
TEST(Conventions, ExceptionsBecomeInternalErrors) {
  EXPECT_EQ(guarded([]() -> ov_status { throw std::runtime_error("x"); }), OV_STATUS_INTERNAL);
  EXPECT_EQ(lastErrorText(), "x");
  EXPECT_EQ(guarded([]() -> ov_status { throw 42; }), OV_STATUS_INTERNAL);
  EXPECT_EQ(lastErrorText(), "unknown exception");
  EXPECT_EQ(guarded([]() -> ov_status { throw std::bad_alloc(); }), OV_STATUS_INTERNAL);
  EXPECT_EQ(lastErrorText(), "out of memory");

  // Without a status to return, the failure shows as null data, while the size field is still
  // filled in.
  const ov_string text = guardedString([]() -> ov_string { throw std::logic_error("broken"); });
  EXPECT_EQ(text.size, 24u);
  EXPECT_EQ(text.data, nullptr);
  EXPECT_EQ(text.length, 0u);
  EXPECT_EQ(lastErrorText(), "broken");
}

// The status passed in comes back unchanged. An error with empty text and a null error both fall
// back to the same sentence.
TEST(Conventions, FailWithASystemError) {
  const Error described{"studio.quillfen.orvelune.export", 4, "The disk is full."};
  EXPECT_EQ(fail(OV_STATUS_UNAVAILABLE, &described), OV_STATUS_UNAVAILABLE);
  EXPECT_EQ(lastErrorText(), "The disk is full.");
  const Error silent{"x", 4, ""};
  fail(OV_STATUS_NATIVE_FAILURE, &silent);
  EXPECT_EQ(lastErrorText(), "unknown native error");
  fail(OV_STATUS_NATIVE_FAILURE, static_cast<const Error*>(nullptr));
  EXPECT_EQ(lastErrorText(), "unknown native error");
  EXPECT_EQ(failUnsupportedHook(), OV_STATUS_UNSUPPORTED);
  EXPECT_EQ(lastErrorText(), "QA test hooks are not available in this build");
}

// The given length decides, not a terminator: "a\0b" is the path "a" at length 1 but is refused at
// length 3 for its embedded zero. An empty path is refused even with a valid pointer.
TEST(Conventions, PathArguments) {
  EXPECT_FALSE(pathString(nullptr, 0));
  EXPECT_FALSE(pathString("a", 0));
  EXPECT_FALSE(pathString(nullptr, 4));
  EXPECT_FALSE(pathString("a\0b", 3));
  EXPECT_EQ(pathString("a\0b", 1), "a");
  EXPECT_FALSE(pathString("\xff", 1));
  EXPECT_FALSE(pathString("\xc3", 1));           // truncated sequence
  EXPECT_FALSE(pathString("\xed\xa0\x80", 3));   // a surrogate
  // The accented letter takes two bytes, so the length is 5 + 3 + 2 + 4 = 14.
  EXPECT_EQ(pathString("/tmp/caf\xc3\xa9.mov", 14), "/tmp/caf\xc3\xa9.mov");
}

// The third argument opens the error message, so each caller can name its own array.
TEST(Conventions, ValueArrayChecks) {
  std::vector<double> values(OV_PARAM_COUNT, 0.5);
  EXPECT_EQ(checkValues(values.data(), OV_PARAM_COUNT, "values"), OV_STATUS_OK);

  EXPECT_EQ(checkValues(nullptr, OV_PARAM_COUNT, "base"), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastErrorText(), "base is NULL");
  EXPECT_EQ(checkValues(values.data(), 708, "values"), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastErrorText(), "values count 708 is not the parameter count 709");
  // The bad value sits in the last place, so the check has to scan the whole array to find it.
  values.back() = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(checkValues(values.data(), OV_PARAM_COUNT, "values"), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastErrorText(), "values has a non-finite value");
  values.back() = -std::numeric_limits<double>::infinity();
  EXPECT_EQ(checkValues(values.data(), OV_PARAM_COUNT, "look values"), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastErrorText(), "look values has a non-finite value");
}

// Ranges that merely touch do not overlap: bytes 0 to 7 and 8 to 15 share nothing, but a first
// length of 9 puts byte 8 in both. An empty or null range overlaps nothing.
TEST(Conventions, Overlaps) {
  char buffer[16] = {};
  EXPECT_FALSE(overlaps(buffer, 8, buffer + 8, 8));
  EXPECT_TRUE(overlaps(buffer, 9, buffer + 8, 8));
  EXPECT_TRUE(overlaps(buffer + 8, 8, buffer, 9));
  EXPECT_TRUE(overlaps(buffer + 2, 1, buffer, 16));
  EXPECT_FALSE(overlaps(buffer, 0, buffer, 16));
  EXPECT_FALSE(overlaps(nullptr, 16, buffer, 16));
}

// Code 3072 means cancelled in whatever domain it comes from; a null error means success, and the
// other failure here maps to unavailable.
TEST(Conventions, CompletionStatus) {
  EXPECT_EQ(completionStatus(nullptr), OV_STATUS_OK);
  const Error cancelledHere{"studio.quillfen.orvelune.export", 3072, "Cancelled"};
  const Error cancelledElsewhere{"some.other.domain", 3072, ""};
  const Error failed{"studio.quillfen.orvelune.export", 4, "Failed"};
  EXPECT_EQ(completionStatus(&cancelledHere), OV_STATUS_CANCELLED);
  EXPECT_EQ(completionStatus(&cancelledElsewhere), OV_STATUS_CANCELLED);
  EXPECT_EQ(completionStatus(&failed), OV_STATUS_UNAVAILABLE);
}

TEST(JsonText, StringEscapes) {
  const struct {
    std::string_view text;
    std::string_view json;
  } cases[] = {
      {"\x01", R"("\u0001")"},
      {"\b\f", R"("\u0008\u000c")"},
      {"\x1f", R"("\u001f")"},
      {"\t\n\r", R"("\t\n\r")"},
      {"say \"hi\" \\ now", R"("say \"hi\" \\ now")"},
      {"a/b", R"("a/b")"},
      {"\x7f", "\"\x7f\""},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
      {"", R"("")"},
      {std::string_view("\0", 1), R"("\u0000")"},
  };
  for (const auto& c : cases) {
    // Starts non-empty to show that the text is appended and what was there is kept.
    std::string out = "x";
    appendJsonString(out, c.text);
    EXPECT_EQ(out, "x" + std::string(c.json)) << c.json;
  }
}

// A bar separates tags and a space does not, so "music video" stays one tag. Text without any tag
// still gives a valid empty array.
TEST(JsonText, TagsSkipEmptyPieces) {
  const struct {
    std::string_view text;
    std::string_view json;
  } cases[] = {
      {"", "[]"},
      {"|", "[]"},
      {"|word|", R"(["word"])"},
      {"|a||b|", R"(["a","b"])"},
      {"music video|live", R"(["music video","live"])"},
      {"q\"uote", R"(["q\"uote"])"},
  };
  for (const auto& c : cases) {
    std::string out;
    appendTags(out, c.text);
    EXPECT_EQ(out, c.json) << c.text;
  }
}

}  // namespace
}  // namespace orvelune::capi
