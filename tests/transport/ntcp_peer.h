// The NTCP client's tests share a small camera of their own: a thread behind a
// loopback socket that reads requests and answers them with the library's own
// header and framing functions, and the helpers around it.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loopback.h"
#include "transport/ntcp_client.h"

namespace ntcp_peer {

using namespace loopback;

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int32_t kGetInfo = NTCP_CMD_GET_DEVICE_INFO;
constexpr int32_t kReboot = NTCP_CMD_REBOOT;
constexpr int32_t kStart = NTCP_CMD_UPDATE_START;
constexpr int32_t kData = NTCP_CMD_UPDATE_DATA;
constexpr int32_t kEnd = NTCP_CMD_UPDATE_END;
// A received NTCP header always reads with NTCP id, command and payload size.
constexpr uint32_t kReceivedFlags = NTCP_FLAG_NTCP_ID | NTCP_FLAG_COMMAND | NTCP_FLAG_PAYLOAD_SIZE;

inline long ms_since(Clock::time_point t)
{
    return static_cast<long>(std::chrono::duration_cast<milliseconds>(Clock::now() - t).count());
}

// Polls `done` every 5 ms for up to `timeout_ms`.
inline bool eventually(const std::function<bool()> &done, int timeout_ms = 3000)
{
    const auto start = Clock::now();
    while (!done()) {
        if (ms_since(start) > timeout_ms)
            return false;
        std::this_thread::sleep_for(milliseconds(5));
    }
    return true;
}

inline int entries_of(const char *folder)
{
    int n = 0;
    if (DIR *d = opendir(folder)) {
        while (dirent *e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

inline int thread_count()
{
    return entries_of("/proc/self/task");
}

inline int open_descriptors()
{
    return entries_of("/proc/self/fd") - 1; // the listing's own descriptor
}

// An answer as a camera writes it: NTCP id 4096, the request's command, the
// response field and, when refused, the error field.
inline NTCPHeader_T answer_header(int32_t command, int32_t error = 0)
{
    NTCPHeader_T h{};
    h.flags = NTCP_FLAG_NTCP_ID | NTCP_FLAG_COMMAND | NTCP_FLAG_RESPONSE;
    h.ntcp_id = NTCP_IDENT_DEVICE;
    h.command = command;
    if (error != 0) {
        h.flags |= NTCP_FLAG_ERROR;
        h.error = error;
    }
    return h;
}

struct Message {
    NTCPHeader_T header{};
    Bytes payload;
    Clock::time_point at;
};

// The camera side of one TCP connection. `handler` runs on the camera's thread for
// every message it receives; by default keep-alives and commands are answered.
class Peer {
public:
    using Handler = std::function<void(Peer &, const Message &)>;

    static void answer_all(Peer &peer, const Message &m) { peer.send(answer_header(m.header.command)); }

    explicit Peer(Handler handler = answer_all) : handler_(std::move(handler))
    {
        listener_ = open_socket(CROSS_SOCKET_TCP, kAddress, kListenPort);
        EXPECT_EQ(crossSocket_ListenSocketTCP(listener_), 0);
        context_.ntcp_id = NTCP_IDENT_DEVICE;
        context_.receive_timeout = 2000;
        thread_ = std::thread([this] { run(); });
    }
    ~Peer()
    {
        stop_ = true;
        thread_.join();
        if (context_.socket != nullptr)
            crossSocket_CloseSocket(&context_.socket);
        crossSocket_CloseSocket(&listener_);
    }
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

    void send(NTCPHeader_T header, const Bytes &payload = {})
    {
        std::lock_guard<std::mutex> guard(context_.lock);
        if (context_.socket != nullptr) {
            EXPECT_EQ(Protocol_send_ext(&context_, &header, payload.empty() ? nullptr : payload.data(),
                                        static_cast<int32_t>(payload.size()), nullptr),
                      0);
        }
    }
    void send(int32_t command, const Bytes &payload = {}) { send(answer_header(command), payload); }

    // Writes the answer to `command` in two pieces, the first `split` bytes, then the
    // rest after `pause`: a header that straddles two segments far apart.
    void send_split(int32_t command, int32_t split, milliseconds pause)
    {
        NTCPHeader_T header = answer_header(command);
        uint8_t head[NTCP_SEND_HEADER_BUFFER_SIZE];
        int32_t length = 0;
        ASSERT_EQ(NTCP_SetCommandHeader(head, &length, sizeof head, &header), 0);
        ASSERT_GT(length, split);
        std::lock_guard<std::mutex> guard(context_.lock);
        ASSERT_EQ(crossSocket_WriteToSocket(context_.socket, head, split), 0);
        std::this_thread::sleep_for(pause);
        ASSERT_EQ(crossSocket_WriteToSocket(context_.socket, head + split, length - split), 0);
    }

    // Answers `command` with a header that announces a 1 MiB payload and then sends
    // one byte of it every 50 ms, until the connection or the camera goes.
    void trickle(int32_t command)
    {
        NTCPHeader_T header = answer_header(command);
        header.flags |= NTCP_FLAG_PAYLOAD_SIZE;
        header.payload_size = 1 << 20;
        uint8_t head[NTCP_SEND_HEADER_BUFFER_SIZE];
        int32_t length = 0;
        ASSERT_EQ(NTCP_SetCommandHeader(head, &length, sizeof head, &header), 0);
        std::lock_guard<std::mutex> guard(context_.lock);
        printed([&] {
            int32_t rc = crossSocket_WriteToSocket(context_.socket, head, length);
            while (rc == 0 && !stop_) {
                std::this_thread::sleep_for(milliseconds(50));
                rc = crossSocket_WriteToSocket(context_.socket, "x", 1);
            }
        });
    }

    // Closes the connection from the camera's side.
    void hang_up() { hang_up_ = true; }

    std::vector<Message> received()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return log_;
    }
    std::vector<Message> received(int32_t command)
    {
        std::vector<Message> out;
        for (const Message &m : received())
            if (m.header.command == command)
                out.push_back(m);
        return out;
    }

private:
    // Serves one connection after the other, as clients open and close.
    void run()
    {
        while (!stop_) {
            CrossSocket_T *server = nullptr;
            if (crossSocket_AcceptSocketTCP(listener_, &server, nullptr) != 0) {
                std::this_thread::sleep_for(milliseconds(2));
                continue;
            }
            {
                std::lock_guard<std::mutex> guard(context_.lock);
                context_.socket = server;
            }
            serve();
            std::lock_guard<std::mutex> guard(context_.lock);
            crossSocket_CloseSocket(&context_.socket);
        }
    }

    void serve()
    {
        while (!stop_) {
            if (hang_up_.exchange(false))
                return;
            Message m;
            uint8_t *payload = nullptr;
            int32_t size = 0;
            int32_t rc;
            {
                std::lock_guard<std::mutex> guard(context_.lock);
                rc = Protocol_recv_ext(&context_, &m.header, &payload, &size, 0);
            }
            if (rc == NTCP_ERR_TIMEOUT)
                continue;
            if (rc != 0)
                return;
            m.payload.assign(payload, payload + size);
            m.at = Clock::now();
            free(payload);
            {
                std::lock_guard<std::mutex> guard(mutex_);
                log_.push_back(m);
            }
            handler_(*this, m);
        }
    }

    Handler handler_;
    CrossSocket_T *listener_ = nullptr;
    ProtocolContext_T context_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> hang_up_{false};
    std::mutex mutex_;
    std::vector<Message> log_;
};

struct ClientCloser {
    void operator()(NTCPClient_T *c) const
    {
        if (c != nullptr) {
            EXPECT_EQ(NTCP_client_close(&c), 0);
        }
    }
};
using Client = std::unique_ptr<NTCPClient_T, ClientCloser>;

inline Client open_client(int32_t answer_timeout = 1000, int32_t keepalive = 0, int32_t ntcp_id = NTCP_IDENT_DEVICE)
{
    int32_t error = -1;
    NTCPClient_T *c = NTCP_client_open(kAddress, kAddress, kListenPort, answer_timeout, ntcp_id, 0, keepalive, &error);
    EXPECT_EQ(error, 0);
    EXPECT_NE(c, nullptr);
    return Client(c);
}

inline int32_t connected(NTCPClient_T *c)
{
    int32_t flag = -1;
    EXPECT_EQ(NTCP_client_is_connected(c, &flag), 0);
    return flag;
}

// Waits until the client's answer queue holds `n` entries: everything the camera
// sent before them has been routed.
inline void wait_for_answers(NTCPClient_T *c, int32_t n)
{
    ASSERT_TRUE(eventually([&] { return fifo_get_count(c->answers) >= n; }));
}

} // namespace ntcp_peer
