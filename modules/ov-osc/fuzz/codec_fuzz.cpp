// Received datagrams come from anyone on the network: reading one must never
// crash, and whatever it yields must encode and read back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "ov_osc/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> datagram(data, size);
  (void)ov_osc::codec::decode_message(datagram);

  std::vector<ov_osc::Message> messages;
  ov_osc::codec::packet(datagram, 0, messages);
  auto encoded = ov_osc::encode(messages);
  if (!encoded) std::abort();
  std::vector<ov_osc::Message> again;
  ov_osc::codec::packet(*encoded, 0, again);
  if (again.size() != messages.size()) std::abort();
  auto reencoded = ov_osc::encode(again);
  if (!reencoded || *reencoded != *encoded) std::abort();
  return 0;
}
