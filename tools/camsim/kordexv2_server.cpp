#include "kordexv2_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>

#include "client/ntcp_common.h"
#include "host_address.h"
#include "job_queue.h"
#include "kivo_server.h"
#include "kordex_server.h"
#include "kordexv2_camera.h"
#include "recorder.h"
#include "runtime/byte_order.h"
#include "sim_options.h"
#include "text_util.h"
#include "transport/cross_socket.h"
#include "transport/mirovant.h"
#include "transport/protocols.h"
#include "update_upload.h"

namespace camsim {

namespace {

using kordexv2::Camera;
using kordexv2::Replier;
using kordexv2::Request;

// How long a connection waits for the rest of a message once it has begun.
constexpr int32_t kReceiveTimeoutMs = 5000;
constexpr int32_t kTbpHeaderSize = TBP_HEADER_SIZE;
constexpr int32_t kTbpDataSize = TBP_MAX_PACKET_DATA;

// The payload size a Malformed::Huge header claims.
constexpr int32_t kHugePayload = 0x7FFFFFF8;

// The command header of `header` as the library writes it, then spoilt as asked:
// a wrong first magic for Malformed::Header, a huge payload size for Malformed::Huge.
std::vector<uint8_t> encodeHeader(NTCPHeader_T header, int32_t payload_size, Malformed how)
{
    std::vector<uint8_t> bytes(NTCP_SEND_HEADER_BUFFER_SIZE);
    int32_t length = 0;
    if (payload_size > 0 && how == Malformed::Huge)
        payload_size = kHugePayload;
    if (payload_size > 0) {
        header.flags |= NTCP_FLAG_PAYLOAD_SIZE;
        header.payload_size = payload_size;
    }
    const int32_t r = (header.flags & NTCP_FLAG_NTCP_ID) != 0
                          ? NTCP_SetCommandHeader(bytes.data(), &length, static_cast<int32_t>(bytes.size()), &header)
                          : MV_SetCommandHeader(bytes.data(), &length, static_cast<int32_t>(bytes.size()),
                                                header.command, header.sender, header.receiver, header.error,
                                                payload_size);
    if (r != NTCP_OK)
        return {};
    bytes.resize(static_cast<size_t>(length));
    if (how == Malformed::Header)
        le32_store(bytes.data(), 0x0BADC0DEu);
    return bytes;
}

// Payload bytes that a spoilt answer carries: half of them when it is truncated.
int32_t bytesSent(const uint8_t *payload, int32_t size, Malformed how)
{
    if (payload == nullptr || size <= 0)
        return 0;
    return how == Malformed::Truncated ? (size / 2) & ~3 : size;
}

// ---------------------------------------------------------------- TCP

// A trickled answer: the payload it announces, and the pause before each of its bytes.
constexpr int32_t kTricklePayload = 1 << 20;
constexpr auto kTricklePause = std::chrono::milliseconds(200);

class TcpReplier final : public Replier {
public:
    TcpReplier(ProtocolContext_T &context, std::string peer, const std::atomic<bool> &stopping)
        : context_(context), peer_(std::move(peer)), stopping_(stopping)
    {
    }
    const char *via() const override { return "tcp"; }
    std::string peer() const override { return peer_; }
    bool dropped() const { return dropped_; }

    bool send(const NTCPHeader_T &header, const uint8_t *payload, int32_t size, Malformed how) override
    {
        if (dropped_)
            return false;
        std::lock_guard<std::mutex> lock(context_.lock);
        int32_t r = NTCP_OK;
        if (how == Malformed::Trickle) {
            trickle(header);
            return false;
        }
        if (how != Malformed::None && how != Malformed::Field) {
            // A stream has no packets to spoil; a spoilt packet spoils the header.
            const auto bytes = encodeHeader(header, payload != nullptr ? size : 0,
                                            how == Malformed::Tbp ? Malformed::Header : how);
            r = crossSocket_WriteToSocket(context_.socket, bytes.data(), static_cast<int32_t>(bytes.size()));
            const int32_t sent = bytesSent(payload, size, how);
            if (r == NTCP_OK && sent > 0)
                r = crossSocket_WriteToSocket(context_.socket, payload, sent);
        } else {
            NTCPHeader_T h = header;
            r = Protocol_send_ext(&context_, &h, payload, payload != nullptr ? size : 0, nullptr);
        }
        if (r != NTCP_OK)
            dropped_ = true;
        return r == NTCP_OK;
    }
    void drop() override { dropped_ = true; }

private:
    // Sends the header of an answer with a large payload, then the payload one byte
    // at a time, until the PC goes or the simulator stops; the connection is then done.
    void trickle(const NTCPHeader_T &header)
    {
        const auto head = encodeHeader(header, kTricklePayload, Malformed::None);
        int32_t r = crossSocket_WriteToSocket(context_.socket, head.data(), static_cast<int32_t>(head.size()));
        const uint8_t byte = 0x5A;
        while (r == NTCP_OK && !stopping_) {
            std::this_thread::sleep_for(kTricklePause);
            r = crossSocket_WriteToSocket(context_.socket, &byte, 1);
        }
        dropped_ = true;
    }

    ProtocolContext_T &context_;
    std::string peer_;
    const std::atomic<bool> &stopping_;
    bool dropped_ = false;
};

// ---------------------------------------------------------------- UDP

// One datagram request queued for one camera's answering thread.
struct UdpJob {
    NTCPHeader_T header{};
    std::vector<uint8_t> payload;
    sockaddr_in peer{};
};

class UdpReplier final : public Replier {
public:
    UdpReplier(ProtocolContext_T &context, const sockaddr_in &peer) : context_(context), peer_(peer) {}
    const char *via() const override { return "udp"; }
    std::string peer() const override { return peerText(peer_); }

    bool send(const NTCPHeader_T &header, const uint8_t *payload, int32_t size, Malformed how) override
    {
        std::lock_guard<std::mutex> lock(context_.lock);
        if (context_.socket == nullptr)
            return false; // the camera has no address it can answer from
        char ip[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &peer_.sin_addr, ip, sizeof ip);
        if (crossSocket_ConnectSocket(context_.socket, ip, ntohs(peer_.sin_port), 0) != NTCP_OK)
            return false;
        // A datagram answer cannot trickle: it goes out whole.
        if (how == Malformed::None || how == Malformed::Field || how == Malformed::Trickle) {
            NTCPHeader_T h = header;
            return Protocol_send_ext(&context_, &h, payload, payload != nullptr ? size : 0, nullptr) == NTCP_OK;
        }
        // One packet, spoilt: a wrong header magic, an index past the packet count, a
        // header claiming a huge payload, or half the payload.
        const auto head = encodeHeader(header, payload != nullptr ? size : 0, how);
        std::vector<uint8_t> message = head;
        message.insert(message.end(), payload, payload + bytesSent(payload, size, how));
        const int32_t length = static_cast<int32_t>(std::min<size_t>(message.size(), kTbpDataSize));
        std::vector<uint8_t> datagram(static_cast<size_t>(kTbpHeaderSize + ((length + 3) & ~3)));
        le32_store(&datagram[0], 1);
        le32_store(&datagram[4], how == Malformed::Tbp ? 2 : 0);
        le32_store(&datagram[8], static_cast<uint32_t>(kTbpHeaderSize + length));
        le32_store(&datagram[12], static_cast<uint32_t>(message.size()));
        std::memcpy(&datagram[kTbpHeaderSize], message.data(), static_cast<size_t>(length));
        return crossSocket_WriteToSocket(context_.socket, datagram.data(), static_cast<int32_t>(datagram.size())) ==
               NTCP_OK;
    }
    void drop() override {}

private:
    ProtocolContext_T &context_;
    sockaddr_in peer_;
};

// ---------------------------------------------------------------- the family

class KordexV2Family final : public CameraFamily {
public:
    KordexV2Family(std::vector<CameraConfig> configs, const SimOptions &options, Recorder &recorder)
        : port_(options.port), recorder_(recorder)
    {
        for (auto &c : configs) {
            slots_.push_back(std::make_unique<Slot>(std::move(c), recorder));
            Slot *slot = slots_.back().get();
            slot->camera.onNetworkRestart([this, slot] { moveSockets(*slot); });
        }
    }
    ~KordexV2Family() override { stop(); }

    const char *name() const override { return "kordexv2"; }
    bool start(std::string &error) override;
    void stop() override;

private:
    struct Slot {
        Slot(CameraConfig config, Recorder &recorder)
            : camera(std::move(config), recorder), home_ip(camera.ip()), bound_ip(home_ip)
        {
        }
        Camera camera;
        const std::string home_ip; // its first address: the interface it is on takes the new ones
        // The sockets on the camera's address; a move replaces them. Only the acceptor
        // waits on the listener and only the datagram worker sends on the reply socket, so
        // each closes the ones a move retired; null: the camera has no address it can use.
        std::mutex sockets_mutex;
        std::string bound_ip;
        CrossSocket_T *listener = nullptr;
        CrossSocket_T *reply_socket = nullptr; // datagram answers leave from the camera's own address
        std::vector<CrossSocket_T *> retired_listeners;
        std::vector<CrossSocket_T *> retired_replies;
        JobQueue<UdpJob> jobs;
        std::thread worker;
    };
    struct Connection {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void receiveDatagrams();
    void acceptConnections(Slot &slot);
    void serveDatagrams(Slot &slot);
    void serveConnection(Slot &slot, CrossSocket_T *socket, std::string peer, Connection &self);
    bool readMessage(const uint8_t *first, int32_t first_length, const sockaddr_in &from, UdpJob &job);
    void reapConnections(bool all);
    bool openSockets(const std::string &ip, CrossSocket_T *&listener, CrossSocket_T *&reply_socket);
    void moveSockets(Slot &slot);

    uint16_t port_;
    Recorder &recorder_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::atomic<bool> stopping_{false};
    bool started_ = false;
    CrossSocket_T *broadcast_socket_ = nullptr;
    std::thread datagram_thread_;
    std::vector<std::thread> accept_threads_;
    std::mutex connections_mutex_;
    std::list<Connection> connections_;
};

// Reads an update payload of `size` bytes (rounded up to 4, as the library reads
// payloads) in pieces into `piece`, a buffer reused for every update of the
// connection, handing each piece to `upload`. False when the stream broke off.
bool receiveUpload(ProtocolContext_T &context, int32_t size, std::vector<uint8_t> &piece, UpdateUpload &upload,
                   const Misbehaviour &m, const std::atomic<bool> &stopping)
{
    constexpr size_t kPiece = size_t{1} << 20;
    constexpr int64_t kSlowPiece = 65536; // read between two pauses of a slow camera
    if (piece.size() < kPiece)
        piece.resize(kPiece);
    int64_t left = (static_cast<int64_t>(size) + 3) & ~int64_t{3};
    int64_t read = 0;
    while (left > 0) {
        int64_t want = std::min<int64_t>(left, m.upload_pause_ms > 0 ? kSlowPiece : static_cast<int64_t>(kPiece));
        if (m.upload_stall_after >= 0) {
            // A camera that stops reading keeps the connection: the PC's sends find
            // no room, whatever it does, until it gives up and closes.
            if (read >= m.upload_stall_after) {
                while (!stopping)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return false;
            }
            want = std::min<int64_t>(want, m.upload_stall_after - read);
        }
        int32_t got = 0;
        {
            std::lock_guard<std::mutex> lock(context.lock);
            if (crossSocket_ReadFromSocketLenght(context.socket, kReceiveTimeoutMs, piece.data(),
                                                 static_cast<int32_t>(want), &got) != NTCP_OK)
                return false;
        }
        upload.add(piece.data(), static_cast<size_t>(got));
        left -= got;
        read += got;
        if (m.upload_pause_ms > 0 && left > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m.upload_pause_ms));
    }
    return true;
}

void initContext(ProtocolContext_T &context, CrossSocket_T *socket)
{
    context.socket = socket;
    context.receive_timeout = kReceiveTimeoutMs;
    context.ntcp_id = NTCP_IDENT_DEVICE;
}

bool KordexV2Family::start(std::string &error)
{
    // The wildcard address is the only one that hears 255.255.255.255.
    if (crossSocket_OpenSocket("0.0.0.0", port_, CROSS_SOCKET_UDP, 0, &broadcast_socket_, 0, 0) != NTCP_OK) {
        error = "cannot bind UDP port " + std::to_string(port_);
        return false;
    }
    for (auto &slot : slots_) {
        if (!openSockets(slot->bound_ip, slot->listener, slot->reply_socket)) {
            error = "cannot listen on " + slot->bound_ip + ":" + std::to_string(port_) +
                    " (is the address on this host?)";
            stop();
            return false;
        }
    }
    started_ = true;
    for (auto &slot : slots_) {
        Slot *s = slot.get();
        s->worker = std::thread([this, s] { serveDatagrams(*s); });
    }
    datagram_thread_ = std::thread([this] { receiveDatagrams(); });
    for (auto &slot : slots_)
        accept_threads_.emplace_back([this, s = slot.get()] { acceptConnections(*s); });
    return true;
}

void KordexV2Family::stop()
{
    stopping_ = true;
    if (datagram_thread_.joinable())
        datagram_thread_.join();
    for (auto &slot : slots_) {
        std::lock_guard<std::mutex> lock(slot->sockets_mutex);
        if (slot->listener != nullptr)
            crossSocket_WakeWaiter(slot->listener);
    }
    for (auto &t : accept_threads_)
        t.join();
    accept_threads_.clear();
    for (auto &slot : slots_) {
        slot->jobs.wakeAll();
        if (slot->worker.joinable())
            slot->worker.join();
    }
    reapConnections(true);
    for (auto &slot : slots_) {
        slot->retired_listeners.push_back(slot->listener);
        slot->retired_replies.push_back(slot->reply_socket);
        for (auto *retired : {&slot->retired_listeners, &slot->retired_replies}) {
            for (CrossSocket_T *socket : *retired)
                if (socket != nullptr)
                    crossSocket_CloseSocket(&socket);
            retired->clear();
        }
        slot->listener = nullptr;
        slot->reply_socket = nullptr;
    }
    if (broadcast_socket_ != nullptr)
        crossSocket_CloseSocket(&broadcast_socket_);
}

// The camera's listener and datagram socket on `ip`; false (and none) when either fails.
bool KordexV2Family::openSockets(const std::string &ip, CrossSocket_T *&listener, CrossSocket_T *&reply_socket)
{
    if (crossSocket_OpenSocket(ip.c_str(), 0, CROSS_SOCKET_UDP, 0, &reply_socket, 0, 0) == NTCP_OK &&
        crossSocket_OpenSocket(ip.c_str(), port_, CROSS_SOCKET_TCP, CROSS_SOCKET_OPTION_REUSE_ADDRESS, &listener, 0,
                               0) == NTCP_OK &&
        crossSocket_ListenSocketTCP(listener) == NTCP_OK)
        return true;
    if (listener != nullptr)
        crossSocket_CloseSocket(&listener);
    if (reply_socket != nullptr)
        crossSocket_CloseSocket(&reply_socket);
    return false;
}

// After new network settings the camera answers at its new address only: its sockets
// move there, the old listener refusing connections at once (its acknowledgement still
// goes out on the connection, or from the datagram socket, it came by). A camera whose
// address cannot be had is silent until new settings give it one.
void KordexV2Family::moveSockets(Slot &slot)
{
    const std::string ip = slot.camera.ip();
    std::lock_guard<std::mutex> lock(slot.sockets_mutex);
    if (ip == slot.bound_ip)
        return;
    CrossSocket_T *listener = nullptr;
    CrossSocket_T *reply_socket = nullptr;
    std::string error;
    if (!takeAddress(ip, slot.home_ip, error))
        recorder_.recordText("cam=" + slot.bound_ip + " move to " + ip + " failed: " + error);
    else if (!openSockets(ip, listener, reply_socket))
        recorder_.recordText("cam=" + slot.bound_ip + " move to " + ip + " failed: cannot listen there");
    else
        recorder_.recordText("cam=" + slot.bound_ip + " moved to " + ip);
    if (slot.listener != nullptr) {
        crossSocket_Shutdown(slot.listener);
        crossSocket_WakeWaiter(slot.listener);
        slot.retired_listeners.push_back(slot.listener);
    }
    if (slot.reply_socket != nullptr)
        slot.retired_replies.push_back(slot.reply_socket);
    slot.listener = listener;
    slot.reply_socket = reply_socket;
    slot.bound_ip = ip;
}

// Reads the packets of one message that began with `first` from `from`, decoding
// each with the library's TBP decoder.
bool KordexV2Family::readMessage(const uint8_t *first, int32_t first_length, const sockaddr_in &from, UdpJob &job)
{
    uint8_t packet[CROSS_SOCKET_READ_SIZE];
    int32_t count = 0;
    uint8_t *payload = nullptr;
    int32_t capacity = 0;
    int32_t filled = 0;
    bool ok = true;
    std::memcpy(packet, first, static_cast<size_t>(first_length));
    int32_t length = first_length;
    for (int32_t index = 0; ok; ++index) {
        // A packet that claims more bytes than its datagram brought would be read from what
        // the buffer held before.
        if (length < kTbpHeaderSize || le32_load(packet + 8) > static_cast<uint32_t>(length))
            ok = false;
        else
            ok = DecodeTBPPackets(packet, index, &count, &job.header, &payload, &capacity, &filled) == NTCP_OK;
        if (!ok || index + 1 >= count)
            break;
        // Later packets of the message; other senders' datagrams in between are lost.
        sockaddr_in sender{};
        do {
            length = 0;
            if (crossSocket_ReadFromSocket(broadcast_socket_, kReceiveTimeoutMs, packet, &length, &sender) != NTCP_OK ||
                length == 0)
                ok = false;
        } while (ok && (sender.sin_addr.s_addr != from.sin_addr.s_addr || sender.sin_port != from.sin_port));
    }
    if (ok && payload != nullptr)
        job.payload.assign(payload, payload + job.header.payload_size);
    NTCP_free(reinterpret_cast<void **>(&payload));
    return ok;
}

void KordexV2Family::receiveDatagrams()
{
    uint8_t datagram[CROSS_SOCKET_READ_SIZE];
    while (!stopping_) {
        int32_t length = 0;
        sockaddr_in from{};
        if (crossSocket_ReadFromSocket(broadcast_socket_, 100, datagram, &length, &from) != NTCP_OK || length == 0)
            continue;
        UdpJob job;
        job.peer = from;
        if (!readMessage(datagram, length, from, job))
            continue;
        for (auto &slot : slots_) {
            if (!slot->camera.addressedBy(job.header))
                continue;
            slot->jobs.push(job);
        }
    }
}

// Each camera answers its datagrams on a thread of its own, so that one late or
// slow camera does not hold up the others.
void KordexV2Family::serveDatagrams(Slot &slot)
{
    ProtocolContext_T context;
    initContext(context, nullptr);
    for (;;) {
        UdpJob job;
        if (!slot.jobs.pop(job, stopping_))
            return;
        {
            std::lock_guard<std::mutex> lock(slot.sockets_mutex);
            for (CrossSocket_T *&socket : slot.retired_replies)
                crossSocket_CloseSocket(&socket);
            slot.retired_replies.clear();
            context.socket = slot.reply_socket;
        }
        UdpReplier replier(context, job.peer);
        Request request;
        request.header = job.header;
        request.payload = job.payload.empty() ? nullptr : job.payload.data();
        request.size = static_cast<int32_t>(job.payload.size());
        slot.camera.handle(request, replier, stopping_);
    }
}

// One acceptor per camera, waiting on its listener: a connection is served the moment
// it arrives, so the simulator adds no delay of its own to a client's open.
void KordexV2Family::acceptConnections(Slot &slot)
{
    while (!stopping_) {
        reapConnections(false);
        CrossSocket_T *listener = nullptr;
        {
            std::lock_guard<std::mutex> lock(slot.sockets_mutex);
            for (CrossSocket_T *&socket : slot.retired_listeners)
                crossSocket_CloseSocket(&socket);
            slot.retired_listeners.clear();
            listener = slot.listener;
        }
        if (listener == nullptr) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        if (crossSocket_WaitReadable(listener, 100) != NTCP_OK)
            continue;
        CrossSocket_T *socket = nullptr;
        sockaddr_in peer{};
        if (crossSocket_AcceptSocketTCP(listener, &socket, &peer) != NTCP_OK)
            continue;
        std::lock_guard<std::mutex> lock(connections_mutex_);
        Connection &c = connections_.emplace_back();
        Slot *s = &slot;
        c.thread = std::thread([this, s, socket, p = peerText(peer), &c] { serveConnection(*s, socket, p, c); });
    }
}

void KordexV2Family::reapConnections(bool all)
{
    std::list<Connection> finished;
    {
        std::lock_guard<std::mutex> lock(connections_mutex_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            auto next = std::next(it);
            if (all || it->done)
                finished.splice(finished.end(), connections_, it);
            it = next;
        }
    }
    for (auto &c : finished)
        c.thread.join();
}

void KordexV2Family::serveConnection(Slot &slot, CrossSocket_T *socket, std::string peer, Connection &self)
{
    ProtocolContext_T context;
    initContext(context, socket);
    TcpReplier replier(context, std::move(peer), stopping_);
    const uint32_t epoch = slot.camera.epoch();
    std::vector<uint8_t> piece;
    while (!stopping_ && !replier.dropped() && slot.camera.epoch() == epoch) {
        Request request;
        uint8_t *payload = nullptr;
        int32_t announced = 0;
        int32_t r = NTCP_OK;
        {
            std::lock_guard<std::mutex> lock(context.lock);
            r = Protocol_recv_header(&context, &request.header, &announced, 0);
        }
        if (r == NTCP_ERR_TIMEOUT)
            continue;
        if (r != NTCP_OK)
            break; // closed, or bytes that are no message: the stream cannot be trusted any more
        if (request.header.command == NTCP_CMD_UPDATE_START && announced > 0) {
            UpdateUpload upload(announced);
            if (!receiveUpload(context, announced, piece, upload, slot.camera.snapshot().misbehave, stopping_))
                break;
            request.payload = upload.kept().data();
            request.size = announced;
            request.upload = &upload;
            slot.camera.handle(request, replier, stopping_);
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(context.lock);
            r = Protocol_recv_payload(&context, announced, &payload, &request.size);
        }
        if (r != NTCP_OK)
            break;
        request.payload = payload;
        slot.camera.handle(request, replier, stopping_);
        NTCP_free(reinterpret_cast<void **>(&payload));
    }
    crossSocket_CloseSocket(&context.socket);
    self.done = true;
}

} // namespace

std::unique_ptr<CameraFamily> makeKordexV2Family(std::vector<CameraConfig> cameras, const SimOptions &options,
                                                 Recorder &recorder)
{
    return std::make_unique<KordexV2Family>(std::move(cameras), options, recorder);
}

std::unique_ptr<CameraFamily> makeFamily(const std::string &name, std::vector<CameraConfig> cameras,
                                         const SimOptions &options, Recorder &recorder, std::string &error)
{
    if (name == "kordexv2")
        return makeKordexV2Family(std::move(cameras), options, recorder);
    if (name == "kivo")
        return makeKivoFamily(std::move(cameras), recorder);
    if (name == "kordex")
        return makeKordexFamily(std::move(cameras), recorder);
    error = "camera family not served yet: " + name + " (served: kordexv2, kivo, kordex)";
    return nullptr;
}

} // namespace camsim
