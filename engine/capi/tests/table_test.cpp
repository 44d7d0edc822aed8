// The parameter table across the interface: descriptor records, their checks
// and the process-lifetime cache behind them.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "orvelune/activation.h"
#include "orvelune/labels.h"
#include "orvelune/ov_capi.h"
#include "orvelune/parameters.h"

namespace orvelune {
namespace {

// Reads parameter descriptors through the C call and compares them with the look model's tables.
// The caller sets the record's size, the call fills in the rest, and the texts it points to stay
// with the library, so nothing is freed here. A refusal leaves the record untouched and a message
// behind. This helper fetches that message in two calls: the first, without a buffer, gives the
// length, and the second copies it. The extra byte holds the terminator, which resize then drops.
std::string lastErrorText() {
  std::string text(ov_last_error(nullptr, 0) + 1, '\0');
  text.resize(ov_last_error(text.data(), text.size()));
  return text;
}

// The filler shows up fields the call fails to write: reserved would read 0xABABABAB instead of 0.
// It also gives padding a known value for the byte comparison of refused records.
ov_param_desc blankDescriptor(std::uint32_t size = sizeof(ov_param_desc)) {
  ov_param_desc desc;
  std::memset(&desc, 0xAB, sizeof desc);
  desc.size = size;
  return desc;
}

TEST(ParameterTable, CountIsTheTableSize) { EXPECT_EQ(ov_param_count(), 709u); }

TEST(ParameterTable, DescriptorRefusals) {
  // The record takes 112 bytes and the table has rows 0 to 708, so 111 and 709 are the nearest
  // wrong values. The third case has both wrong and expects the size message, which fixes the
  // order of the checks. The largest index would print as another number if it were narrowed on
  // the way.
  const struct {
    const char* name;
    std::uint64_t index;
    std::uint32_t size;
    bool nullOutput;
    const char* message;
  } cases[] = {
      {"past the table", 709, 112, false, "parameter index 709 is out of range"},
      {"largest index", std::numeric_limits<std::uint64_t>::max(), 112, false,
       "parameter index 18446744073709551615 is out of range"},
      {"small record before a bad index", 709, 111, false, "ov_param_desc size is too small"},
      {"empty record", 0, 0, false, "ov_param_desc size is too small"},
      {"no output", 0, 112, true, "descriptor output is NULL"},
  };
  for (const auto& c : cases) {
    ov_param_desc desc = blankDescriptor(c.size);
    // Taken after the size is set, so comparing the bytes shows whether a refused call wrote to
    // the record.
    const ov_param_desc before = desc;
    EXPECT_EQ(ov_param_descriptor(c.index, c.nullOutput ? nullptr : &desc), OV_STATUS_INVALID_ARGUMENT)
        << c.name;
    EXPECT_EQ(lastErrorText(), c.message) << c.name;
    EXPECT_EQ(std::memcmp(&desc, &before, sizeof desc), 0) << c.name << ": output was written";
  }
}

TEST(ParameterTable, EveryRowMatchesTheLookModel) {
  for (const ParamDescriptor& row : parameterDescriptors()) {
    ov_param_desc desc = blankDescriptor();
    ASSERT_EQ(ov_param_descriptor(index(row.id), &desc), OV_STATUS_OK) << row.key;
    EXPECT_EQ(desc.size, 112u);
    EXPECT_EQ(desc.id, index(row.id));
    EXPECT_EQ(desc.type, static_cast<std::uint32_t>(row.type));
    EXPECT_EQ(desc.reserved, 0u);
    EXPECT_EQ(desc.key, row.key);
    EXPECT_EQ(desc.label, row.label);
    EXPECT_EQ(desc.control_label, controlLabel(row));
    EXPECT_EQ(desc.modulation_target_label, modulationTargetLabel(row));
    EXPECT_EQ(desc.group, row.group);
    EXPECT_EQ(desc.hint, row.hint);
    EXPECT_EQ(desc.activation_hint, activationHint(row.id));
    EXPECT_EQ(desc.default_value, row.defaultValue);
    EXPECT_EQ(desc.lower_bound, row.minimum);
    EXPECT_EQ(desc.upper_bound, row.maximum);
    const auto options = choiceOptions(row.id);
    ASSERT_EQ(desc.option_count, options.size()) << row.key;
    // A row without choices has a null pointer, not a pointer to an empty list, so callers must go
    // by the count.
    if (options.empty()) {
      EXPECT_EQ(desc.options, nullptr) << row.key;
    } else {
      for (std::size_t i = 0; i < options.size(); ++i) EXPECT_EQ(desc.options[i], options[i]);
    }
  }
}

TEST(ParameterTable, ChoiceOptionsInOrder) {
  ov_param_desc desc = blankDescriptor();
  ASSERT_EQ(ov_param_descriptor(index(ParamId::footageCamera), &desc), OV_STATUS_OK);
  EXPECT_EQ(desc.type, OV_PARAM_CHOICE);
  ASSERT_EQ(desc.option_count, 11u);
  EXPECT_STREQ(desc.options[0], "Original");
  EXPECT_STREQ(desc.options[10], "Pickup Tube");

  // Uses the record of the choice row again. The call must overwrite the old pointer and count, or
  // exposure would appear to have eleven options.
  ASSERT_EQ(ov_param_descriptor(index(ParamId::exposure), &desc), OV_STATUS_OK);
  EXPECT_EQ(desc.type, OV_PARAM_NUMBER);
  EXPECT_EQ(desc.options, nullptr);
  EXPECT_EQ(desc.option_count, 0u);
}

TEST(ParameterTable, LargerRecordKeepsItsSizeAndTail) {
  // Stands for a caller whose record has grown by 16 bytes at its end. The call must accept the
  // larger size, fill in the part it knows and leave the tail alone.
  struct {
    ov_param_desc desc;
    unsigned char tail[16];
  } larger;
  std::memset(&larger, 0x5A, sizeof larger);
  larger.desc.size = sizeof larger;
  ASSERT_EQ(ov_param_descriptor(708, &larger.desc), OV_STATUS_OK);
  // The caller's own size, 112 + 16 = 128, stays in the record and is not replaced by 112.
  EXPECT_EQ(larger.desc.size, sizeof larger);
  EXPECT_STREQ(larger.desc.key, "bandPosition");
  for (const unsigned char byte : larger.tail) EXPECT_EQ(byte, 0x5A);
}

TEST(ParameterTable, TextsStayPutAcrossCallsAndThreads) {
  // Several threads may be the first to ask; all must see one cache.
  std::vector<const char*> keys(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < keys.size(); ++t) {
    // A thread writes to its own slot and the vector keeps its size, so no lock is needed. A
    // failed call leaves the slot null, which is checked after the join.
    threads.emplace_back([&keys, t] {
      ov_param_desc desc = blankDescriptor();
      if (ov_param_descriptor(index(ParamId::tapeFormat), &desc) == OV_STATUS_OK) keys[t] = desc.key;
    });
  }
  // The slots may be read only after the join, which also makes the threads' writes visible here.
  for (std::thread& thread : threads) thread.join();
  for (const char* key : keys) {
    ASSERT_NE(key, nullptr);
    // Compares addresses, not texts: a second copy of the cache would hold the same word at
    // another place.
    EXPECT_EQ(key, keys.front());
  }
  EXPECT_STREQ(keys.front(), "tapeFormat");
}

}  // namespace
}  // namespace orvelune
