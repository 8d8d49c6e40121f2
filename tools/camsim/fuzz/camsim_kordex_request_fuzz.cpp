// A KORDEX camera taking whatever datagrams arrive on port 1003: the requests joined
// from them, then handled, and the answers cut into datagrams again.
// Input: runs of (length byte x 8, sender byte, datagram).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kordex_camera.h"
#include "kordex_wire.h"
#include "recorder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static camsim::Recorder recorder;
    camsim::CameraConfig config;
    config.family = "kordex";
    config.ip = "198.18.1.10";
    config.mac = "00:50:C2:52:01:0A";
    config.netbios = "KORDEX-001";
    camsim::kordex::Camera camera(config, static_cast<int>(size % 3), recorder);
    camsim::kordex::RequestAssembler requests;
    size_t at = 0;
    while (at + 2 <= size) {
        const size_t length = static_cast<size_t>(data[at]) * 8;
        const uint64_t sender = data[at + 1] % 4;
        at += 2;
        const size_t n = length < size - at ? length : size - at;
        // An exact-size copy: a read past the datagram is caught.
        const std::vector<uint8_t> datagram(data + at, data + at + n);
        at += n;
        const auto joined = requests.feed(sender, datagram.data(), datagram.size());
        camsim::kordex::Request request;
        if (!joined || !camsim::kordex::parseRequest(joined->message, joined->target, request))
            continue;
        const auto outcome = camera.handle(request, "fuzz");
        if (!outcome.answer)
            continue;
        const uint8_t target[8] = {};
        for (const auto &d : camsim::kordex::cutIntoDatagrams(*outcome.answer, 1 + data[0] % 1440, target))
            if (d.size() > 1472)
                std::abort();
    }
    return 0;
}
