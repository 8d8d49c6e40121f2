/*
 * Turns each received message into one text line and appends it to the record file. describe()
 * builds the line from the header fields and the payload, which hexBytes() renders. record() hands
 * that line to recordText(), which stamps it with the milliseconds since the Recorder was built
 * and writes it under the mutex. open() must run first. With an empty path the file stays null, so
 * record() and recordText() write nothing.
 */
#include "recorder.h"

namespace camsim {

// The octets print in reverse order, wire[5] first. Seventeen characters plus the terminator fill
// the 18-byte buffer.
std::string macFromWire(const uint8_t wire[NTCP_MAC_ADDRESS_SIZE])
{
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", wire[5], wire[4], wire[3], wire[2], wire[1],
                  wire[0]);
    return text;
}

Recorder::~Recorder()
{
    if (file_ != nullptr)
        std::fclose(file_);
}

bool Recorder::open(const std::string &path, int32_t limit, std::string &error)
{
    limit_ = limit;
    if (path.empty())
        return true;
    file_ = std::fopen(path.c_str(), "a");
    if (file_ == nullptr) {
        error = "cannot open record file " + path;
        return false;
    }
    return true;
}

std::string Recorder::describe(const std::string &camera, const char *via, const std::string &peer,
                               const NTCPHeader_T &header, const uint8_t *payload, int32_t size, int32_t limit,
                               int32_t available, const std::string &extra)
{
    char head[256];
    const bool has_mac = (header.flags & NTCP_FLAG_MAC_ADDRESS) != 0;
    std::snprintf(head, sizeof head, "cam=%s via=%s peer=%s cmd=0x%X id=%d flags=0x%X error=%d mac=%s size=%d payload=",
                  camera.c_str(), via, peer.c_str(), static_cast<unsigned>(header.command), header.ntcp_id,
                  header.flags, header.error, has_mac ? macFromWire(header.mac_address).c_str() : "-",
                  payload != nullptr ? size : 0);
    // Takes available when it is non-negative and below limit, otherwise limit. Example: limit
    // 4096, size 100, available 10 shows 10 bytes, and hexBytes appends "..." because 10 < 100.
    const int32_t shown = available >= 0 && available < limit ? available : limit;
    return head + hexBytes(payload, size, shown) + (extra.empty() ? "" : " " + extra);
}

std::string Recorder::hexBytes(const uint8_t *payload, int32_t size, int32_t limit)
{
    if (payload == nullptr || size <= 0)
        return "-";
    static const char digits[] = "0123456789abcdef";
    const int32_t shown = size < limit ? size : limit;
    std::string line;
    // Two hex digits per byte, plus three for a possible "...".
    line.reserve(2 * static_cast<size_t>(shown) + 3);
    for (int32_t i = 0; i < shown; ++i) {
        line += digits[payload[i] >> 4];
        line += digits[payload[i] & 0xF];
    }
    if (shown < size)
        line += "...";
    return line;
}

void Recorder::record(const std::string &camera, const char *via, const std::string &peer, const NTCPHeader_T &header,
                      const uint8_t *payload, int32_t size, int32_t available, const std::string &extra)
{
    if (file_ == nullptr)
        return;
    recordText(describe(camera, via, peer, header, payload, size, limit_, available, extra));
}

void Recorder::recordText(const std::string &line)
{
    if (file_ == nullptr)
        return;
    // start_ is set when the Recorder is constructed, so t= counts from the start of the program's
    // recording, not from open().
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
    // Threads of several cameras may record at once. The lock keeps their lines whole, and the
    // flush makes each line visible to a reader of the file at once.
    std::lock_guard<std::mutex> lock(mutex_);
    std::fprintf(file_, "t=%lld %s\n", static_cast<long long>(ms), line.c_str());
    std::fflush(file_);
}

} // namespace camsim
