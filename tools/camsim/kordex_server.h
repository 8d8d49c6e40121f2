// The KORDEX family's network service: one UDP socket on the camera host's wildcard
// address hears the requests broadcast to port 1003 for every camera; each camera
// answers from a socket on its own address, its answer cut into datagrams.
#ifndef CAMSIM_KORDEX_SERVER_H
#define CAMSIM_KORDEX_SERVER_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "camera_family.h"

namespace camsim {

constexpr uint16_t kKordexPort = 1003;

std::unique_ptr<CameraFamily> makeKordexFamily(std::vector<CameraConfig> cameras, Recorder &recorder);

// The datagrams that carry `message` to a PC: pieces of at most `piece` bytes (1440
// at most), each behind the 32-byte datagram header with `target` in its last 8 bytes.
std::vector<std::vector<uint8_t>> kordexDatagrams(const std::vector<uint8_t> &message, size_t piece,
                                                  const uint8_t target[8]);

} // namespace camsim

#endif
