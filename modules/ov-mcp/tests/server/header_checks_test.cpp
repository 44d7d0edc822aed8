// The text rules of the request checks, case by case.
#include <gtest/gtest.h>

#include <cstring>

#include "ov_mcp/server.h"
#include "request_head.h"

namespace ov_mcp::server {
namespace {

// Each value is paired with its expected verdict. The name must match as a whole once the port is
// off: "localhost:80x" fails on its port and "localhost.example" on its tail, which a prefix
// comparison would let through. The bare "::1" passes although its colons could be taken for a
// port separator.
TEST(HeaderChecks, HostsAreLoopbackNamesOnly) {
  const std::pair<const char*, bool> cases[] = {
      {"localhost", true},    {"LOCALHOST:9999", true},
      {"127.0.0.1", true},    {"127.0.0.1:8765", true},
      {"[::1]:8765", true},   {"[::1]", true},
      {"::1", true},          {"user@localhost:80", true},
      {"localhost:", true},   {"", false},
      {"localhost.", false},  {"localhost.example", false},
      {"127.0.0.2", false},   {"0.0.0.0", false},
      {"[::2]", false},       {"localhost:80x", false},
      {"local host", false},  {"localhost/x", false},
      {"[::1", false},        {":8765", false},
      {"evil@[::1]x", false},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(local_host(value), expected) << value;
}

TEST(HeaderChecks, OriginsNeedASchemeAndALoopbackAuthority) {
  const std::pair<const char*, bool> cases[] = {
      {"http://localhost:3000", true},
      {"https://127.0.0.1", true},
      {"app://[::1]:5", true},
      {"http://localhost/path", true},
      {"", false},
      {"null", false},
      {"localhost:3000", false},
      {"//localhost", false},
      {"http://", false},
      {"http://evil.example", false},
      {"file:///x", false},
      {"1http://localhost", false},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(local_origin(value), expected) << value;
}

TEST(HeaderChecks, ContentLengthIsDigitsOnly) {
  EXPECT_EQ(content_length("12"), 12u);
  EXPECT_EQ(content_length("0"), 0u);
  // This is 2^64 - 1, the largest value that fits. The number one higher, in the list below, must
  // give no result instead of wrapping round to 0.
  EXPECT_EQ(content_length("18446744073709551615"), 18446744073709551615ull);
  for (const char* bad : {"", "+", "-", "-1", "+12", "+40", "1 2", " 1", "0x10", "1e3", "18446744073709551616", "++1"})
    EXPECT_FALSE(content_length(bad)) << bad;
}

TEST(HeaderChecks, VisibleAsciiAllowsTabs) {
  EXPECT_TRUE(visible_ascii("a\tb ~"));
  EXPECT_FALSE(visible_ascii("caf\xc3\xa9"));
  // The length is passed explicitly because a plain C string would end at the NUL, and only "a"
  // would be checked.
  EXPECT_FALSE(visible_ascii(std::string_view("a\0b", 3)));
}

TEST(RequestHead, FieldsKeepTheirValuesAndConnectionRules) {
  // The head is handed over without its closing blank line. The spaces around "a" are there to be
  // trimmed.
  const auto head =
      parse_request_head("POST /mcp?x HTTP/1.1\r\nHost:  a \r\ncontent-length: +3\r\nConnection: x, Close");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->method, "POST");
  EXPECT_EQ(head->target, "/mcp?x");
  // The parser keeps "+3" as it came; refusing the plus sign is left to content_length.
  EXPECT_EQ(head->values("Content-Length"), std::vector<std::string_view>{"+3"});
  EXPECT_EQ(head->values("HOST"), std::vector<std::string_view>{"a"});
  EXPECT_FALSE(head->keeps_alive());
  // HTTP/1.1 stays open unless told to close, HTTP/1.0 closes unless told to keep alive.
  EXPECT_TRUE(parse_request_head("GET / HTTP/1.1")->keeps_alive());
  EXPECT_FALSE(parse_request_head("GET / HTTP/1.0")->keeps_alive());
  EXPECT_TRUE(parse_request_head("GET / HTTP/1.0\r\nConnection: keep-alive")->keeps_alive());
  for (const char* bad : {"GET /", "GET  / HTTP/1.1", "GET / HTTP/2", "GET / HTTP/1.1\r\n folded: x",
                          "GET / HTTP/1.1\r\nno colon", "GET / HTTP/1.1\r\nbad name: x", "GET / HTTP/1.1\r\n: x"})
    EXPECT_FALSE(parse_request_head(bad)) << bad;
}

TEST(PeerOwner, FoundInEitherSocketTable) {
  // 127.0.0.1 as stored in memory, printed the kernel's way.
  std::uint32_t loopback = 0;
  const unsigned char bytes[4] = {127, 0, 0, 1};
  // Copying the bytes keeps them in network order inside the integer, whatever the host's byte
  // order. A little-endian machine then prints 0100007F.
  std::memcpy(&loopback, bytes, sizeof loopback);
  const std::string header =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
  char own[16];
  std::snprintf(own, sizeof own, "%08X", loopback);
  // Row 0 is a listening socket (state 0A) of user 1000 on the same address; row 1 is the
  // connection (state 01) of user 1001. The lookup has to pick by both ends, not by address alone.
  const std::string v4 = header + "   0: " + own +
                         ":1F40 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000 0 1\n" + "   1: " + own +
                         ":D431 " + own + ":2D4D 01 00000000:00000000 00:00000000 00000000  1001 0 2\n";
  EXPECT_EQ(socket_owner(v4, loopback, 0xD431, loopback, 0x2D4D), 1001u);
  // One port off (D432 for D431) matches no row, so there is no owner.
  EXPECT_FALSE(socket_owner(v4, loopback, 0xD432, loopback, 0x2D4D));

  std::uint32_t mapped = 0;
  // These four bytes are the third word of an IPv4-mapped IPv6 address, ::ffff:127.0.0.1.
  const unsigned char mapped_bytes[4] = {0, 0, 0xff, 0xff};
  std::memcpy(&mapped, mapped_bytes, sizeof mapped);
  char mapped_text[9];
  std::snprintf(mapped_text, sizeof mapped_text, "%08X", mapped);
  // Sixteen zeros for the first two words, then the mapped marker and the IPv4 word, make the 32
  // digits of an IPv6 table entry.
  const std::string six = std::string("0000000000000000") + mapped_text + own;
  const std::string v6 =
      header + "   0: " + six + ":D431 " + six + ":2D4D 01 00000000:00000000 00:00000000 00000000     0 0 3\n";
  // User 0 is a real answer here, distinct from the empty result for no match.
  EXPECT_EQ(socket_owner(v6, loopback, 0xD431, loopback, 0x2D4D), 0u);
}

}  // namespace
}  // namespace ov_mcp::server
