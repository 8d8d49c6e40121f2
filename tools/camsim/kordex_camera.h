// One KORDEX camera: its state, its "device.ini" and its answers to the datagram
// protocol on port 1003 (discovery, file read and write, reboot). The answers are
// whole messages here; kordex_server cuts them into datagrams.
#ifndef CAMSIM_KORDEX_CAMERA_H
#define CAMSIM_KORDEX_CAMERA_H

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "camera_config.h"

namespace camsim {

class Recorder;

namespace kordex {

constexpr uint32_t kCmdDiscover = 4096;
constexpr uint32_t kCmdReboot = 4098;
constexpr uint32_t kCmdReadFile = 4100;
constexpr uint32_t kCmdWriteFile = 4120;

// Error codes the camera puts into answers of its own accord.
constexpr uint32_t kErrorUnknownCommand = 1;
constexpr uint32_t kErrorNoSuchFile = 2;
constexpr uint32_t kErrorBadRequest = 3;

constexpr size_t kMessageHeaderSize = 24;

// A request message as it arrived: its header words and payload.
struct Request {
    uint32_t command = 0;
    uint32_t error = 0;
    std::vector<uint8_t> payload;
    std::array<uint8_t, 8> target{};
};

// What the camera does with a request.
struct Outcome {
    std::optional<std::vector<uint8_t>> answer; // the whole answer message; none: silence
    bool rebooted = false;                      // the network settings changed: rebind
};

// The request of a whole message; false when its header is not there.
bool parseRequest(const std::vector<uint8_t> &message, const std::array<uint8_t, 8> &target, Request &request);

// The camera's starting device.ini (CR LF lines, comments, several sections,
// keys in mixed letter case).
std::string defaultDeviceIni(const CameraConfig &config);

class Camera final {
public:
    Camera(CameraConfig config, int index, Recorder &recorder);

    std::string ip() const;
    CameraConfig snapshot() const;
    // Whether a request's target is this camera: its own MAC, or all 0xFF (or, for a camera
    // that answers for another, that camera's MAC).
    bool addressedBy(const std::array<uint8_t, 8> &target) const;
    // The target bytes its answer to a request of that target names: its own MAC, or the MAC
    // it answers for when the request was addressed there.
    std::array<uint8_t, 8> answerTarget(const std::array<uint8_t, 8> &requestTarget) const;

    // Records the request and gives the answer (or none, as the camera misbehaves).
    Outcome handle(const Request &request, const std::string &peer);

private:
    std::vector<uint8_t> discoveryItems(const CameraConfig &state) const;
    void applyNetworkSettings();
    bool rebooting() const; // mutex_ held

    mutable std::mutex mutex_;
    CameraConfig config_;
    int variant_;
    std::string device_ini_;
    std::array<uint8_t, 8> wire_mac_{};
    std::optional<std::array<uint8_t, 8>> answer_as_; // the MAC it answers for besides its own
    Recorder &recorder_;
    std::chrono::steady_clock::time_point reboot_until_{};
};

} // namespace kordex
} // namespace camsim

#endif
