#include "kordex_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <thread>

#include "host_address.h"
#include "job_queue.h"
#include "kordex_camera.h"
#include "kordex_wire.h"
#include "recorder.h"
#include "runtime/byte_order.h"
#include "transport/cross_socket.h"

namespace camsim {

namespace {

using kordex::Camera;
using kordex::Request;

using kordex::kMaxPiece;
using kordex::kPacketHeaderSize;

std::string peerText(const sockaddr_in &peer)
{
    char ip[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(ntohs(peer.sin_port));
}

// Stray datagrams of the kinds a careless receiver would take for an answer: too
// short for a header, PacketSize 0, PacketSize past the datagram, PacketSize below 32.
std::vector<uint8_t> garbageDatagram(int kind, const std::vector<uint8_t> &answer, const uint8_t target[8])
{
    if (kind == 0)
        return std::vector<uint8_t>(12, 0xEE);
    const size_t piece = std::min<size_t>(answer.size(), kMaxPiece);
    const uint32_t sizes[] = {0, static_cast<uint32_t>(kPacketHeaderSize + piece + 4096), 20};
    std::vector<uint8_t> d = kordex::packetHeader(1, 0, sizes[kind - 1], static_cast<uint32_t>(answer.size()), target);
    d.insert(d.end(), answer.begin(), answer.begin() + static_cast<std::ptrdiff_t>(piece));
    return d;
}

// The first `bytes` bytes of an answer announced one byte longer, in pieces of `piece`
// bytes: the datagram that would finish it never comes.
std::vector<std::vector<uint8_t>> unfinishedDatagrams(size_t bytes, size_t piece, const uint8_t target[8])
{
    const size_t pieces = (bytes + piece - 1) / piece;
    std::vector<std::vector<uint8_t>> datagrams;
    for (size_t i = 0, at = 0; i < pieces; ++i, at += piece) {
        const size_t size = std::min(piece, bytes - at);
        std::vector<uint8_t> d = kordex::packetHeader(static_cast<uint32_t>(pieces + 1), static_cast<uint32_t>(i),
                                                      static_cast<uint32_t>(kPacketHeaderSize + size),
                                                      static_cast<uint32_t>(bytes + 1), target);
        d.resize(d.size() + size, 0x5A);
        datagrams.push_back(std::move(d));
    }
    return datagrams;
}

struct Job {
    Request request;
    sockaddr_in peer{};
};

class KordexFamily final : public CameraFamily {
public:
    KordexFamily(std::vector<CameraConfig> configs, Recorder &recorder) : recorder_(recorder)
    {
        int index = 0;
        for (auto &c : configs)
            slots_.push_back(std::make_unique<Slot>(std::move(c), index++, recorder));
    }
    ~KordexFamily() override { stop(); }

    const char *name() const override { return "kordex"; }
    bool start(std::string &error) override;
    void stop() override;

private:
    struct Slot {
        Slot(CameraConfig config, int index, Recorder &recorder)
            : camera(std::move(config), index, recorder), home_ip(camera.ip()), bound_ip(home_ip)
        {
        }
        Camera camera;
        const std::string home_ip; // its first address: the interface it is on takes the new ones
        // The socket its answers leave from, on its address (used by its own thread only);
        // null: the camera has no address it can use.
        CrossSocket_T *reply_socket = nullptr;
        std::string bound_ip;
        JobQueue<Job> jobs;
        std::thread worker;
    };

    void receive();
    void dispatch(const std::vector<uint8_t> &message, const std::array<uint8_t, 8> &target, const sockaddr_in &from);
    void serve(Slot &slot);
    bool pause(Slot &slot, int32_t ms);
    void answer(Slot &slot, const std::vector<uint8_t> &message, const sockaddr_in &peer, const uint8_t target[8]);
    void rebind(Slot &slot);

    Recorder &recorder_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::atomic<bool> stopping_{false};
    CrossSocket_T *broadcast_socket_ = nullptr;
    std::thread receive_thread_;
};

bool KordexFamily::start(std::string &error)
{
    // The wildcard address is the only one that hears 255.255.255.255.
    if (crossSocket_OpenSocket("0.0.0.0", kKordexPort, CROSS_SOCKET_UDP, 0, &broadcast_socket_, 0, 0) != NTCP_OK) {
        error = "cannot bind UDP port " + std::to_string(kKordexPort);
        return false;
    }
    for (auto &slot : slots_) {
        if (crossSocket_OpenSocket(slot->bound_ip.c_str(), 0, CROSS_SOCKET_UDP, 0, &slot->reply_socket, 0, 0) !=
            NTCP_OK) {
            error = "cannot bind a UDP socket to " + slot->bound_ip + " (is the address on this host?)";
            stop();
            return false;
        }
    }
    for (auto &slot : slots_)
        slot->worker = std::thread([this, s = slot.get()] { serve(*s); });
    receive_thread_ = std::thread([this] { receive(); });
    return true;
}

void KordexFamily::stop()
{
    stopping_ = true;
    if (receive_thread_.joinable())
        receive_thread_.join();
    for (auto &slot : slots_) {
        slot->jobs.wakeAll();
        if (slot->worker.joinable())
            slot->worker.join();
        if (slot->reply_socket != nullptr)
            crossSocket_CloseSocket(&slot->reply_socket);
    }
    if (broadcast_socket_ != nullptr)
        crossSocket_CloseSocket(&broadcast_socket_);
}

void KordexFamily::receive()
{
    uint8_t datagram[CROSS_SOCKET_READ_SIZE];
    kordex::RequestAssembler requests;
    while (!stopping_) {
        int32_t length = 0;
        sockaddr_in from{};
        if (crossSocket_ReadFromSocket(broadcast_socket_, 100, datagram, &length, &from) != NTCP_OK || length <= 0)
            continue;
        const uint64_t sender = static_cast<uint64_t>(from.sin_addr.s_addr) << 16 | from.sin_port;
        if (auto joined = requests.feed(sender, datagram, static_cast<size_t>(length)))
            dispatch(joined->message, joined->target, from);
    }
}

void KordexFamily::dispatch(const std::vector<uint8_t> &message, const std::array<uint8_t, 8> &target,
                            const sockaddr_in &from)
{
    Job job;
    job.peer = from;
    if (!kordex::parseRequest(message, target, job.request))
        return;
    for (auto &slot : slots_) {
        if (!slot->camera.addressedBy(target))
            continue;
        slot->jobs.push(job);
    }
}

// Waits `ms`, or less when camsim stops; false when stopping.
bool KordexFamily::pause(Slot &slot, int32_t ms)
{
    return slot.jobs.pause(ms, stopping_);
}

// Each camera answers on a thread of its own, so that a late camera holds up no other.
void KordexFamily::serve(Slot &slot)
{
    for (;;) {
        Job job;
        if (!slot.jobs.pop(job, stopping_))
            return;
        const int32_t delay = slot.camera.snapshot().misbehave.delay_ms;
        if (delay > 0 && !pause(slot, delay))
            return;
        const kordex::Outcome outcome = slot.camera.handle(job.request, peerText(job.peer));
        if (outcome.answer) {
            // A flooding camera sends its answer again and again, at once or spread out.
            const Misbehaviour m = slot.camera.snapshot().misbehave;
            const int32_t copies = m.flood > 1 ? m.flood : 1;
            const auto named = slot.camera.answerTarget(job.request.target);
            for (int32_t i = 0; i < copies; ++i) {
                if (i > 0 && m.flood_interval_ms > 0 && !pause(slot, m.flood_interval_ms))
                    return;
                answer(slot, *outcome.answer, job.peer, named.data());
            }
        }
        if (outcome.rebooted)
            rebind(slot);
    }
}

void KordexFamily::answer(Slot &slot, const std::vector<uint8_t> &message, const sockaddr_in &peer,
                          const uint8_t target[8])
{
    char ip[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof ip);
    if (slot.reply_socket == nullptr || crossSocket_ConnectSocket(slot.reply_socket, ip, ntohs(peer.sin_port), 0) != NTCP_OK)
        return;
    const CameraConfig state = slot.camera.snapshot();
    const Misbehaviour &m = state.misbehave;
    std::vector<std::vector<uint8_t>> datagrams;
    for (int32_t g = 0; g < m.garbage; ++g)
        datagrams.push_back(garbageDatagram(g % 4, message, target));
    const size_t piece = m.split_bytes > 0 ? std::min<size_t>(static_cast<size_t>(m.split_bytes), kMaxPiece) : kMaxPiece;
    if (m.unfinished_bytes > 0) {
        for (auto &d : unfinishedDatagrams(static_cast<size_t>(m.unfinished_bytes), piece, target))
            datagrams.push_back(std::move(d));
    } else {
        auto answer = kordex::cutIntoDatagrams(message, piece, target);
        if (m.duplicate_datagram >= 0 && static_cast<size_t>(m.duplicate_datagram) < answer.size())
            answer.insert(answer.begin() + m.duplicate_datagram, answer[static_cast<size_t>(m.duplicate_datagram)]);
        for (auto &d : answer)
            datagrams.push_back(std::move(d));
    }
    for (size_t i = 0; i < datagrams.size(); ++i) {
        crossSocket_WriteToSocket(slot.reply_socket, datagrams[i].data(), static_cast<int32_t>(datagrams[i].size()));
        // The first datagram to a PC starts its address resolution, which keeps only a few
        // datagrams waiting: the rest of a long answer follows once it is done. A long run
        // pauses now and then, so that the PC's socket keeps every datagram.
        if ((i == 0 && datagrams.size() > 1) || (i % 8 == 7))
            std::this_thread::sleep_for(std::chrono::milliseconds(i == 0 ? 2 : 1));
    }
}

// After a reboot the camera answers from its new address only. A camera whose address
// cannot be had is silent until a reboot gives it one.
void KordexFamily::rebind(Slot &slot)
{
    const std::string ip = slot.camera.ip();
    if (ip == slot.bound_ip)
        return;
    CrossSocket_T *socket = nullptr;
    std::string error;
    if (!takeAddress(ip, slot.home_ip, error))
        recorder_.recordText("cam=" + slot.bound_ip + " move to " + ip + " failed: " + error);
    else if (crossSocket_OpenSocket(ip.c_str(), 0, CROSS_SOCKET_UDP, 0, &socket, 0, 0) != NTCP_OK)
        recorder_.recordText("cam=" + slot.bound_ip + " move to " + ip + " failed: cannot bind there");
    else
        recorder_.recordText("cam=" + slot.bound_ip + " moved to " + ip);
    if (slot.reply_socket != nullptr)
        crossSocket_CloseSocket(&slot.reply_socket);
    slot.reply_socket = socket;
    slot.bound_ip = ip;
}

} // namespace

std::unique_ptr<CameraFamily> makeKordexFamily(std::vector<CameraConfig> cameras, Recorder &recorder)
{
    return std::make_unique<KordexFamily>(std::move(cameras), recorder);
}

} // namespace camsim
