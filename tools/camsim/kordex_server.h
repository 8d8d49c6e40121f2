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

} // namespace camsim

#endif
