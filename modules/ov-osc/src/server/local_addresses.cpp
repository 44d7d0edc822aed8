/*
 * Lists this machine's IPv4 addresses as text. The system's interface list is copied into plain
 * records first, so the selection works without any system call.
 */
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>

#include "ov_osc/server.h"

namespace ov_osc::local_addresses {

std::vector<std::string> choose(const std::vector<InterfaceAddress>& listed) {
  std::vector<std::string> wired;
  std::vector<std::string> others;
  for (const InterfaceAddress& entry : listed) {
    // Addresses in 169.254.x.x are left out, as are loopback interfaces and those that are down.
    const bool link_local = entry.ipv4[0] == 169 && entry.ipv4[1] == 254;
    if (!entry.up || entry.loopback || link_local) continue;
    (entry.interface.starts_with("en") ? wired : others).push_back(IpAddress::v4(entry.ipv4).text());
  }
  // Interfaces whose names start with "en" win; the others are returned only when there are none
  // of those.
  return wired.empty() ? others : wired;
}

std::vector<std::string> local_addresses() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return {};
  std::vector<InterfaceAddress> listed;
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    // An interface can be listed without an address, so the pointer is tested before the family is
    // read.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    InterfaceAddress address;
    address.interface = entry->ifa_name ? entry->ifa_name : "";
    std::memcpy(address.ipv4.data(), &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, 4);
    address.up = (entry->ifa_flags & IFF_UP) != 0;
    address.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
    listed.push_back(std::move(address));
  }
  ::freeifaddrs(list);
  return choose(listed);
}

}  // namespace ov_osc::local_addresses
