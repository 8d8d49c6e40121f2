// The KIVO family: every camera hears the multicast greeting on 239.192.13.230 port
// 4800 and answers it with one text datagram from its own address to the greeting's
// source address and port.
#ifndef CAMSIM_KIVO_SERVER_H
#define CAMSIM_KIVO_SERVER_H

#include <memory>
#include <string>
#include <vector>

#include "camera_family.h"

namespace camsim {

// What a KIVO camera answers to a greeting: its settings' whole answer, or the usual
// "S/N: ..., MAC: ..., Model: ..." lines.
std::string kivoAnswer(const CameraConfig &camera);

std::unique_ptr<CameraFamily> makeKivoFamily(std::vector<CameraConfig> cameras, Recorder &recorder);

} // namespace camsim

#endif
