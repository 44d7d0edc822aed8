// The host's requests on arbitrary data, sent as the arbitrary callback
// command: the hidden texts flattened and read back, copied, compared,
// printed and scanned, and the audio path record with its fixed size.
#include <gtest/gtest.h>

#include "ae_host.h"
#include "arbitrary.h"
#include "host_suites.h"

namespace orvelune::ae {
namespace {

using testing::Host;

// Googletest builds a fresh fixture for each test and destroys it before the next, which suits
// Host, since its constructor throws while another Host exists.
class ArbitraryTest : public ::testing::Test {
 protected:
  // Sends one arbitrary-data request through the effect's entry point. The struct starts zeroed,
  // so fields that the fill function leaves alone are null or zero. Host::command also throws if
  // the effect ends the request with a suite still acquired.
  PF_Err request(A_long selector, A_short id, const std::function<void(PF_ArbParamsExtra&)>& fill) {
    PF_ArbParamsExtra extra{};
    extra.which_function = selector;
    extra.id = id;
    fill(extra);
    return host.command(PF_Cmd_ARBITRARY_CALLBACK, &extra);
  }
  // Makes a live handle in the stored form of a text: the four tag bytes, then the letters, with
  // no terminator and no length field. The host frees it at the end unless the effect disposes of
  // it first.
  PF_Handle text(std::string_view t) { return host.handleWith("OVL1" + std::string(t)); }

  Host host;
  PF_ArbitraryH made = nullptr;
};

TEST_F(ArbitraryTest, TextsFlattenAndReadBack) {
  // Flattened and unflattened, the text comes back whole.
  const PF_Handle night = text("Night");
  A_u_long size = 0;
  ASSERT_EQ(request(PF_Arbitrary_FLAT_SIZE_FUNC, 3, [&](auto& e) {
              e.u.flat_size_func_params.arbH = night;
              e.u.flat_size_func_params.flat_data_sizePLu = &size;
            }),
            PF_Err_NONE);
  // Four tag bytes and five letters; a terminator would have made it 10.
  EXPECT_EQ(size, 9u);
  std::string flat(size, '\0');
  ASSERT_EQ(request(PF_Arbitrary_FLATTEN_FUNC, 3, [&](auto& e) {
              e.u.flatten_func_params.arbH = night;
              e.u.flatten_func_params.buf_sizeLu = size;
              e.u.flatten_func_params.flat_dataPV = flat.data();
            }),
            PF_Err_NONE);
  EXPECT_EQ(flat, "OVL1Night");
  ASSERT_EQ(request(PF_Arbitrary_UNFLATTEN_FUNC, 3, [&](auto& e) {
              e.u.unflatten_func_params.buf_sizeLu = size;
              e.u.unflatten_func_params.flat_dataPV = flat.data();
              e.u.unflatten_func_params.arbPH = &made;
            }),
            PF_Err_NONE);
  EXPECT_EQ(host.bytes(made), "OVL1Night");

  // A buffer too small stays untouched; two bytes read back as no text.
  char small[3] = {'x', 'y', 'z'};
  EXPECT_EQ(request(PF_Arbitrary_FLATTEN_FUNC, 3, [&](auto& e) {
              e.u.flatten_func_params.arbH = night;
              e.u.flatten_func_params.buf_sizeLu = sizeof small;
              e.u.flatten_func_params.flat_dataPV = small;
            }),
            PF_Err_INTERNAL_STRUCT_DAMAGED);
  EXPECT_EQ(std::string(small, 3), "xyz");
  // Two bytes cannot hold the four-byte tag. The request still succeeds and yields the tag alone,
  // which is the stored form of an empty text.
  ASSERT_EQ(request(PF_Arbitrary_UNFLATTEN_FUNC, 3, [&](auto& e) {
              e.u.unflatten_func_params.buf_sizeLu = 2;
              e.u.unflatten_func_params.flat_dataPV = "OV";
              e.u.unflatten_func_params.arbPH = &made;
            }),
            PF_Err_NONE);
  EXPECT_EQ(host.bytes(made), "OVL1");
}

TEST_F(ArbitraryTest, TextRequests) {
  const PF_Handle abc = text("abc");
  struct Case {
    const char* name;
    A_long selector;
    std::function<void(PF_ArbParamsExtra&)> fill;
    std::string handleBytes;  // what `made` holds afterwards; empty: not checked
  } cases[] = {
      {"new", PF_Arbitrary_NEW_FUNC, [&](auto& e) { e.u.new_func_params.arbPH = &made; }, "OVL1"},
      {"copy", PF_Arbitrary_COPY_FUNC,
       [&](auto& e) {
         e.u.copy_func_params.src_arbH = abc;
         e.u.copy_func_params.dst_arbPH = &made;
       },
       "OVL1abc"},
      {"interpolate", PF_Arbitrary_INTERP_FUNC,
       [&](auto& e) {
         // The position 0.9 lies close to the right key, yet the left text is expected: texts are
         // held, not blended or rounded to the nearer key.
         e.u.interp_func_params.left_arbH = abc;
         e.u.interp_func_params.right_arbH = text("xyz");
         e.u.interp_func_params.tF = 0.9;
         e.u.interp_func_params.interpPH = &made;
       },
       "OVL1abc"},
      {"scan", PF_Arbitrary_SCAN_FUNC,
       [&](auto& e) {
         // The seven bytes include a zero after "abc", and the scan must end there although the
         // size given reaches past it.
         e.u.scan_func_params.bufPC = "abc\0def";
         e.u.scan_func_params.bytes_to_scanLu = 7;
         e.u.scan_func_params.arbPH = &made;
       },
       "OVL1abc"},
      {"scan without a terminator", PF_Arbitrary_SCAN_FUNC,
       [&](auto& e) {
         // No zero lies within the four bytes allowed, so the size ends the text and "ef" must not
         // be read.
         e.u.scan_func_params.bufPC = "abcdef";
         e.u.scan_func_params.bytes_to_scanLu = 4;
         e.u.scan_func_params.arbPH = &made;
       },
       "OVL1abcd"},
  };
  for (const Case& c : cases) {
    // Clearing the slot keeps a case from passing on the handle of the case before: if the request
    // wrote nothing, bytes(nullptr) would give an empty string and the comparison would fail.
    made = nullptr;
    EXPECT_EQ(request(c.selector, 3, c.fill), PF_Err_NONE) << c.name;
    EXPECT_EQ(host.bytes(made), c.handleBytes) << c.name;
  }

  A_long compared = -1;
  const auto compare = [&](PF_Handle a, PF_Handle b) {
    request(PF_Arbitrary_COMPARE_FUNC, 3, [&](auto& e) {
      e.u.compare_func_params.a_arbH = a;
      e.u.compare_func_params.b_arbH = b;
      e.u.compare_func_params.compareP = &compared;
    });
    return compared;
  };
  // A null handle and a tag with no letters both read as the empty text, so they compare equal.
  EXPECT_EQ(compare(nullptr, text("")), PF_ArbCompare_EQUAL);
  EXPECT_EQ(compare(abc, text("abc")), PF_ArbCompare_EQUAL);
  EXPECT_EQ(compare(abc, text("abd")), PF_ArbCompare_NOT_EQUAL);
  // One text is the beginning of the other, so this fails if only the shorter length is compared.
  EXPECT_EQ(compare(abc, text("ab")), PF_ArbCompare_NOT_EQUAL);

  A_u_long printSize = 0;
  const auto sizeOf = [&](PF_Handle h) {
    request(PF_Arbitrary_PRINT_SIZE_FUNC, 3, [&](auto& e) {
      e.u.print_size_func_params.arbH = h;
      e.u.print_size_func_params.print_sizePLu = &printSize;
    });
    return printSize;
  };
  // The printed size counts the terminator but not the tag: three letters and a zero for "abc",
  // and the zero alone for a null handle.
  EXPECT_EQ(sizeOf(abc), 4u);
  EXPECT_EQ(sizeOf(nullptr), 1u);
  // One byte short of the four needed. Printing cuts the text to two letters and still terminates
  // it, whereas flattening into a short buffer is refused.
  char printed[3] = {'x', 'x', 'x'};
  ASSERT_EQ(request(PF_Arbitrary_PRINT_FUNC, 3, [&](auto& e) {
              e.u.print_func_params.arbH = abc;
              e.u.print_func_params.print_sizeLu = sizeof printed;
              e.u.print_func_params.print_bufferPC = printed;
            }),
            PF_Err_NONE);
  EXPECT_STREQ(printed, "ab");

  // Counted just before the request, because the handles made above are still live; only the drop
  // by one matters. No stray disposal means that the effect gave back a handle the host knew as
  // live.
  const std::size_t live = host.liveHandles();
  EXPECT_EQ(request(PF_Arbitrary_DISPOSE_FUNC, 3, [&](auto& e) { e.u.dispose_func_params.arbH = abc; }), PF_Err_NONE);
  EXPECT_EQ(host.liveHandles(), live - 1);
  EXPECT_EQ(host.strayDisposals, 0);

  // A handle the host cannot make leaves an empty slot, and the request
  // still succeeds.
  host.failNewHandle = true;
  // The switch refuses only allocations made through the handle suite, so text() still gets its
  // handle here. The old value shows that the effect writes null into the slot and does not merely
  // leave it.
  made = text("stale");
  EXPECT_EQ(request(PF_Arbitrary_NEW_FUNC, 3, [&](auto& e) { e.u.new_func_params.arbPH = &made; }), PF_Err_NONE);
  EXPECT_EQ(made, nullptr);
  host.failNewHandle = false;
  // A handle that cannot be locked reads as no text.
  host.failLock = true;
  // The handle is live and holds six letters, so a size of 1, the terminator alone, can only come
  // from the refused lock.
  EXPECT_EQ(sizeOf(text("locked")), 1u);
}

// An unknown selector gives the same error for the text (id 3) and for the audio path (id 0).
// Without the handle suite even a known request fails, and the slot keeps its null.
TEST_F(ArbitraryTest, RefusedRequests) {
  EXPECT_EQ(request(11, 3, [](auto&) {}), PF_Err_UNRECOGNIZED_PARAM_TYPE);
  EXPECT_EQ(request(11, 0, [](auto&) {}), PF_Err_UNRECOGNIZED_PARAM_TYPE);
  host.missingSuites.insert(kPFHandleSuite);
  EXPECT_EQ(request(PF_Arbitrary_NEW_FUNC, 3, [&](auto& e) { e.u.new_func_params.arbPH = &made; }),
            PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(made, nullptr);
}

// An audio path record is 1024 bytes whatever the path: four tag bytes and 1020 for the path, zero
// filled and including its terminator.
TEST_F(ArbitraryTest, AudioPathRecords) {
  const std::string zero = "AUP1" + std::string(1020, '\0');
  ASSERT_EQ(request(PF_Arbitrary_NEW_FUNC, 0, [&](auto& e) { e.u.new_func_params.arbPH = &made; }), PF_Err_NONE);
  EXPECT_EQ(host.bytes(made), zero);

  // Scanned from 2000 bytes, the first 1019 are kept and terminated.
  const std::string scanned(2000, 'p');
  ASSERT_EQ(request(PF_Arbitrary_SCAN_FUNC, 0, [&](auto& e) {
              // The room for letters is 1024 - 4 - 1 = 1019, so 981 of the 2000 bytes are dropped
              // and byte 1023 stays zero.
              e.u.scan_func_params.bufPC = scanned.data();
              e.u.scan_func_params.bytes_to_scanLu = 2000;
              e.u.scan_func_params.arbPH = &made;
            }),
            PF_Err_NONE);
  const std::string path = host.bytes(made);
  ASSERT_EQ(path.size(), 1024u);
  EXPECT_EQ(path.substr(4, 1019), std::string(1019, 'p'));
  EXPECT_EQ(path[1023], '\0');
  // Kept under another name because the unflatten requests below overwrite the slot.
  const PF_Handle record = made;

  A_u_long size = 0;
  ASSERT_EQ(request(PF_Arbitrary_FLAT_SIZE_FUNC, 0, [&](auto& e) {
              e.u.flat_size_func_params.arbH = nullptr;
              e.u.flat_size_func_params.flat_data_sizePLu = &size;
            }),
            PF_Err_NONE);
  // The size does not depend on the handle, so even a null one reports a whole record.
  EXPECT_EQ(size, 1024u);
  // One byte less than a record: the effect must refuse before it writes, leaving no partial copy
  // behind.
  std::string flat(1023, 'x');
  EXPECT_EQ(request(PF_Arbitrary_FLATTEN_FUNC, 0, [&](auto& e) {
              e.u.flatten_func_params.arbH = record;
              e.u.flatten_func_params.buf_sizeLu = 1023;
              e.u.flatten_func_params.flat_dataPV = flat.data();
            }),
            PF_Err_INTERNAL_STRUCT_DAMAGED);
  EXPECT_EQ(flat, std::string(1023, 'x'));

  // Data shorter than a record or without the tag reads as the zero record.
  for (const std::string& data : {std::string("AUP1/short"), "AUP2" + std::string(1020, 'q')}) {
    // The first input has the right tag but only 10 bytes; the second has the full 1024 bytes but
    // a wrong tag. Each condition is thus tested without the other.
    ASSERT_EQ(request(PF_Arbitrary_UNFLATTEN_FUNC, 0, [&](auto& e) {
                e.u.unflatten_func_params.buf_sizeLu = static_cast<A_u_long>(data.size());
                e.u.unflatten_func_params.flat_dataPV = data.data();
                e.u.unflatten_func_params.arbPH = &made;
              }),
              PF_Err_NONE);
    EXPECT_EQ(host.bytes(made), zero);
  }

  A_u_long printSize = 0;
  ASSERT_EQ(request(PF_Arbitrary_PRINT_SIZE_FUNC, 0, [&](auto& e) {
              e.u.print_size_func_params.arbH = record;
              e.u.print_size_func_params.print_sizePLu = &printSize;
            }),
            PF_Err_NONE);
  // 1019 letters and the terminator; the tag is not printed.
  EXPECT_EQ(printSize, 1020u);

  const HandleSuite suite = handleSuite(&host.in);
  // The tag is right, but the handle holds 14 bytes and not 1024, so the reader must give the zero
  // record and not read past the block.
  const AudioPathRecord read = readAudioPath(*suite, host.handleWith("AUP1/tmp/a.wav"));
  EXPECT_EQ(std::string(read.data(), read.size()), zero);
}

}  // namespace
}  // namespace orvelune::ae
