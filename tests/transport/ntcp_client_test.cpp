// The NTCP client against the test's own camera (ntcp_peer.h): open and close,
// commands and their answers, keep-alives. The streams and the broadcast have test
// files of their own.
#include "transport/ntcp_client.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ntcp_peer.h"
#include "transport/mirovant.h"

// ---- thread creation faults ----
// Every thread of this program is created through this pthread_create, which
// passes on to the real one unless a test asked for the next creation to fail or
// to start late. A late thread starts only once its creator has given up on it and
// waits to join it, so "too late" holds however slowly a loaded machine runs.

namespace {

enum ThreadFault { kNoFault, kFailCreate, kStartLate };
std::atomic<int> g_thread_fault{kNoFault};
std::atomic<pthread_t> g_late_thread{};
std::atomic<bool> g_late_joined{false};
constexpr auto kLateStartCap = std::chrono::seconds(10);

struct LateStart {
    void *(*routine)(void *);
    void *arg;
};

void *start_late(void *p)
{
    const LateStart late = *static_cast<LateStart *>(p);
    delete static_cast<LateStart *>(p);
    const auto until = std::chrono::steady_clock::now() + kLateStartCap;
    while (!g_late_joined.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return late.routine(late.arg);
}

} // namespace

extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attr, void *(*routine)(void *), void *arg)
{
    using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static const Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    switch (g_thread_fault.exchange(kNoFault)) {
    case kFailCreate:
        return EAGAIN;
    case kStartLate: {
        g_late_joined = false;
        const int rc = real(thread, attr, start_late, new LateStart{routine, arg});
        if (rc == 0)
            g_late_thread = *thread;
        return rc;
    }
    default:
        return real(thread, attr, routine, arg);
    }
}

extern "C" int pthread_join(pthread_t thread, void **result)
{
    using Join = int (*)(pthread_t, void **);
    static const Join real = reinterpret_cast<Join>(dlsym(RTLD_NEXT, "pthread_join"));
    if (pthread_equal(thread, g_late_thread.load()) != 0) {
        g_late_thread = pthread_t{};
        g_late_joined = true;
    }
    return real(thread, result);
}

namespace {


using namespace ntcp_peer;

// ================================================================== open

TEST(NtcpClientOpen, RefusesMissingArguments)
{
    EXPECT_EQ(NTCP_client_open(kAddress, kAddress, kListenPort, 1000, 4096, 0, 0, nullptr), nullptr);
    int32_t error = -1;
    std::string out = printed([&] {
        EXPECT_EQ(NTCP_client_open(nullptr, kAddress, kListenPort, 1000, 4096, 0, 0, &error), nullptr);
    });
    EXPECT_EQ(error, NTCP_ERR_NULL_PARAMETER);
    EXPECT_EQ(out, error_line("NTCP_client_open: NULL parameters"));
    EXPECT_EQ(NTCP_client_open_send_only(kAddress, nullptr, kListenPort, 1000, 4096, 0, &error), nullptr);
    EXPECT_EQ(error, NTCP_ERR_NULL_PARAMETER);
}

TEST(NtcpClientOpen, SocketFailuresComeBackWithTheSocketLayersResult)
{
    int32_t error = -1;
    std::string out = printed([&] {
        EXPECT_EQ(NTCP_client_open("not an address", kAddress, kListenPort, 1000, 4096, 0, 0, &error), nullptr);
    });
    EXPECT_EQ(error, NTCP_ERR_ADDRESS);
    EXPECT_NE(out.find("[ERROR] - NTCP_client_open: crossSocket_OpenSocket failed\n"), std::string::npos) << out;

    // Nobody listens: the connection is refused.
    out = printed([&] { EXPECT_EQ(NTCP_client_open(kAddress, kAddress, kListenPort, 1000, 4096, 0, 0, &error), nullptr); });
    EXPECT_EQ(error, NTCP_ERR_NULL_PARAMETER);
    EXPECT_NE(out.find("[ERROR] - NTCP_client_open: ConnectSocketTCP failed\n"), std::string::npos) << out;
}

TEST(NtcpClientOpen, TimeoutsAndKeepAlivePeriodAreDerivedFromTheArguments)
{
    Peer peer;
    struct Case {
        int32_t answer_timeout, keepalive;
        int32_t receive_timeout, period;
    } cases[] = {
        {500, 0, 2000, 0},       {500, 1, 2000, 1000},    {2000, 300, 2000, 1000}, {2500, 999, 2500, 1000},
        {1000, 1000, 2000, 1000}, {1000, 2500, 2000, 2500}, {1000, -5, 2000, -5},
    };
    for (const Case &c : cases) {
        int32_t error = -1;
        NTCPClient_T *client =
            NTCP_client_open_send_only(kAddress, kAddress, kListenPort, c.answer_timeout, 4096, c.keepalive, &error);
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(client->answer_timeout, c.answer_timeout);
        EXPECT_EQ(client->context->receive_timeout, c.receive_timeout);
        EXPECT_EQ(client->keepalive_period, c.period) << c.keepalive;
        EXPECT_EQ(client->thread, nullptr);
        EXPECT_EQ(connected(client), 1);
        EXPECT_EQ(NTCP_client_close(&client), 0);
        EXPECT_EQ(client, nullptr);
    }
}

// A receiver thread that cannot be created, or that comes up too late, leaves
// neither a thread nor memory behind (the sanitizer builds check the memory).
TEST(NtcpClientOpen, ReceiverThreadFailuresReleaseEverything)
{
    Peer peer;
    struct Case {
        ThreadFault fault;
        int32_t error;
        const char *text;
    } cases[] = {
        {kFailCreate, NTCP_ERR_THREAD_CREATE, "NTCP_client_open: crossThread_Create failed"},
        {kStartLate, NTCP_ERR_THREAD_START, "NTCP_client_open: thread timeout elapsed "},
    };
    for (const Case &c : cases) {
        const int threads = thread_count();
        int32_t error = -1;
        g_thread_fault = c.fault;
        const std::string out = printed([&] {
            EXPECT_EQ(NTCP_client_open(kAddress, kAddress, kListenPort, 1000, 4096, 0, 0, &error), nullptr);
        });
        g_thread_fault = kNoFault;
        EXPECT_EQ(error, c.error);
        EXPECT_NE(out.find(std::string("[ERROR] - ") + c.text), std::string::npos) << out;
        EXPECT_EQ(thread_count(), threads);
    }
    // The camera is still there for a client that opens normally.
    Client client = open_client();
    EXPECT_EQ(connected(client.get()), 1);
}

// Every open makes a receiver thread and what its waits on the socket need; close
// takes all of it back.
TEST(NtcpClientClose, LeavesNoThreadOrDescriptorBehind)
{
    Peer peer;
    const int threads = thread_count();
    const int descriptors = open_descriptors();
    for (int i = 0; i < 3; ++i) {
        Client client = open_client();
        int32_t device_error = -1;
        EXPECT_EQ(NTCP_client_send_command(client.get(), kReboot, nullptr, 0, nullptr, nullptr, &device_error), 0);
        EXPECT_EQ(NTCP_client_keep_alive(client.get(), 1), 0);
    }
    EXPECT_EQ(thread_count(), threads);
    // The camera drops its end of each connection once it sees the close.
    EXPECT_TRUE(eventually([&] { return open_descriptors() == descriptors; }));
}

// ================================================================== commands

TEST(NtcpClientCommand, AnswersDecideTheResult)
{
    constexpr int32_t kRefused = 0xFA00, kWithPayload = 0xFA01, kEmpty = 0xFA02, kOther = 0xFA03, kSilent = 0xAB00;
    const Bytes data = {1, 2, 3, 4, 5, 6, 7, 8};
    Peer peer([&](Peer &p, const Message &m) {
        switch (m.header.command) {
        case kRefused:
            p.send(answer_header(kRefused, 12), data); // the payload of a refusal is released
            break;
        case kWithPayload:
            p.send(kWithPayload, data);
            break;
        case kEmpty:
            p.send(kEmpty);
            break;
        case kOther:
            p.send(kOther + 1);
            break;
        default:
            break;
        }
    });
    Client client = open_client();
    struct Case {
        int32_t command;
        int32_t result, device_error;
        Bytes answer;
        const char *text;
    } cases[] = {
        {kRefused, NTCP_ERR_DEVICE, 12, {}, ""},
        {kWithPayload, 0, 0, data, ""},
        {kEmpty, 0, 0, {}, ""},
        {kOther, NTCP_ERR_WRONG_COMMAND, 0, {}, "[ERROR] - NTCP_client_send_command: Wrong command received 64004 instead of 64003\n"},
        {kSilent, NTCP_ERR_TIMEOUT, 0, {}, "[ERROR] - NTCP_client_send_command: Protocol_send_command failed\n"},
    };
    for (const Case &c : cases) {
        uint8_t *answer = reinterpret_cast<uint8_t *>(&peer); // not a pointer the client may leave behind
        int32_t size = -1, device_error = -1;
        const std::string out = printed([&] {
            EXPECT_EQ(NTCP_client_send_command(client.get(), c.command, nullptr, 0, &answer, &size, &device_error),
                      c.result)
                << std::hex << c.command;
        });
        EXPECT_EQ(out, c.text);
        EXPECT_EQ(device_error, c.device_error);
        EXPECT_EQ(Bytes(answer, answer + (answer != nullptr ? size : 0)), c.answer);
        if (c.answer.empty()) {
            EXPECT_EQ(answer, nullptr);
            EXPECT_EQ(size, 0);
        }
        free(answer);
    }
    // Without both out pointers the answer payload is released.
    int32_t device_error = -1;
    uint8_t *answer = nullptr;
    EXPECT_EQ(NTCP_client_send_command(client.get(), kWithPayload, nullptr, 0, &answer, nullptr, &device_error), 0);
    EXPECT_EQ(answer, nullptr);
}

TEST(NtcpClientCommand, RequestCarriesCommandAndPayload)
{
    Peer peer;
    Client client = open_client();
    const Bytes payload = {9, 8, 7, 6};
    int32_t device_error = -1;
    EXPECT_EQ(NTCP_client_send_command(client.get(), kReboot, payload.data(), 4, nullptr, nullptr, &device_error), 0);
    EXPECT_EQ(NTCP_client_send_command_no_answer(client.get(), kGetInfo, nullptr, 0), 0);
    ASSERT_TRUE(eventually([&] { return peer.received().size() == 2; }));
    const std::vector<Message> got = peer.received();
    EXPECT_EQ(got[0].header.flags, kReceivedFlags);
    EXPECT_EQ(got[0].header.ntcp_id, NTCP_IDENT_DEVICE);
    EXPECT_EQ(got[0].header.command, kReboot);
    EXPECT_EQ(got[0].payload, payload);
    EXPECT_EQ(got[1].header.flags, kReceivedFlags);
    EXPECT_EQ(got[1].payload, Bytes{});
    EXPECT_EQ(got[1].header.command, kGetInfo);
}

// The receiver's short poll only waits for a message to begin: a header whose second
// part comes 60 ms after its first 10 bytes is still read whole, and the client keeps
// its place in the stream for the commands after it.
TEST(NtcpClientCommand, AnswerHeaderSplitAcrossSegmentsArrives)
{
    Peer peer([](Peer &p, const Message &m) {
        if (m.header.command == kGetInfo)
            p.send_split(kGetInfo, 10, milliseconds(60));
        else
            p.send(m.header.command);
    });
    Client client = open_client(1000);
    int32_t device_error = -1;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(NTCP_client_send_command(client.get(), kGetInfo, nullptr, 0, nullptr, nullptr, &device_error), 0);
        EXPECT_EQ(NTCP_client_send_command(client.get(), kReboot, nullptr, 0, nullptr, nullptr, &device_error), 0);
    }
    EXPECT_EQ(connected(client.get()), 1);
}

// Any host may send a UDP client a datagram: an empty one and one that is no message
// are dropped with a diagnostic, and the commands after them still get their answers.
TEST(NtcpClientCommand, StrayDatagramsDoNotEndAUdpClient)
{
    CrossSocket_T *camera = open_socket(CROSS_SOCKET_UDP, kAddress, kListenPort);
    CrossSocket_T *stranger = open_socket(CROSS_SOCKET_UDP);
    ProtocolContext_T context;
    context.socket = camera;
    context.ntcp_id = NTCP_IDENT_DEVICE;
    context.receive_timeout = 2000;
    std::thread answering([&] {
        for (int i = 0; i < 2; ++i) {
            uint8_t packet[CROSS_SOCKET_READ_SIZE] = {};
            int32_t length = 0;
            sockaddr_in from{};
            while (length == 0)
                ASSERT_EQ(crossSocket_ReadFromSocket(camera, 2000, packet, &length, &from), 0);
            NTCPHeader_T request{};
            uint8_t *payload = nullptr;
            int32_t count = 0, capacity = 0, filled = 0;
            ASSERT_EQ(DecodeTBPPackets(packet, 0, &count, &request, &payload, &capacity, &filled), 0);
            free(payload);
            ASSERT_EQ(crossSocket_ConnectSocket(stranger, kAddress, ntohs(from.sin_port), 0), 0);
            const uint8_t garbage[20] = {1, 2, 3};
            ASSERT_EQ(crossSocket_WriteToSocket(stranger, garbage, 0), 0);
            ASSERT_EQ(crossSocket_WriteToSocket(stranger, garbage, sizeof garbage), 0);
            std::this_thread::sleep_for(milliseconds(100)); // the strays come first
            ASSERT_EQ(crossSocket_ConnectSocket(camera, kAddress, ntohs(from.sin_port), 0), 0);
            NTCPHeader_T answer = answer_header(request.command);
            ASSERT_EQ(Protocol_send_ext(&context, &answer, nullptr, 0, nullptr), 0);
        }
    });
    int32_t error = -1;
    NTCPClient_T *client = NTCP_client_open(kAddress, kAddress, kListenPort, 1000, NTCP_IDENT_DEVICE, 1, 0, &error);
    ASSERT_NE(client, nullptr);
    int32_t device_error = -1;
    const std::string out = printed([&] {
        EXPECT_EQ(NTCP_client_send_command(client, kGetInfo, nullptr, 0, nullptr, nullptr, &device_error), 0);
        EXPECT_EQ(NTCP_client_send_command(client, kReboot, nullptr, 0, nullptr, nullptr, &device_error), 0);
    });
    answering.join();
    EXPECT_EQ(connected(client), 1);
    EXPECT_NE(out.find("Client receiver thread: datagram dropped (error 16)"), std::string::npos) << out;
    EXPECT_NE(out.find("Client receiver thread: datagram dropped (error 17)"), std::string::npos) << out;
    EXPECT_EQ(NTCP_client_close(&client), 0);
    crossSocket_CloseSocket(&stranger);
    crossSocket_CloseSocket(&camera);
}

// The answer time-out, not the 2000 ms receive time-out, bounds the wait; the late
// answer stays queued and the next command takes it and refuses it. The camera holds
// its answer until the command has given up, however late that is on a loaded machine.
TEST(NtcpClientCommand, LateAnswerIsRefusedByTheNextCommand)
{
    std::atomic<bool> gave_up{false};
    Peer peer([&](Peer &p, const Message &m) {
        if (m.header.command == kGetInfo)
            eventually([&] { return gave_up.load(); }, 10000);
        p.send(m.header.command);
    });
    Client client = open_client(400);
    int32_t device_error = -1;
    const auto start = Clock::now();
    EXPECT_EQ(NTCP_client_send_command(client.get(), kGetInfo, nullptr, 0, nullptr, nullptr, &device_error),
              NTCP_ERR_TIMEOUT);
    const long waited = ms_since(start);
    gave_up = true;
    EXPECT_GE(waited, 400);
    EXPECT_LT(waited, 2000);

    const std::string out = printed([&] {
        EXPECT_EQ(NTCP_client_send_command(client.get(), kReboot, nullptr, 0, nullptr, nullptr, &device_error),
                  NTCP_ERR_WRONG_COMMAND);
    });
    EXPECT_EQ(out, "[ERROR] - NTCP_client_send_command: Wrong command received 43523 instead of 43522\n");
    // The reboot's own answer is next in line.
    EXPECT_EQ(NTCP_client_send_command(client.get(), kReboot, nullptr, 0, nullptr, nullptr, &device_error), 0);
}

// A camera that trickles its answer keeps neither the command past its answer
// time-out nor the close: the receiver thread, reading that answer under the
// connection's lock, is woken by the close.
TEST(NtcpClientCommand, TricklingAnswerEndsWithTheAnswerTimeOutAndTheCloseIsPrompt)
{
    Peer peer([](Peer &p, const Message &m) { p.trickle(m.header.command); });
    Client client = open_client(500);
    int32_t device_error = -1;
    auto start = Clock::now();
    EXPECT_EQ(NTCP_client_send_command(client.get(), kGetInfo, nullptr, 0, nullptr, nullptr, &device_error),
              NTCP_ERR_TIMEOUT);
    const long waited = ms_since(start);
    EXPECT_GE(waited, 500);
    EXPECT_LT(waited, 1500);
    // The receive time-out (2000 ms) would end the read later than this.
    start = Clock::now();
    client.reset();
    EXPECT_LT(ms_since(start), 1000);
}

// A camera that takes the connection and reads nothing: a command with a large
// payload gives up once its send has moved nothing for the receive time-out.
TEST(NtcpClientCommand, SendToACameraThatReadsNothingGivesUp)
{
    CrossSocket_T *listener = open_socket(CROSS_SOCKET_TCP, kAddress, kListenPort);
    ASSERT_EQ(crossSocket_ListenSocketTCP(listener), 0);
    Client client = open_client(500);
    const Bytes large(64u << 20, 0x5A);
    int32_t device_error = -1;
    int32_t rc = 0;
    const auto start = Clock::now();
    const std::string out = printed([&] {
        rc = NTCP_client_send_command(client.get(), kGetInfo, large.data(), static_cast<int32_t>(large.size()), nullptr,
                                      nullptr, &device_error);
    });
    const long waited = ms_since(start);
    EXPECT_EQ(rc, NTCP_ERR_TIMEOUT) << out;
    EXPECT_GE(waited, 2000);
    EXPECT_LT(waited, 4500);
    client.reset();
    crossSocket_CloseSocket(&listener);
}

TEST(NtcpClientCommand, SendOnlyClientRefusesCommandsThatWait)
{
    Peer peer;
    int32_t error = -1;
    NTCPClient_T *c = NTCP_client_open_send_only(kAddress, kAddress, kListenPort, 500, 4096, 1000, &error);
    ASSERT_NE(c, nullptr);
    Client client(c);
    int32_t device_error = -1, stream = -1;
    std::string out = printed([&] {
        EXPECT_EQ(NTCP_client_send_command(c, kReboot, nullptr, 0, nullptr, nullptr, &device_error),
                  NTCP_ERR_UNSUPPORTED);
        EXPECT_EQ(NTCP_client_stream_start(c, kStart, nullptr, 0, kEnd, kData, -1, 5, &stream, &device_error),
                  NTCP_ERR_UNSUPPORTED);
    });
    EXPECT_EQ(out, "[ERROR] - NTCP_client_send_command: client can only send messages without answer\n"
                   "[ERROR] - NTCP_client_stream_start: client can only send messages without answer\n");
    // Only what it may send reaches the camera.
    EXPECT_EQ(NTCP_client_send_command_no_answer(c, kGetInfo, nullptr, 0), 0);
    ASSERT_TRUE(eventually([&] { return !peer.received().empty(); }));
    std::this_thread::sleep_for(milliseconds(50));
    ASSERT_EQ(peer.received().size(), 1u);
    EXPECT_EQ(peer.received()[0].header.command, kGetInfo);
}

TEST(NtcpClientCommand, MirovantClientWritesSenderReceiverAndError)
{
    Peer peer;
    Client client = open_client(500, 0, 0);
    std::string out = printed([&] { EXPECT_EQ(NTCP_client_set_channel(client.get(), 2), NTCP_ERR_RANGE); });
    EXPECT_EQ(out, error_line("NTCP_client_set_channel: unknown channel 2"));
    EXPECT_EQ(NTCP_client_send_command_no_answer(client.get(), kReboot, nullptr, 0), 0);
    EXPECT_EQ(NTCP_client_set_channel(client.get(), 1), 0);
    EXPECT_EQ(NTCP_client_send_command_no_answer(client.get(), kGetInfo, nullptr, 0), 0);
    ASSERT_TRUE(eventually([&] { return peer.received().size() == 2; }));
    for (const Message &m : peer.received()) {
        EXPECT_EQ(m.header.flags, MV_HEADER_FLAGS);
        EXPECT_EQ(m.header.sender, -1);
        EXPECT_EQ(m.header.error, 0);
    }
    EXPECT_EQ(peer.received()[0].header.receiver, -1);
    EXPECT_EQ(peer.received()[1].header.receiver, 1);
}

TEST(NtcpClientCommand, RefusedHandlesAndArguments)
{
    NTCPClient_T bogus; // size 0: never opened
    int32_t flag = 0, device_error = 0, stream = 0, size = 0;
    uint8_t *payload = nullptr;
    struct Case {
        std::function<int32_t()> call;
        int32_t result;
        const char *text;
    } cases[] = {
        {[&] { return NTCP_client_send_command(&bogus, 1, nullptr, 0, nullptr, nullptr, &device_error); }, 4,
         "NTCP_client_send_command: _CheckHandle failed"},
        {[&] { return NTCP_client_send_command(nullptr, 1, nullptr, 0, nullptr, nullptr, nullptr); }, 2,
         "NTCP_client_send_command: NULL pointer"},
        {[&] { return NTCP_client_send_command_no_answer(nullptr, 1, nullptr, 0); }, 4,
         "NTCP_client_send_command_no_answer: _CheckHandle failed"},
        {[&] { return NTCP_client_is_connected(&bogus, &flag); }, 4, "NTCP_client_is_connected: _CheckHandle failed"},
        {[&] { return NTCP_client_is_connected(&bogus, nullptr); }, 2, "NTCP_client_is_connected: NULL parameter"},
        {[&] { return NTCP_client_keep_alive(&bogus, 1); }, 4, "NTCP_client_keep_alive: _CheckHandle failed"},
        {[&] { return NTCP_client_set_channel(nullptr, 0); }, 4, "NTCP_client_set_channel: _CheckHandle failed"},
        {[&] { return NTCP_client_close(nullptr); }, 2, "NTCP_client_close: NULL parameter"},
        {[&] {
             NTCPClient_T *p = &bogus;
             return NTCP_client_close(&p);
         },
         4, "NTCP_client_close: _CheckHandle failed"},
        {[&] { return NTCP_client_stream_start(&bogus, kStart, nullptr, 0, kEnd, kData, -1, 5, &stream, &device_error); },
         4, "NTCP_client_stream_start: _CheckHandle failed"},
        {[&] {
             return NTCP_client_stream_start_using_callback(&bogus, kStart, nullptr, 0, kEnd, kData, -1, 5, nullptr,
                                                            &device_error, nullptr);
         },
         2, "NTCP_client_stream_start_using_callback: NULL parameters"},
        {[&] { return NTCP_client_stream_stop(nullptr, 20); }, 5, "NTCP_client_stream_stop: Invalid stream ID (20)"},
        {[&] { return NTCP_client_stream_stop(nullptr, -1); }, 5, "NTCP_client_stream_stop: Invalid stream ID (-1)"},
        {[&] { return NTCP_client_stream_stop(&bogus, 0); }, 4, "NTCP_client_stream_stop: _CheckHandle failed"},
        {[&] { return NTCP_client_stream_get(&bogus, 0, nullptr, &size); }, 2, "_ntcp_client_stream_get: NULL parameters"},
        {[&] { return NTCP_client_stream_get(&bogus, 20, &payload, &size); }, 5,
         "_ntcp_client_stream_get: Invalid stream ID (20)"},
        {[&] { return NTCP_client_stream_get_newest(&bogus, 19, &payload, &size); }, 4,
         "_ntcp_client_stream_get: _CheckHandle failed"},
    };
    for (const Case &c : cases) {
        int32_t result = -1;
        const std::string out = printed([&] { result = c.call(); });
        EXPECT_EQ(result, c.result) << c.text;
        EXPECT_EQ(out, error_line(c.text));
    }

    // The answer queue's release routine leaves foreign records alone.
    CommandInfo_T foreign{};
    void *p = &foreign;
    EXPECT_EQ(printed([&] { _FreeCommandInfo(&p); }), error_line("_FreeCommandInfo: Wrong struct size"));
    EXPECT_EQ(p, &foreign);
    p = nullptr;
    _FreeCommandInfo(&p);
    _FreeCommandInfo(nullptr);
}

// ================================================================== keep-alives

TEST(NtcpClientKeepAlive, PeriodDecidesHowOftenKeepAlivesGo)
{
    // Without keep-alives, twice the least period shows that none goes.
    struct Case {
        int32_t period;
        size_t at_least, at_most;
        int watch_ms;
    } cases[] = {{300, 2, 4, 3300}, {0, 0, 0, 2000}};
    for (const Case &c : cases) {
        Peer peer;
        {
            Client client = open_client(500, c.period);
            std::this_thread::sleep_for(milliseconds(c.watch_ms));
        }
        const std::vector<Message> keepalives = peer.received(NTCP_CMD_KEEPALIVE);
        EXPECT_GE(keepalives.size(), c.at_least) << c.period;
        EXPECT_LE(keepalives.size(), c.at_most) << c.period;
        for (size_t i = 0; i < keepalives.size(); ++i) {
            EXPECT_EQ(keepalives[i].header.flags, kReceivedFlags);
            EXPECT_EQ(keepalives[i].header.ntcp_id, NTCP_IDENT_KEEPALIVE);
            if (i > 0) {
                const auto gap = std::chrono::duration_cast<milliseconds>(keepalives[i].at - keepalives[i - 1].at);
                // About 1000 ms (the least period), not 300: the bounds leave room for a
                // receipt held back on a loaded machine under ThreadSanitizer.
                EXPECT_GE(gap.count(), 700);
                EXPECT_LE(gap.count(), 2000);
            }
        }
    }
}

// The camera lets the 2nd and 3rd keep-alive pass unanswered and answers the 4th and
// 5th. The watch ends with the 5th keep-alive (about 5 s), not at a fixed time that a
// held-back 4th would miss.
TEST(NtcpClientKeepAlive, UnansweredKeepAliveReadsAsNotConnectedUntilTheNextAnswer)
{
    std::atomic<int> seen{0};
    Peer peer([&](Peer &p, const Message &m) {
        const int n = ++seen;
        if (m.header.command != NTCP_CMD_KEEPALIVE || n == 1 || n > 3)
            p.send(m.header.command);
    });
    Client client = open_client(600, 1000);
    std::vector<int32_t> states{connected(client.get())};
    const auto start = Clock::now();
    while (ms_since(start) < 15000 && seen < 5) {
        const int32_t now = connected(client.get());
        if (now != states.back())
            states.push_back(now);
        std::this_thread::sleep_for(milliseconds(10));
    }
    EXPECT_EQ(states, (std::vector<int32_t>{1, 0, 1}));
    EXPECT_EQ(client->keepalive_overdue.load(), 0);
}

TEST(NtcpClientKeepAlive, KeepAliveOnRequest)
{
    std::atomic<bool> answer{true};
    Peer peer([&](Peer &p, const Message &m) {
        if (answer)
            p.send(m.header.command);
    });
    Client client = open_client();
    EXPECT_EQ(NTCP_client_keep_alive(client.get(), 1), 0);
    EXPECT_EQ(NTCP_client_keep_alive(client.get(), 0), 0);
    // The answer to the unwaited one is taken by the receiver thread.
    ASSERT_TRUE(eventually([&] { return client->keepalive_answers.load() == 2; }));
    answer = false;
    const std::string out = printed([&] { EXPECT_EQ(NTCP_client_keep_alive(client.get(), 1), NTCP_ERR_TIMEOUT); });
    EXPECT_EQ(out, error_line("NTCP_client_keep_alive: Protocol_send_command failed"));
    ASSERT_TRUE(eventually([&] { return peer.received(NTCP_CMD_KEEPALIVE).size() == 3; }));
}

TEST(NtcpClientKeepAlive, MirovantKeepAliveIsSentWithoutWaiting)
{
    Peer peer([](Peer &, const Message &) {});
    Client client = open_client(300, 0, 0);
    EXPECT_EQ(NTCP_client_keep_alive(client.get(), 1), 0);
    ASSERT_TRUE(eventually([&] { return peer.received().size() == 1; }));
    const NTCPHeader_T h = peer.received()[0].header;
    EXPECT_EQ(h.flags, MV_HEADER_FLAGS);
    EXPECT_EQ(h.command, MV_CMD_KEEPALIVE);
    EXPECT_EQ(h.sender, -1);
}

TEST(NtcpClientKeepAlive, CameraThatHangsUpEndsTheReceiverThread)
{
    Peer peer;
    Client client = open_client(300);
    EXPECT_EQ(connected(client.get()), 1);
    peer.hang_up();
    ASSERT_TRUE(eventually([&] { return connected(client.get()) == 0; }));
    EXPECT_EQ(client->stopped.load(), 1);
    int32_t device_error = -1;
    EXPECT_NE(NTCP_client_send_command(client.get(), kReboot, nullptr, 0, nullptr, nullptr, &device_error), 0);
}

// A camera closes the connection after it answered a reboot: that close is expected and
// prints nothing; a close at any other time is reported.
TEST(NtcpClientKeepAlive, CloseAfterARebootsAnswerIsNoFailure)
{
    for (const bool reboot : {true, false}) {
        Peer peer;
        Client client = open_client(300);
        int32_t device_error = -1;
        const std::string out = printed([&] {
            EXPECT_EQ(NTCP_client_send_command(client.get(), reboot ? kReboot : 0x1234, nullptr, 0, nullptr, nullptr,
                                               &device_error),
                      0);
            peer.hang_up();
            ASSERT_TRUE(eventually([&] { return client->stopped.load() == 1; }));
        });
        EXPECT_EQ(out.find("fn_recv failed") == std::string::npos, reboot) << "reboot " << reboot << ": " << out;
    }
}

} // namespace
