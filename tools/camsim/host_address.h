// The addresses of the camera host for cameras that move: a camera that takes a new
// address answers from it, so the address must be one of this host's. camsim puts an
// address on an interface only inside 198.18.0.0/15, the range set aside for network
// tests, so that a simulated camera never claims an address of a real network.
#ifndef CAMSIM_HOST_ADDRESS_H
#define CAMSIM_HOST_ADDRESS_H

#include <cstdint>
#include <string>

namespace camsim {

// Whether the host-order address lies in 198.18.0.0/15.
bool inTestRange(uint32_t address);

// Makes `address` one of this host's, so that sockets can be bound to it: nothing to
// do when it is already; otherwise, inside 198.18.0.0/15 only, it is added to the
// interface that holds `home` (the camera's first address), with that address's prefix.
// False with a reason when the address cannot be had.
bool takeAddress(const std::string &address, const std::string &home, std::string &error);

} // namespace camsim

#endif
