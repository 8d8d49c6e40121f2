// The NTCP client's one-shot broadcast: requests go out on a veth adapter of the
// test's network namespace to a camera socket that answers them; and the MAC texts
// that address one camera.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ntcp_peer.h"

namespace {

using namespace ntcp_peer;

// ================================================================== broadcast

constexpr const char *kLabAddress = "198.18.1.1";
constexpr uint16_t kCameraPort = 42000;

// The camera side of a broadcast: a datagram socket on the camera port of a veth
// adapter; each request is decoded and handed to `handler` with a way to answer
// the sender.
class BroadcastPeer {
public:
    // Carries the camera socket that run() has just connected to the request's sender, so both
    // send() and raw() reach only that sender.
    struct Answerer {
        CrossSocket_T *socket;
        // Builds a fresh context with the device identity for each answer and sends it through the
        // protocol's send path. An empty payload goes as a null pointer with length zero. A failed
        // send is only a non-fatal expectation, so the handler keeps going.
        void send(NTCPHeader_T h, const Bytes &payload = {}) const
        {
            ProtocolContext_T c;
            c.socket = socket;
            c.ntcp_id = NTCP_IDENT_DEVICE;
            EXPECT_EQ(Protocol_send_ext(&c, &h, payload.empty() ? nullptr : payload.data(),
                                        static_cast<int32_t>(payload.size()), nullptr),
                      0);
        }
        // Writes the bytes as one datagram with no protocol framing, so a handler can put packets
        // on the wire that send() would never encode.
        void raw(const Bytes &datagram) const
        {
            EXPECT_EQ(crossSocket_WriteToSocket(socket, datagram.data(), static_cast<int32_t>(datagram.size())), 0);
        }
    };
    using Handler = std::function<void(const Answerer &, const Message &)>;

    // handler_ is set before the thread starts and the socket is opened before it, so run() never
    // sees an empty handler or a null socket.
    explicit BroadcastPeer(Handler handler) : handler_(std::move(handler))
    {
        // The veth pair is created only when nolmak0 is missing, so later peers in the same
        // namespace reuse it. The client's local address kLabAddress must lie on it. This needs
        // the right to manage links; a failure is reported but construction goes on.
        const int rc = std::system("ip link show nolmak0 >/dev/null 2>&1 || "
                                   "(ip link add nolmak0 type veth peer name nolmak1 && "
                                   "ip addr add 198.18.1.1/24 dev nolmak0 && "
                                   "ip link set nolmak0 up && ip link set nolmak1 up)");
        EXPECT_EQ(rc, 0);
        socket_ = open_socket(CROSS_SOCKET_UDP, "0.0.0.0", kCameraPort);
        thread_ = std::thread([this] { run(); });
    }
    // run() checks stop_ only between reads, so join() waits for the current read's timeout and
    // for any handler still running. A looping handler must be told to stop before the peer goes
    // out of scope.
    ~BroadcastPeer()
    {
        stop_ = true;
        thread_.join();
        // The socket is closed only after join(), so the thread never reads from a closed socket.
        crossSocket_CloseSocket(&socket_);
    }
    // The thread holds `this`, so a copy or move would leave it working on the old object.
    BroadcastPeer(const BroadcastPeer &) = delete;
    BroadcastPeer &operator=(const BroadcastPeer &) = delete;

    // Returns a snapshot taken under the lock, because run() appends from its own thread. It holds
    // every datagram at least a TBP header long, including ones that failed to decode.
    std::vector<Bytes> datagrams()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return datagrams_;
    }

private:
    void run()
    {
        while (!stop_) {
            uint8_t packet[CROSS_SOCKET_READ_SIZE];
            int32_t length = 0;
            sockaddr_in from{};
            // Failed reads and datagrams shorter than a TBP header are dropped here, before they
            // are recorded or handed on.
            if (crossSocket_ReadFromSocket(socket_, 10, packet, &length, &from) != 0 || length < TBP_HEADER_SIZE)
                continue;
            {
                std::lock_guard<std::mutex> guard(mutex_);
                // The raw bytes are recorded before decoding, so tests can compare the exact
                // request layout even when the decode fails.
                datagrams_.emplace_back(packet, packet + length);
            }
            Message m;
            uint8_t *payload = nullptr;
            int32_t count = 0, capacity = 0, filled = 0;
            // On a failed decode, m keeps its default header and an empty payload, yet the handler
            // still runs. payload is freed either way; freeing a null pointer does nothing.
            if (DecodeTBPPackets(packet, 0, &count, &m.header, &payload, &capacity, &filled) == 0)
                m.payload.assign(payload, payload + filled);
            free(payload);
            char address[16];
            // Converted to host order, so the top byte is the first octet printed.
            const uint32_t a = ntohl(from.sin_addr.s_addr);
            snprintf(address, sizeof address, "%u.%u.%u.%u", a >> 24, (a >> 16) & 255, (a >> 8) & 255, a & 255);
            // Connecting the datagram socket points all later writes at this sender. It is redone
            // for each request, so answers always follow the latest requester.
            EXPECT_EQ(crossSocket_ConnectSocket(socket_, address, ntohs(from.sin_port), 0), 0);
            // The handler runs on the reading thread, so no later request is read until it
            // returns.
            handler_(Answerer{socket_}, m);
        }
    }

    Handler handler_;
    CrossSocket_T *socket_ = nullptr;
    std::thread thread_;
    // Atomic because the destructor writes it on the test's thread while run() reads it.
    std::atomic<bool> stop_{false};
    // Guards datagrams_ only; the socket and handler are used by the reading thread alone.
    std::mutex mutex_;
    std::vector<Bytes> datagrams_;
};

// Sets the MAC flag and copies the listed bytes into mac_address as given. Callers list them in
// wire order, which is the text order reversed: "00:50:C2:52:88:99" becomes 0x99, 0x88, 0x52,
// 0xC2, 0x50, 0x00. No more than mac_address holds may be passed.
NTCPHeader_T from_mac(NTCPHeader_T h, std::initializer_list<uint8_t> wire_mac)
{
    h.flags |= NTCP_FLAG_MAC_ADDRESS;
    std::copy(wire_mac.begin(), wire_mac.end(), h.mac_address);
    return h;
}

// The -1 defaults show when the client never wrote a field.
struct Collected {
    int32_t result = -1;
    int32_t device_error = -1;
    std::vector<Bytes> answers;
    std::vector<std::string> senders;
    std::string printed;
};

// The collection window leaves the camera's thread room to answer on a loaded
// machine under ThreadSanitizer.
Collected broadcast(const char *mac, int32_t max_answers = 100, int32_t timeout_ms = 1000,
                    int32_t command = NTCP_CMD_DISCOVERY)
{
    Collected c;
    // At least one slot is allocated even when max_answers is zero or negative, so the arrays
    // passed to the client still point at storage.
    std::vector<uint8_t *> answers(static_cast<size_t>(max_answers > 0 ? max_answers : 1), nullptr);
    std::vector<int32_t> sizes(answers.size(), 0);
    std::vector<NTCPSender_T> senders(answers.size());
    // Starts at -1 so the copy loop runs zero times if the client never sets it.
    int32_t count = -1;
    c.printed = printed([&] {
        c.result = NTCP_client_send_command_broadcast_from(kLabAddress, kCameraPort, mac, timeout_ms,
                                                           NTCP_IDENT_DEVICE, command, nullptr, 0, answers.data(),
                                                           sizes.data(), senders.data(), &count, max_answers,
                                                           &c.device_error);
    });
    // Copies each answer's bytes and its sender text, then frees the buffer the client allocated
    // for it.
    for (int32_t i = 0; i < count; ++i) {
        c.answers.emplace_back(answers[i], answers[i] + sizes[i]);
        c.senders.emplace_back(senders[static_cast<size_t>(i)].text);
        free(answers[i]);
    }
    return c;
}

// Four answers: one with a payload, one without, one for the next command, one more with a
// payload. Only the two payload answers matching the request's command are kept. The empty one is
// dropped silently, while the wrong-command one logs an error but leaves the result at zero.
TEST(NtcpClientBroadcast, CollectsAnswersThatCarryAPayload)
{
    BroadcastPeer peer([](const BroadcastPeer::Answerer &a, const Message &m) {
        a.send(answer_header(m.header.command), {1, 0, 0, 0});
        a.send(answer_header(m.header.command));
        a.send(answer_header(m.header.command + 1), {7, 7, 7, 7});
        a.send(answer_header(m.header.command), {3, 0, 0, 0});
    });
    const Collected c = broadcast(nullptr);
    EXPECT_EQ(c.result, 0);
    EXPECT_EQ(c.answers, (std::vector<Bytes>{{1, 0, 0, 0}, {3, 0, 0, 0}}));
    EXPECT_EQ(c.printed,
              "[ERROR] - NTCP_client_send_command_broadcast: Wrong command received (received 0xAA01 instead of 0xAA00)\n");
    // The discovery request as the tables lay it out: TBP header, then the 52-byte header.
    ASSERT_EQ(peer.datagrams().size(), 1u);
    EXPECT_EQ(peer.datagrams()[0], words({1, 0, 68, 52, 0x1A2B3C4D, 0x3044DAE1, 0, 52, 0, 4096, 0xAA00, 0x0A00, 4,
                                          200, 0x0A04, 4, 0xFFFFFF}));
}

// With three places, the identical answers from one sender fill one place, {2,0,0,0} fills the
// second, and the repeated {1,0,0,0} is dropped again. Two answers come back and nothing is
// printed.
TEST(NtcpClientBroadcast, SameAnswerFromTheSameSenderCountsOnce)
{
    BroadcastPeer peer([](const BroadcastPeer::Answerer &a, const Message &m) {
        // As many as the receive buffer holds at once.
        for (int i = 0; i < 100; ++i)
            a.send(answer_header(m.header.command), {1, 0, 0, 0});
        a.send(answer_header(m.header.command), {2, 0, 0, 0});
        a.send(answer_header(m.header.command), {1, 0, 0, 0});
    });
    // Three places: before, the burst filled them all and the last answer was lost.
    const Collected c = broadcast(nullptr, 3);
    EXPECT_EQ(c.result, 0);
    EXPECT_EQ(c.answers, (std::vector<Bytes>{{1, 0, 0, 0}, {2, 0, 0, 0}}));
    EXPECT_EQ(c.senders, (std::vector<std::string>{"198.18.1.1:42000", "198.18.1.1:42000"}));
    EXPECT_EQ(c.printed, "");
}

TEST(NtcpClientBroadcast, ResentRequestReachesACameraThatMissedTheFirstAndItsAnswersCountOnce)
{
    std::atomic<int> heard{0};
    // heard++ yields its old value, so only the very first request is ignored.
    BroadcastPeer peer([&heard](const BroadcastPeer::Answerer &a, const Message &m) {
        // The first request is lost on the way: the camera answers every later one alike.
        if (heard++ == 0)
            return;
        a.send(answer_header(m.header.command), {1, 0, 0, 0});
    });
    // The last time lies past the window and is not used.
    const int32_t resend_at_ms[] = {100, 250, 900};
    uint8_t *answers[4] = {};
    int32_t sizes[4] = {};
    int32_t count = -1;
    // The window is 600 ms, so resends go out at 100 and 250 only, making three requests in all.
    // Both answered requests give {1,0,0,0}, kept once. This call accepts a null senders array.
    EXPECT_EQ(NTCP_client_send_command_broadcast_resent(kLabAddress, kCameraPort, nullptr, 600, NTCP_IDENT_DEVICE,
                                                        NTCP_CMD_DISCOVERY, nullptr, 0, answers, sizes, nullptr,
                                                        &count, 4, nullptr, resend_at_ms, 3),
              0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(Bytes(answers[0], answers[0] + sizes[0]), (Bytes{1, 0, 0, 0}));
    free(answers[0]);
    const std::vector<Bytes> requests = peer.datagrams();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1], requests[0]);
    EXPECT_EQ(requests[2], requests[0]);
}

TEST(NtcpClientBroadcast, EveryAnswerWaitingIsTakenAtEachPoll)
{
    // Eighty distinct payloads in one burst, so none is merged as a duplicate. All must be
    // collected, in sending order, within 400 ms.
    BroadcastPeer peer([](const BroadcastPeer::Answerer &a, const Message &m) {
        for (uint8_t i = 0; i < 80; ++i)
            a.send(answer_header(m.header.command), {i, 0, 0, 0});
    });
    // Before, each 20 ms pause let one answer in: about 10 of them in 400 ms.
    const Collected c = broadcast(nullptr, 100, 400);
    EXPECT_EQ(c.result, 0);
    ASSERT_EQ(c.answers.size(), 80u) << c.printed;
    for (uint8_t i = 0; i < 80; ++i)
        EXPECT_EQ(c.answers[i], (Bytes{i, 0, 0, 0}));
}

// One place and three distinct answers: the first is kept, the others are dropped with a warning,
// and the result stays zero.
TEST(NtcpClientBroadcast, FullArraysDropFurtherAnswers)
{
    BroadcastPeer peer([](const BroadcastPeer::Answerer &a, const Message &m) {
        for (uint8_t i = 1; i <= 3; ++i)
            a.send(answer_header(m.header.command), {i, 0, 0, 0});
    });
    const Collected c = broadcast(nullptr, 1);
    EXPECT_EQ(c.result, 0);
    EXPECT_EQ(c.answers, (std::vector<Bytes>{{1, 0, 0, 0}}));
    EXPECT_NE(c.printed.find("[WARNING] - NTCP_client_send_command_broadcast: "), std::string::npos) << c.printed;
}

// One run where the target camera reports device error 0 and one where it reports 12. Answers from
// another MAC or with no MAC are skipped. The first answer from the target ends the collection, so
// the fourth is never taken. A non-zero device error is passed out and makes the result
// NTCP_ERR_DEVICE. Each iteration's peer is destroyed before the next binds the port.
TEST(NtcpClientBroadcast, TargetMacTakesOnlyThatCamerasFirstAnswer)
{
    struct Case {
        int32_t error;
        int32_t result;
    } cases[] = {{0, 0}, {12, NTCP_ERR_DEVICE}};
    for (const Case &c : cases) {
        BroadcastPeer peer([&](const BroadcastPeer::Answerer &a, const Message &m) {
            a.send(from_mac(answer_header(m.header.command), {1, 2, 3, 4, 5, 6}), {1, 1, 1, 1});
            a.send(answer_header(m.header.command), {2, 2, 2, 2}); // no MAC at all
            a.send(from_mac(answer_header(m.header.command, c.error), {0x99, 0x88, 0x52, 0xC2, 0x50, 0x00}),
                   {3, 3, 3, 3});
            a.send(from_mac(answer_header(m.header.command), {0x99, 0x88, 0x52, 0xC2, 0x50, 0x00}), {4, 4, 4, 4});
        });
        const auto start = Clock::now();
        // Lower-case hex is accepted in the MAC text.
        const Collected got = broadcast("00:50:c2:52:88:99", 100, 2000);
        EXPECT_LT(ms_since(start), 1500); // the camera's answer ended the collection
        EXPECT_EQ(got.result, c.result);
        EXPECT_EQ(got.device_error, c.error);
        EXPECT_EQ(got.answers, (std::vector<Bytes>{{3, 3, 3, 3}}));
        ASSERT_EQ(peer.datagrams().size(), 1u);
        EXPECT_EQ(peer.datagrams()[0], words({1, 0, 84, 68, 0x1A2B3C4D, 0x3044DAE1, 0, 68, 0, 4096, 0xAA00, 0x0A00, 4,
                                              200, 0x0A04, 4, 0xFFFFFF, 0x0A05, 6, 0xC2528899, 0x0050}));
    }
}

TEST(NtcpClientBroadcast, TargetMacThatNobodyHasTimesOut)
{
    // Only a different MAC ever answers, so the collection runs its full window.
    BroadcastPeer peer([](const BroadcastPeer::Answerer &a, const Message &m) {
        a.send(from_mac(answer_header(m.header.command), {1, 2, 3, 4, 5, 6}), {1, 1, 1, 1});
    });
    const Collected got = broadcast("00:50:C2:52:88:99");
    EXPECT_EQ(got.result, NTCP_ERR_TIMEOUT);
    EXPECT_TRUE(got.answers.empty());
    // The time-out is the other camera's doing: the request did reach the network,
    // addressed to the MAC asked for (flag 0x20, the MAC in wire order).
    const std::vector<Bytes> sent = peer.datagrams();
    ASSERT_EQ(sent.size(), 1u);
    Bytes packet(CROSS_SOCKET_READ_SIZE, 0); // the decoder reads a whole datagram's room
    std::copy(sent[0].begin(), sent[0].end(), packet.begin());
    NTCPHeader_T request{};
    uint8_t *payload = nullptr;
    int32_t count = 0, capacity = 0, filled = 0;
    // Decoding the recorded request checks the flag and MAC byte order through the same decoder
    // the camera uses.
    ASSERT_EQ(DecodeTBPPackets(packet.data(), 0, &count, &request, &payload, &capacity, &filled), 0);
    free(payload);
    EXPECT_NE(request.flags & NTCP_FLAG_MAC_ADDRESS, 0u);
    EXPECT_EQ(Bytes(request.mac_address, request.mac_address + 6), (Bytes{0x99, 0x88, 0x52, 0xC2, 0x50, 0x00}));
}

TEST(NtcpClientBroadcast, CorruptPacketInTheLastPollIsTheResult)
{
    std::atomic<bool> flood{true};
    // After one valid answer, the handler floods corrupt raw packets until flood is cleared.
    BroadcastPeer peer([&](const BroadcastPeer::Answerer &a, const Message &m) {
        a.send(answer_header(m.header.command), {1, 0, 0, 0});
        // Index 2 of a one-packet message: every later poll finds a corrupt packet,
        // until the collection has ended (or 20 s at most). Sent without pause, so the
        // socket holds some whatever this thread's share of a loaded machine: with a
        // pause, a last poll that came between two packets found none.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (flood && std::chrono::steady_clock::now() < until) {
            a.raw(words({1, 2, 16, 0}));
            std::this_thread::yield();
        }
    });
    const Collected got = broadcast(nullptr);
    // Cleared right after the collection, so the peer's destructor does not wait out the 20 s
    // flood.
    flood = false;
    // The corrupt packet fails the whole call, yet the answer already collected is still returned.
    EXPECT_EQ(got.result, NTCP_ERR_TBP);
    EXPECT_EQ(got.answers, (std::vector<Bytes>{{1, 0, 0, 0}}));
}

TEST(NtcpClientBroadcast, Refusals)
{
    // The handler ignores every request; the check at the end needs none to arrive at all.
    BroadcastPeer peer([](const BroadcastPeer::Answerer &, const Message &) {});
    uint8_t *answers[1];
    int32_t sizes[1], count = -1, device_error = -1;
    struct Case {
        const char *local;
        const char *mac;
        uint8_t **answers;
        int32_t result;
        const char *text;
    } cases[] = {
        {nullptr, nullptr, answers, 2, "[ERROR] - NTCP_client_send_command_broadcast: NULL parameters\n"},
        {kLabAddress, nullptr, nullptr, 2, "[ERROR] - NTCP_client_send_command_broadcast: NULL rx parameters\n"},
        {kLabAddress, "00-50-C2-52-88-99", answers, 5,
         "[ERROR] - NTCP_client_send_command_broadcast: wrong MAC format, found <00-50-C2-52-88-99> expected "
         "<00:50:C2:52:88:99>\n"},
        {kLabAddress, "00:50:C2:52:88", answers, 5,
         "[ERROR] - NTCP_client_send_command_broadcast: wrong MAC format, found <00:50:C2:52:88> expected "
         "<00:50:C2:52:88:99>\n"},
        {"198.18.1", nullptr, answers, 18,
         "[ERROR] - crossSocket_OpenSocket(): inet_addr() failed\n"
         "[ERROR] - NTCP_client_send_command_broadcast: crossSocket_OpenSocket failed\n"},
    };
    // Every case is refused before anything is sent. sizes, count and device_error are shared
    // because no case fills them. The last case fails while opening the socket from the three-part
    // address.
    for (const Case &c : cases) {
        int32_t result = -1;
        const std::string out = printed([&] {
            result = NTCP_client_send_command_broadcast(c.local, kCameraPort, c.mac, 100, NTCP_IDENT_DEVICE,
                                                        NTCP_CMD_DISCOVERY, nullptr, 0, c.answers, sizes, &count, 1,
                                                        &device_error);
        });
        EXPECT_EQ(result, c.result) << c.text;
        EXPECT_EQ(out, c.text);
    }
    // The pause leaves the peer's thread time to record any stray request before the emptiness
    // check.
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_TRUE(peer.datagrams().empty());
}

// Six colon-separated hex groups are stored in reverse order, the last group first. Text after the
// sixth group is ignored, and a group wider than two digits keeps its low 8 bits: "100" gives
// 0x00. Short, empty, dash-separated or empty-group texts return 5.
TEST(NtcpClientParseMac, GroupsGoToTheWireOrder)
{
    struct Case {
        const char *text;
        int32_t result;
        Bytes wire;
    } cases[] = {
        {"00:50:C2:52:88:99", 0, {0x99, 0x88, 0x52, 0xC2, 0x50, 0x00}},
        {"0:5:c2:52:88:99 and more", 0, {0x99, 0x88, 0x52, 0xC2, 0x05, 0x00}},
        {"100:1:2:3:4:5", 0, {5, 4, 3, 2, 1, 0}}, // each group cut to 8 bits
        {"00:50:C2:52:88:", 5, {}},
        {"00:50:C2:52:88", 5, {}},
        {"00-50-C2-52-88-99", 5, {}},
        {"00::C2:52:88:99", 5, {}},
        {"", 5, {}},
    };
    for (const Case &c : cases) {
        // The 0xEE fill shows that a refused text leaves mac untouched.
        uint8_t mac[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        EXPECT_EQ(NTCP_client_parse_mac(c.text, mac), c.result) << c.text;
        EXPECT_EQ(Bytes(mac, mac + 6), c.result == 0 ? c.wire : Bytes(6, 0xEE)) << c.text;
    }
    // Null arguments are refused with NTCP_ERR_NULL_PARAMETER.
    EXPECT_EQ(NTCP_client_parse_mac(nullptr, nullptr), NTCP_ERR_NULL_PARAMETER);
}

} // namespace
