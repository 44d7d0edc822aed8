/*
 * Checks the OSC codec byte by byte in both directions. Datagrams are put together from small
 * helpers: str() adds terminator and padding, raw() leaves the bytes as they are, so broken input
 * is as easy to write as valid input. Reading a packet is tolerant and delivers the part it
 * understood, decoding a single message is strict, and encoding refuses what the format cannot
 * carry.
 */
#include <gtest/gtest.h>

#include "osc_bytes.h"
#include "ov_osc/codec.h"

namespace ov_osc {
namespace {

using namespace ov_osc::testing;

std::vector<Message> read_packet(const Bytes& datagram) {
  std::vector<Message> messages;
  codec::packet(datagram, 0, messages);
  return messages;
}

// A message nested `depth` bundles deep.
Bytes nested(const Bytes& message, int depth) {
  // Depth 0 is the bare message. The tests below pin the limit from both sides: seven levels are
  // read, eight yield nothing.
  Bytes packet = message;
  for (int i = 0; i < depth; ++i) packet = bundle({packet});
  return packet;
}

const Bytes kPing = bytes({str("/ping"), str(",")});

TEST(CodecPacket, UnreadableDatagramsYieldNothing) {
  // The 16-byte case is a whole header without elements; three more bytes are too few for an
  // element's 32-bit size. A size of zero ends the reading, so the ping behind it is not delivered
  // either.
  const struct {
    const char* name;
    Bytes datagram;
  } cases[] = {
      {"empty", {}},
      {"bundle of 16 bytes", bytes({raw(std::string_view("#bundle\0", 8)), i64(1)})},
      {"bundle of 19 bytes", bytes({raw(std::string_view("#bundle\0", 8)), i64(1), Bytes{0, 0, 0}})},
      {"no leading slash", bytes({str("ping"), str(",i"), i32(1)})},
      {"address without terminator", raw("/ping")},
      {"bundle element of size zero", bytes({bundle({}), u32(0), kPing})},
      {"nested eight bundles deep", nested(kPing, 8)},
  };
  for (const auto& c : cases) EXPECT_TRUE(read_packet(c.datagram).empty()) << c.name;
}

TEST(CodecPacket, ReadsWhatCanBeRead) {
  // The byte 0xff cannot occur in UTF-8. It comes back as U+FFFD, the bytes ef bf bd, and the rest
  // of the address is kept.
  const Bytes bad_utf8_address = bytes({raw("/a"), Bytes{0xff}, raw("b"), Bytes{0, 0, 0, 0}, str(",")});
  // Arguments are kept up to the first unreadable one, so ,ifs with a cut string still gives the
  // int and the float. Kinds that become Nil still use up their bytes, or the int after a MIDI
  // value would be misread. A time tag is read as one 64-bit number: 1 * 2^32 + 2 = 4294967298.
  const struct {
    const char* name;
    Bytes datagram;
    std::vector<Message> expected;
  } cases[] = {
      {"clean message", bytes({str("/orvelune/param/bloom"), str(",f"), f32(1.5f)}),
       {{"/orvelune/param/bloom", {1.5f}}}},
      {"every delivered kind",
       bytes({str("/k"), str(",ifsbhdTFN"), i32(-7), f32(0.25f), str("text"), blob({1, 2, 3}), i64(-5), f64(2.5)}),
       {{"/k", {std::int32_t{-7}, 0.25f, std::string("text"), Blob{{1, 2, 3}}, std::int64_t{-5}, 2.5, true, false,
                Nil{}}}}},
      {"no type tags", bytes({str("/x")}), {{"/x", {}}}},
      {"type tags without terminator", bytes({str("/x"), raw(",f")}), {{"/x", {}}}},
      {"string argument cut short", bytes({str("/x"), str(",ifs"), i32(3), f32(2), raw("abc")}),
       {{"/x", {std::int32_t{3}, 2.0f}}}},
      {"array markers end the arguments", bytes({str("/x"), str(",f[f]"), f32(1), f32(2)}), {{"/x", {1.0f}}}},
      {"time tag becomes int64", bytes({str("/x"), str(",t"), Bytes{0, 0, 0, 1, 0, 0, 0, 2}}),
       {{"/x", {std::int64_t{4294967298}}}}},
      {"symbol goes through the tolerant reader", bytes({str("/x"), str(",Si"), str("sym"), i32(7)}),
       {{"/x", {std::string("sym"), std::int32_t{7}}}}},
      {"char and infinitum become nil", bytes({str("/x"), str(",cI"), u32('A')}), {{"/x", {Nil{}, Nil{}}}}},
      {"colour and MIDI become nil", bytes({str("/x"), str(",rmi"), u32(0xff0000ff), u32(0x90403c64), i32(4)}),
       {{"/x", {Nil{}, Nil{}, std::int32_t{4}}}}},
      {"trailing bytes are ignored", bytes({str("/x"), str(",i"), i32(9), Bytes{1, 2, 3, 4, 5}}),
       {{"/x", {std::int32_t{9}}}}},
      {"unreadable string in the middle", bytes({str("/x"), str(",sis"), raw("a\xff"), Bytes{0, 0}, i32(1)}),
       {{"/x", {}}}},
      {"invalid UTF-8 in the address", bad_utf8_address, {{"/a\xef\xbf\xbd" "b", {}}}},
      {"bundle of two messages",
       bundle({bytes({str("/a"), str(",i"), i32(1)}), bytes({str("/b"), str(",s"), str("two")})}),
       {{"/a", {std::int32_t{1}}}, {"/b", {std::string("two")}}}},
      {"second element longer than the rest",
       bytes({bundle({bytes({str("/a"), str(",")})}), u32(400), str("/b"), str(",")}), {{"/a", {}}}},
      {"element sizes need not be multiples of four", bundle({Bytes{'/', 'a', 0}, bytes({str("/b"), str(",")})}),
       {{"/a", {}}, {"/b", {}}}},
      {"nested seven bundles deep", nested(kPing, 7), {{"/ping", {}}}},
      {"messages of nested bundles in order",
       bundle({bundle({bytes({str("/1"), str(",")})}), bytes({str("/2"), str(",")}), bundle({str("/3")})}),
       {{"/1", {}}, {"/2", {}}, {"/3", {}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(read_packet(c.datagram), c.expected) << c.name;
}

TEST(CodecMessage, StrictReadingRefusesRatherThanGuesses) {
  // The packet reader above accepts the first case as a message without arguments; here it is an
  // error. The long blob claims 8 bytes where 4 are left.
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"missing type tags", str("/x")},
      {"unknown tag", bytes({str("/x"), str(",[")})},
      {"blob longer than the packet", bytes({str("/x"), str(",b"), u32(8), Bytes{1, 2, 3, 4}})},
      {"negative blob size", bytes({str("/x"), str(",b"), i32(-4)})},
      {"string without padding", bytes({str("/x"), str(",s"), raw("abcd")})},
      {"int64 cut short", bytes({str("/x"), str(",h"), i32(1)})},
  };
  for (const auto& c : cases) EXPECT_FALSE(codec::decode_message(c.bytes)) << c.name;
}

TEST(CodecEncode, OneMessageAloneOtherwiseAnImmediateBundle) {
  const Message one{"/orvelune/look", {std::int32_t{2}}};
  auto single = encode({one});
  ASSERT_TRUE(single);
  EXPECT_EQ(*single, bytes({str("/orvelune/look"), str(",i"), i32(2)}));

  const Bytes header = bytes({raw(std::string_view("#bundle\0", 8)), Bytes{0, 0, 0, 0, 0, 0, 0, 1}});
  auto none = encode({});
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, header);

  auto two = encode({one, {"/b", {}}});
  ASSERT_TRUE(two);
  // Element sizes include padding: the 14 characters of the address take 16 bytes with the
  // terminator, the tags 4 and the int 4, which makes 24.
  EXPECT_EQ(*two, bytes({header, u32(24), str("/orvelune/look"), str(",i"), i32(2), u32(8), str("/b"), str(",")}));
}

TEST(CodecEncode, RepliesReadBackUnchanged) {
  // 2^40 does not fit into 32 bits, so the int64 must stay wide, and the 5-byte blob must come
  // back without its padding. Sending the message twice takes the bundle path.
  const Message message{"/orvelune/param/bloom",
                        {1.5f, std::int32_t{-3}, std::string("Intro"), std::int64_t{1} << 40, 0.125, true, false,
                         Nil{}, Blob{{9, 8, 7, 6, 5}}}};
  auto encoded = encode({message, message});
  ASSERT_TRUE(encoded);
  EXPECT_EQ(read_packet(*encoded), (std::vector<Message>{message, message}));
}

TEST(CodecEncode, RefusesWhatTheWireCannotCarry) {
  EXPECT_FALSE(encode({{"no-slash", {}}}));
  // A null ends a string on the wire, so the text after it would be lost. The explicit length
  // keeps the null in the test value.
  EXPECT_FALSE(encode({{"/x", {std::string("a\0b", 3)}}}));
  auto in_bundle = encode({{"/ok", {}}, {std::string("/a\0b", 4), {}}});
  ASSERT_FALSE(in_bundle);
  EXPECT_FALSE(in_bundle.error().empty());
}

}  // namespace
}  // namespace ov_osc
