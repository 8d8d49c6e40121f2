// Socket layer over real sockets. On Linux every case runs in a network namespace of
// its own with loopback up, and the cases that need an adapter add a veth pair in
// 198.18.0.0/15; the Windows build runs them under Wine, in one namespace that has
// those adapters.
#include "transport/cross_socket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <numeric>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "loopback.h"
#include "socket_test_host.h"
#include "transport/cross_socket_os.h"

using namespace loopback;
using namespace socket_test_host;
using Clock = std::chrono::steady_clock;

namespace {


// Whole milliseconds since `since`; it is used to check that time-outs really waited and did not
// run far over.
long elapsed_ms(Clock::time_point since)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

TEST(CrossSocketOpen, RefusesBadArgumentsWithTheirTexts)
{
    // Each case is an address and protocol pair with its expected result and the error line it
    // prints.
    struct Case {
        const char *address;
        uint32_t protocol;
        int32_t result;
        const char *text;
    } cases[] = {
        {"127.0.0.1", 0, 5, "crossSocket_OpenSocket(): invalid protocol 0"},
        {"127.0.0.1", 4, 5, "crossSocket_OpenSocket(): invalid protocol 4"},
        {"192.168.1", CROSS_SOCKET_UDP, 18, "crossSocket_OpenSocket(): inet_addr() failed"},
        {"camera", CROSS_SOCKET_TCP, 18, "crossSocket_OpenSocket(): inet_addr() failed"},
        {"255.255.255.255", CROSS_SOCKET_UDP_BROADCAST, 18, "crossSocket_OpenSocket(): inet_addr() failed"},
        {nullptr, CROSS_SOCKET_UDP, 18, "crossSocket_OpenSocket(): inet_addr() failed"},
    };
    for (const Case &c : cases) {
        CrossSocket_T *s = nullptr;
        int32_t rc = -1;
        const std::string out = printed([&] { rc = crossSocket_OpenSocket(c.address, 0, c.protocol, 0, &s, 0, 0); });
        EXPECT_EQ(rc, c.result) << c.text;
        EXPECT_EQ(out, error_line(c.text));
        EXPECT_EQ(s, nullptr);
    }
    int32_t rc = -1;
    // A missing out-handle is checked apart from the address and gives 2.
    EXPECT_EQ(printed([&] { rc = crossSocket_OpenSocket(kAddress, 0, CROSS_SOCKET_TCP, 0, nullptr, 0, 0); }),
              error_line("crossSocket_OpenSocket(): NULL pointer"));
    EXPECT_EQ(rc, 2);
}

TEST(CrossSocketOpen, BindingToAnAddressNotOfThisHostFails)
{
    for (uint32_t protocol : {CROSS_SOCKET_TCP, CROSS_SOCKET_UDP}) {
        if (protocol == CROSS_SOCKET_UDP)
            SKIP_WHEN(wine_lacks("binding a datagram socket to an address that is not local succeeds"));
        CrossSocket_T *s = nullptr;
        int32_t rc = -1;
        EXPECT_EQ(printed([&] { rc = crossSocket_OpenSocket("198.18.0.77", 0, protocol, 0, &s, 0, 0); }),
                  error_line("crossSocket_OpenSocket(): bind() failed"));
        EXPECT_EQ(rc, 13);
        EXPECT_EQ(s, nullptr);
    }
}

// Every protocol constant opens on the test address. GetSocketProtocol then returns that same
// constant, and close nulls the variable.
TEST(CrossSocketOpen, EveryProtocolOpensWithBuffersAndReportsItself)
{
    for (uint32_t protocol : {CROSS_SOCKET_UDP, CROSS_SOCKET_UDP_BROADCAST, CROSS_SOCKET_TCP}) {
        CrossSocket_T *s = nullptr;
        ASSERT_EQ(crossSocket_OpenSocket(kAddress, 0, protocol, 1, &s, 64, 64), 0);
        EXPECT_EQ(crossSocket_GetSocketProtocol(s), static_cast<int32_t>(protocol));
        EXPECT_EQ(crossSocket_CloseSocket(&s), 0);
        EXPECT_EQ(s, nullptr);
    }
}

// Each function refuses a missing handle with its own result and text.
TEST(CrossSocketHandle, EveryFunctionRefusesANullHandle)
{
    uint8_t buffer[CROSS_SOCKET_READ_SIZE];
    int32_t length = 0;
    CrossSocket_T *accepted = nullptr;
    DatalinkList_T list{};
    // Each entry is the expected line, the call and its result. Most functions give 4 for a null
    // handle, WriteToSocket gives 1, and GetSocketProtocol gives -1.
    const std::vector<std::tuple<const char *, std::function<int32_t()>, int32_t>> cases = {
        {"ConnectSocketTCP(): _GetSocketStruct() failed",
         [] { return crossSocket_ConnectSocket(nullptr, kAddress, 1, 0); }, 4},
        {"crossSocket_ListenSocketTCP(): _GetSocketStruct() failed", [] { return crossSocket_ListenSocketTCP(nullptr); }, 4},
        {"crossSocket_AcceptSocketTCP(): _GetSocketStruct() failed",
         [&] { return crossSocket_AcceptSocketTCP(nullptr, &accepted, nullptr); }, 4},
        {"crossSocket_ReadFromSocket(): _GetSocketStruct failed",
         [&] { return crossSocket_ReadFromSocket(nullptr, 10, buffer, &length, nullptr); }, 4},
        {"crossSocket_ReadFromSocketLenght(): _GetSocketStruct failed",
         [&] { return crossSocket_ReadFromSocketLenght(nullptr, 10, buffer, 4, &length); }, 4},
        {"crossSocket_WriteToSocket(): _GetSocketStruct failed", [&] { return crossSocket_WriteToSocket(nullptr, buffer, 4); }, 1},
        {"crossSocket_WriteToSocket(): _GetSocketStruct failed",
         [&] { return crossSocket_WriteDatalinkToSocket(nullptr, &list, nullptr); }, 4},
        {"crossSocket_GetSocketProtocol(): _GetSocketStruct() failed", [] { return crossSocket_GetSocketProtocol(nullptr); }, -1},
        {"crossSocket_CloseSocket(): _GetSocketStruct failed", [] { return crossSocket_CloseSocket(nullptr); }, 4},
    };
    for (const auto &[text, call, result] : cases) {
        int32_t rc = 0;
        EXPECT_EQ(printed([&] { rc = call(); }), error_line(text));
        EXPECT_EQ(rc, result) << text;
    }
}

// The first close nulled `s`, so the second call sees a null handle and gives 4.
TEST(CrossSocketClose, SecondCloseOfTheSameVariableIsRefused)
{
    CrossSocket_T *s = open_socket(CROSS_SOCKET_TCP);
    ASSERT_EQ(crossSocket_CloseSocket(&s), 0);
    ASSERT_EQ(s, nullptr);
    int32_t rc = 0;
    EXPECT_EQ(printed([&] { rc = crossSocket_CloseSocket(&s); }),
              error_line("crossSocket_CloseSocket(): _GetSocketStruct failed"));
    EXPECT_EQ(rc, 4);
}

// A read on which nothing arrives returns 0 with length 0 and prints nothing. The 45 ms bound
// leaves room for the clock's granularity below the 50 ms time-out.
TEST(CrossSocketRead, NothingArrivingIsNoFailure)
{
    CrossSocket_T *s = open_socket(CROSS_SOCKET_UDP);
    uint8_t buffer[CROSS_SOCKET_READ_SIZE];
    int32_t length = -1;
    const auto start = Clock::now();
    EXPECT_EQ(printed([&] { EXPECT_EQ(crossSocket_ReadFromSocket(s, 50, buffer, &length, nullptr), 0); }), "");
    EXPECT_EQ(length, 0);
    EXPECT_GE(elapsed_ms(start), 45); // it did wait for the time-out
    crossSocket_CloseSocket(&s);
}

// 2000 bytes sent at once come back in two reads of at most 1472 bytes each: 1472, then 2000 -
// 1472 = 528.
TEST(CrossSocketRead, TcpStreamIsReadAtMost1472BytesAtATime)
{
    TcpPair pair;
    std::vector<uint8_t> sent(2000);
    std::iota(sent.begin(), sent.end(), 0);
    ASSERT_EQ(crossSocket_WriteToSocket(pair.server, sent.data(), 2000), 0);

    std::vector<uint8_t> got;
    for (int32_t expected : {1472, 528}) {
        uint8_t buffer[CROSS_SOCKET_READ_SIZE];
        int32_t length = 0;
        // One send on loopback arrives as one segment, so all 2000 bytes are ready.
        ASSERT_EQ(crossSocket_ReadFromSocket(pair.client, 1000, buffer, &length, nullptr), 0);
        EXPECT_EQ(length, expected);
        got.insert(got.end(), buffer, buffer + length);
    }
    EXPECT_EQ(got, sent);
}

// The peer sends 10 bytes, pauses 100 ms, then sends 10 more. A read for exactly 20 bytes must
// collect both pieces.
TEST(CrossSocketRead, ExactLengthReadCollectsPiecesThatArriveLate)
{
    TcpPair pair;
    std::thread peer([&] {
        const uint8_t first[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        const uint8_t second[10] = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
        crossSocket_WriteToSocket(pair.server, first, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        crossSocket_WriteToSocket(pair.server, second, 10);
    });
    uint8_t buffer[20] = {};
    int32_t received = 0;
    // The pieces come within the read's 1000 ms.
    EXPECT_EQ(crossSocket_ReadFromSocketLenght(pair.client, 1000, buffer, 20, &received), 0);
    peer.join();
    EXPECT_EQ(received, 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(buffer[i], i + 1);
}

// Only 10 of the 20 bytes ever come. After 100 ms the read gives 15 and a received count of 0, so
// the partial bytes are not reported, and it prints nothing.
TEST(CrossSocketRead, ExactLengthReadWithStalledPeerTimesOutAndReportsNothingReceived)
{
    TcpPair pair;
    const uint8_t ten[10] = {};
    ASSERT_EQ(crossSocket_WriteToSocket(pair.server, ten, 10), 0);
    uint8_t buffer[20];
    int32_t received = -1;
    int32_t rc = 0;
    EXPECT_EQ(printed([&] { rc = crossSocket_ReadFromSocketLenght(pair.client, 100, buffer, 20, &received); }), "");
    EXPECT_EQ(rc, 15);
    EXPECT_EQ(received, 0);
}

// A peer that sends a byte now and then does not stretch the read: its time-out is
// for the whole read, not for each piece.
TEST(CrossSocketRead, ExactLengthReadHasOneTimeOutForTheWholeRead)
{
    // One byte every 50 ms would need about 5 s to fill 100 bytes. The 300 ms read must stop near
    // 300 ms, and the 2000 ms bound fails a read that restarted its time-out on each byte.
    TcpPair pair;
    std::atomic<bool> reading{true};
    std::thread trickle([&] {
        for (int i = 0; i < 100 && reading; ++i) {
            crossSocket_WriteToSocket(pair.server, "x", 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    uint8_t buffer[100];
    int32_t received = -1;
    const auto start = Clock::now();
    EXPECT_EQ(crossSocket_ReadFromSocketLenght(pair.client, 300, buffer, 100, &received), 15);
    const long took = elapsed_ms(start);
    reading = false;
    trickle.join();
    EXPECT_EQ(received, 0);
    EXPECT_GE(took, 290);
    EXPECT_LT(took, 2000);
}

TEST(CrossSocketRead, ExactLengthReadIsForTcpOnly)
{
    // A datagram socket is refused by the exact-length read with 999.
    CrossSocket_T *s = open_socket(CROSS_SOCKET_UDP);
    uint8_t buffer[4];
    int32_t received = 0;
    int32_t rc = 0;
    EXPECT_EQ(printed([&] { rc = crossSocket_ReadFromSocketLenght(s, 10, buffer, 4, &received); }),
              error_line("crossSocket_ReadFromSocketLenght(): Protocolo not supported by this function"));
    EXPECT_EQ(rc, 999);
    crossSocket_CloseSocket(&s);
}

// An orderly close by the peer gives 16 from both read functions, with nothing printed.
TEST(CrossSocketRead, PeerThatClosesGives16WithoutText)
{
    TcpPair pair;
    crossSocket_CloseSocket(&pair.server);
    uint8_t buffer[CROSS_SOCKET_READ_SIZE];
    int32_t length = 0;
    EXPECT_EQ(printed([&] {
                  EXPECT_EQ(crossSocket_ReadFromSocket(pair.client, 1000, buffer, &length, nullptr), 16);
                  EXPECT_EQ(crossSocket_ReadFromSocketLenght(pair.client, 1000, buffer, 8, &length), 16);
              }),
              "");
}

TEST(CrossSocketRead, PeerThatResetsGives16WithText)
{
    SKIP_WHEN(wine_lacks("a close with linger time 0 reaches the peer as a normal close, not a reset"));
    // The listener is bound on the fixed listen port so that the raw socket below can reach it.
    CrossSocket_T *listener = open_socket(CROSS_SOCKET_TCP, kAddress, kListenPort);
    ASSERT_EQ(crossSocket_ListenSocketTCP(listener), 0);

    // A peer that aborts its connection: linger with time 0 makes close send a reset.
    const cross_socket_os::Socket peer = cross_socket_os::open(true);
    // The peer is a plain OS socket, not a CrossSocket_T, so that its linger option can be set
    // before the close.
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kListenPort);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(peer, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
    CrossSocket_T *server = nullptr;
    sockaddr_in from{};
    ASSERT_EQ(crossSocket_AcceptSocketTCP(listener, &server, &from), 0);
    EXPECT_EQ(from.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    // Linger on with a time of 0 makes the close abort the connection.
    const linger abort_now{1, 0};
    setsockopt(peer, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char *>(&abort_now), sizeof abort_now);
    cross_socket_os::close(peer);

    uint8_t buffer[8];
    int32_t received = 0;
    int32_t rc = 0;
    // A reset differs from a close only in its printed line; both give 16.
    EXPECT_EQ(printed([&] { rc = crossSocket_ReadFromSocketLenght(server, 1000, buffer, 8, &received); }),
              error_line("crossSocket_ReadFromSocketLenght(): Connection reset by peer"));
    EXPECT_EQ(rc, 16);
    crossSocket_CloseSocket(&server);
    crossSocket_CloseSocket(&listener);
}

// A datagram to a port where nobody listens comes back as an ICMP port-unreachable,
// which Windows would turn into a reset on the socket's next read: one silent camera
// must not end the reads of a socket that hears them all.
TEST(CrossSocketRead, PortUnreachableDoesNotEndDatagramReads)
{
    SKIP_WHEN(wine_lacks("no datagram read reports a reset after an ICMP port-unreachable"));
    // `s` is bound to port 30001 and connected to 30002, where nothing listens.
    CrossSocket_T *s = open_socket(CROSS_SOCKET_UDP, kAddress, 30001);
    ASSERT_EQ(crossSocket_ConnectSocket(s, kAddress, 30002, 0), 0); // nobody there
    const uint8_t data[3] = {1, 2, 3};
    ASSERT_EQ(crossSocket_WriteToSocket(s, data, 3), 0);
    uint8_t buffer[CROSS_SOCKET_READ_SIZE];
    int32_t length = -1;
    // The read after the unanswered datagram times out quietly, with length 0, instead of failing.
    EXPECT_EQ(printed([&] { EXPECT_EQ(crossSocket_ReadFromSocket(s, 200, buffer, &length, nullptr), 0); }), "");
    EXPECT_EQ(length, 0);

    // The same socket must still receive a datagram sent afterwards from port 30000.
    CrossSocket_T *camera = open_socket(CROSS_SOCKET_UDP, kAddress, 30000);
    ASSERT_EQ(crossSocket_ConnectSocket(camera, kAddress, 30001, 0), 0);
    ASSERT_EQ(crossSocket_WriteToSocket(camera, data, 3), 0);
    EXPECT_EQ(read_datagram(s), std::vector<uint8_t>(data, data + 3));
    crossSocket_CloseSocket(&camera);
    crossSocket_CloseSocket(&s);
}

TEST(CrossSocketAccept, NothingPendingGives21AndOtherProtocolsAreRefused)
{
    CrossSocket_T *listener = open_socket(CROSS_SOCKET_TCP, kAddress, kListenPort);
    ASSERT_EQ(crossSocket_ListenSocketTCP(listener), 0);
    CrossSocket_T *accepted = nullptr;
    // With no connection pending, accept returns 21 at once and prints nothing, so the listener
    // does not block.
    EXPECT_EQ(printed([&] { EXPECT_EQ(crossSocket_AcceptSocketTCP(listener, &accepted, nullptr), 21); }), "");
    EXPECT_EQ(accepted, nullptr);
    // A missing out-handle gives 2.
    EXPECT_EQ(printed([&] { EXPECT_EQ(crossSocket_AcceptSocketTCP(listener, nullptr, nullptr), 2); }),
              error_line("crossSocket_AcceptSocketTCP(): NULL paramter"));

    CrossSocket_T *udp = open_socket(CROSS_SOCKET_UDP);
    // Listen and accept on a datagram socket are refused with 14.
    EXPECT_EQ(printed([&] { EXPECT_EQ(crossSocket_ListenSocketTCP(udp), 14); }),
              error_line("crossSocket_ListenSocketTCP(): Wrong protocol"));
    EXPECT_EQ(printed([&] { EXPECT_EQ(crossSocket_AcceptSocketTCP(udp, &accepted, nullptr), 14); }),
              error_line("crossSocket_AcceptSocketTCP(): Wrong protocol"));
    crossSocket_CloseSocket(&udp);
    crossSocket_CloseSocket(&listener);
}

TEST(CrossSocketAccept, AcceptedSocketIsBlockingAndTalksBothWays)
{
    // TcpPair gives a connected client and an accepted server; bytes must pass in each direction.
    TcpPair pair;
    ASSERT_EQ(crossSocket_GetSocketProtocol(pair.server), CROSS_SOCKET_TCP);
    const char hello[] = "hello";
    ASSERT_EQ(crossSocket_WriteToSocket(pair.client, hello, 6), 0);
    EXPECT_EQ(read_exactly(pair.server, 6), std::vector<uint8_t>(hello, hello + 6));
    ASSERT_EQ(crossSocket_WriteToSocket(pair.server, hello, 6), 0);
    EXPECT_EQ(read_exactly(pair.client, 6), std::vector<uint8_t>(hello, hello + 6));
}

TEST(CrossSocketConnect, RefusedConnectionIsAFailure)
{
    CrossSocket_T *s = open_socket(CROSS_SOCKET_TCP);
    int32_t rc = 0;
    // A refused connection gives 2, and a three-part address gives 18 before any connect is tried.
    EXPECT_EQ(printed([&] { rc = crossSocket_ConnectSocket(s, kAddress, kListenPort, 0); }),
              error_line("ConnectSocketTCP(): connect() failed"));
    EXPECT_EQ(rc, 2);
    EXPECT_EQ(printed([&] { rc = crossSocket_ConnectSocket(s, "127.0.0", kListenPort, 0); }),
              error_line("ConnectSocketTCP(): inet_addr() failed"));
    EXPECT_EQ(rc, 18);
    crossSocket_CloseSocket(&s);
}

// A lab address routed into an adapter with nobody behind it never answers.
TEST(CrossSocketConnect, AddressThatNeverAnswersTimesOut)
{
    SKIP_WHEN(add_lab_adapter("198.18.0.1/24"));
    // A time-out of 0 µs uses 1000 ms, as the first line prints. 200000 µs is printed as 200 ms,
    // that is 200000 / 1000. Both give 15 after at least that long, less a little for the clock.
    struct Case {
        uint32_t timeout_us;
        const char *text;
        long at_least_ms;
    } cases[] = {
        {0, "ConnectSocketTCP(): poll timeout (1000) 198.18.0.2", 950},
        {200000, "ConnectSocketTCP(): poll timeout (200) 198.18.0.2", 190},
    };
    for (const Case &c : cases) {
        CrossSocket_T *s = open_socket(CROSS_SOCKET_TCP, "198.18.0.1");
        int32_t rc = 0;
        const auto start = Clock::now();
        EXPECT_EQ(printed([&] { rc = crossSocket_ConnectSocket(s, "198.18.0.2", kListenPort, c.timeout_us); }),
                  error_line(c.text));
        EXPECT_EQ(rc, 15);
        EXPECT_GE(elapsed_ms(start), c.at_least_ms);
        crossSocket_CloseSocket(&s);
    }
}

TEST(CrossSocketConnect, UdpOnlyRecordsTheDestination)
{
    // No route leads to this address: a connect that went to the network would fail.
    CrossSocket_T *s = open_socket(CROSS_SOCKET_UDP);
    // A datagram connect only records the destination, so an address with no route still gives 0.
    EXPECT_EQ(crossSocket_ConnectSocket(s, "198.18.9.9", 30000, 0), 0);
    crossSocket_CloseSocket(&s);
}

TEST(CrossSocketWrite, UdpDatagramGoesToTheRemoteEnd)
{
    // The receiver is bound to 30000 and the sender to 30001. Connecting the sender makes the
    // plain write go to 30000.
    CrossSocket_T *receiver = open_socket(CROSS_SOCKET_UDP, kAddress, 30000);
    CrossSocket_T *sender = open_socket(CROSS_SOCKET_UDP, kAddress, 30001);
    ASSERT_EQ(crossSocket_ConnectSocket(sender, kAddress, 30000, 0), 0);
    const uint8_t data[3] = {7, 8, 9};
    ASSERT_EQ(crossSocket_WriteToSocket(sender, data, 3), 0);

    uint8_t buffer[CROSS_SOCKET_READ_SIZE];
    int32_t length = 0;
    sockaddr_in from{};
    ASSERT_EQ(crossSocket_ReadFromSocket(receiver, 1000, buffer, &length, &from), 0);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + length), std::vector<uint8_t>(data, data + 3));
    // The reported source port shows that the datagram came from the sender's bound port.
    EXPECT_EQ(ntohs(from.sin_port), 30001);
    crossSocket_CloseSocket(&sender);
    crossSocket_CloseSocket(&receiver);
}

TEST(CrossSocketWrite, BroadcastSocketSendsToAllOnesAtTheRemotePort)
{
    SKIP_WHEN(add_lab_adapter("198.18.1.1/24"));
    CrossSocket_T *receiver = open_socket(CROSS_SOCKET_UDP, "0.0.0.0", 30000);
    CrossSocket_T *sender = open_socket(CROSS_SOCKET_UDP_BROADCAST, "198.18.1.1");
    // 192.168.1.10 has no route here: only a datagram to 255.255.255.255 can leave.
    ASSERT_EQ(crossSocket_ConnectSocket(sender, "192.168.1.10", 30000, 0), 0);
    const char text[] = "who is there";
    ASSERT_EQ(crossSocket_WriteToSocket(sender, text, sizeof text), 0);
    EXPECT_EQ(read_datagram(receiver), std::vector<uint8_t>(text, text + sizeof text));
    crossSocket_CloseSocket(&sender);
    crossSocket_CloseSocket(&receiver);
}

// Global because the progress callback is a plain function pointer and cannot capture.
std::vector<std::pair<int32_t, int32_t>> g_progress;
void record_progress(int32_t sent, int32_t total) { g_progress.emplace_back(sent, total); }

// Three chunks of 100, 200 and 50 bytes. Progress is reported after each one with the running sum
// and list.total: 100, 300 and 350, each out of 350.
TEST(CrossSocketWrite, DatalinksGoOutInOrderWithProgressAfterEachChunk)
{
    TcpPair pair;
    std::vector<uint8_t> a(100, 0xA1), b(200, 0xB2), c(50, 0xC3);
    DatalinkList_T list{};
    list.count = 3;
    list.total = 350;
    list.lengths[0] = 100, list.data[0] = a.data();
    list.lengths[1] = 200, list.data[1] = b.data();
    list.lengths[2] = 50, list.data[2] = c.data();
    g_progress.clear();
    ASSERT_EQ(crossSocket_WriteDatalinkToSocket(pair.client, &list, record_progress), 0);
    EXPECT_EQ(g_progress, (std::vector<std::pair<int32_t, int32_t>>{{100, 350}, {300, 350}, {350, 350}}));

    std::vector<uint8_t> expected = a;
    expected.insert(expected.end(), b.begin(), b.end());
    expected.insert(expected.end(), c.begin(), c.end());
    // The peer gets the chunks back to back in list order.
    EXPECT_EQ(read_exactly(pair.server, 350), expected);
}

// A peer that takes the connection and reads nothing: with a send time-out the send
// gives up once no byte has moved for that long, telling how far it came.
TEST(CrossSocketWrite, SendThatMovesNothingForTheSendTimeOutFails)
{
    TcpPair pair;
    // A send time-out of 200 ms on a peer that never reads.
    ASSERT_EQ(crossSocket_SetSendTimeout(pair.client, 200), 0);
    // 64 MiB is 67108864 bytes, more than the buffers hold, so the send stalls.
    const std::vector<uint8_t> large(64u << 20, 0x5A);
    int32_t rc = 0;
    const auto start = Clock::now();
    const std::string out =
        printed([&] { rc = crossSocket_WriteToSocket(pair.client, large.data(), static_cast<int32_t>(large.size())); });
    EXPECT_LT(elapsed_ms(start), 5000);
    // The stalled send gives 15 well within 5 s. Its line reports how far it came as a count below
    // 67108864.
    EXPECT_EQ(rc, 15);
    EXPECT_EQ(out.rfind("[ERROR] - crossSocket_WriteToSocket(): send() ", 0), 0u) << out;
    EXPECT_NE(out.find(" < 67108864\n"), std::string::npos) << out;
    // Setting the time-out on a null handle gives 4.
    EXPECT_EQ(printed([&] { EXPECT_EQ(crossSocket_SetSendTimeout(nullptr, 1), 4); }),
              error_line("crossSocket_SetSendTimeout(): _GetSocketStruct failed"));
}

TEST(CrossSocketWrite, EmptyListSendsNothingAndBadListsAreRefusedWhole)
{
    TcpPair pair;
    DatalinkList_T list{};
    g_progress.clear();
    // A list with count 0 sends nothing and calls no progress.
    EXPECT_EQ(crossSocket_WriteDatalinkToSocket(pair.client, &list, record_progress), 0);
    EXPECT_TRUE(g_progress.empty());

    uint8_t chunk[4] = {1, 2, 3, 4};
    list.count = 2;
    list.lengths[0] = 4, list.data[0] = chunk;
    // A negative length in entry 1 refuses the whole list with 5, and the line names the index.
    list.lengths[1] = -1, list.data[1] = chunk;
    EXPECT_EQ(printed([&] { EXPECT_EQ(crossSocket_WriteDatalinkToSocket(pair.client, &list, nullptr), 5); }),
              error_line("crossSocket_WriteToSocket(): invalid datalink 1"));
    // A count of 22 is refused with 5 as well.
    list.count = 22;
    EXPECT_EQ(crossSocket_WriteDatalinkToSocket(pair.client, &list, nullptr), 5);

    // Nothing of the refused lists reached the peer.
    uint8_t buffer[CROSS_SOCKET_READ_SIZE];
    int32_t length = -1;
    // A 50 ms read on the server finds nothing, so not even the valid first chunk was sent.
    EXPECT_EQ(crossSocket_ReadFromSocket(pair.server, 50, buffer, &length, nullptr), 0);
    EXPECT_EQ(length, 0);
}

// ---- waiting for something to read ----

// Long enough that a wait which missed its wake or its data fails the test on its
// result rather than passing late.
constexpr uint32_t kLongWaitMs = 20000;

TEST(CrossSocketWait, ReadinessIsReportedAndNothingIsTaken)
{
    TcpPair pair;
    // With nothing queued, a wait of 0 ms gives 15.
    EXPECT_EQ(crossSocket_WaitReadable(pair.client, 0), 15);
    const uint8_t data[4] = {1, 2, 3, 4};
    ASSERT_EQ(crossSocket_WriteToSocket(pair.server, data, 4), 0);
    EXPECT_EQ(crossSocket_WaitReadable(pair.client, kLongWaitMs), 0);
    // A second wait also gives 0, and the read that follows still finds all 4 bytes, so waiting
    // consumes nothing.
    EXPECT_EQ(crossSocket_WaitReadable(pair.client, kLongWaitMs), 0);
    EXPECT_EQ(read_exactly(pair.client, 4), std::vector<uint8_t>(data, data + 4));
    EXPECT_EQ(crossSocket_WaitReadable(pair.client, 0), 15);

    // The peer's close is readable too; the read tells what it is.
    crossSocket_CloseSocket(&pair.server);
    EXPECT_EQ(crossSocket_WaitReadable(pair.client, kLongWaitMs), 0);
    uint8_t buffer[CROSS_SOCKET_READ_SIZE];
    int32_t length = 0;
    // The wait reports the peer's close as readable. The read then returns 16.
    EXPECT_EQ(crossSocket_ReadFromSocket(pair.client, 0, buffer, &length, nullptr), 16);

    CrossSocket_T *receiver = open_socket(CROSS_SOCKET_UDP, kAddress, 30000);
    CrossSocket_T *sender = open_socket(CROSS_SOCKET_UDP, kAddress, 30001);
    ASSERT_EQ(crossSocket_ConnectSocket(sender, kAddress, 30000, 0), 0);
    // A datagram socket behaves the same: 15 before the datagram, 0 once it is queued.
    EXPECT_EQ(crossSocket_WaitReadable(receiver, 0), 15);
    ASSERT_EQ(crossSocket_WriteToSocket(sender, data, 4), 0);
    EXPECT_EQ(crossSocket_WaitReadable(receiver, kLongWaitMs), 0);
    EXPECT_EQ(read_datagram(receiver), std::vector<uint8_t>(data, data + 4));
    crossSocket_CloseSocket(&sender);
    crossSocket_CloseSocket(&receiver);
}

// A thread waits on the client socket while another sends on it: the send goes out
// and the answer ends the wait. A wait that held the handle's lock would keep the
// send back until the wait gave up.
TEST(CrossSocketWait, SendingGoesOnWhileAnotherThreadWaits)
{
    TcpPair pair;
    // The wait runs on another thread for up to 20 s; only the server's answer should end it.
    auto waited = std::async(std::launch::async, [&] { return crossSocket_WaitReadable(pair.client, kLongWaitMs); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // let the wait begin
    const char ping[] = "ping";
    // This write uses the handle the other thread is waiting on. It must not be kept back until
    // the wait ends.
    ASSERT_EQ(crossSocket_WriteToSocket(pair.client, ping, 4), 0);
    EXPECT_EQ(read_exactly(pair.server, 4, 1000), std::vector<uint8_t>(ping, ping + 4));
    ASSERT_EQ(crossSocket_WriteToSocket(pair.server, ping, 4), 0);
    // The wait ends with 0 because data came, not because it gave up.
    EXPECT_EQ(waited.get(), 0);
}

TEST(CrossSocketWait, OneWakeEndsOneWait)
{
    TcpPair pair;
    // Before any wait, and then during one on another thread.
    EXPECT_EQ(crossSocket_WakeWaiter(pair.client), 0);
    EXPECT_EQ(crossSocket_WaitReadable(pair.client, kLongWaitMs), 15);
    auto waited = std::async(std::launch::async, [&] { return crossSocket_WaitReadable(pair.client, kLongWaitMs); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A wake sent during a wait on another thread ends that wait with 15.
    EXPECT_EQ(crossSocket_WakeWaiter(pair.client), 0);
    EXPECT_EQ(waited.get(), 15);

    // Wakes do not pile up: two wakes end the next wait only, and the wait after it
    // lasts until data comes.
    EXPECT_EQ(crossSocket_WakeWaiter(pair.client), 0);
    EXPECT_EQ(crossSocket_WakeWaiter(pair.client), 0);
    // Two wakes in a row end only this one wait.
    EXPECT_EQ(crossSocket_WaitReadable(pair.client, kLongWaitMs), 15);
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(crossSocket_WriteToSocket(pair.server, "x", 1), 0);
    });
    // No wake is left over, so this wait lasts until the byte written 50 ms later arrives, and it
    // gives 0.
    EXPECT_EQ(crossSocket_WaitReadable(pair.client, kLongWaitMs), 0);
    writer.join();
}

// A read or a send blocked on another thread holds the handle's lock; the wake (a
// read) and the shutdown (both) end it without needing that lock, so a close is
// never kept waiting by the peer.
TEST(CrossSocketWait, WakeAndShutdownEndABlockedReadOrSend)
{
    // 64 MiB to a peer that never reads makes the send block.
    const std::vector<uint8_t> large(64u << 20, 0x5A);
    // Each case names the call that ends the blocked call and the results allowed for it. A send
    // cut off by shutdown may give 14 or 16.
    const struct Case {
        const char *name;
        bool send;
        int32_t (*end)(CrossSocket_T *);
        std::vector<int32_t> results;
    } cases[] = {
        {"wake ends a read", false, crossSocket_WakeWaiter, {15}},
        {"shutdown ends a read", false, crossSocket_Shutdown, {16}},
        {"shutdown ends a send", true, crossSocket_Shutdown, {14, 16}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TcpPair pair;
        auto blocked = std::async(std::launch::async, [&] {
            int32_t rc = 0;
            printed([&] {
                if (c.send) {
                    rc = crossSocket_WriteToSocket(pair.client, large.data(), static_cast<int32_t>(large.size()));
                } else {
                    uint8_t buffer[8];
                    int32_t received = 0;
                    // Nothing is ever sent to the client, so this read for 8 bytes blocks for up
                    // to 20 s.
                    rc = crossSocket_ReadFromSocketLenght(pair.client, kLongWaitMs, buffer, 8, &received);
                }
            });
            return rc;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // let it block
        // Called from the test thread while the other thread holds the blocked call.
        EXPECT_EQ(c.end(pair.client), 0);
        // The blocked call must end within 5 s, far below its own 20 s, so it was the wake or the
        // shutdown that ended it.
        ASSERT_EQ(blocked.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        const int32_t rc = blocked.get();
        EXPECT_NE(std::find(c.results.begin(), c.results.end(), rc), c.results.end()) << rc;
    }
    // Shutdown on a null handle gives 4.
    EXPECT_EQ(printed([&] { EXPECT_EQ(crossSocket_Shutdown(nullptr), 4); }),
              error_line("crossSocket_Shutdown(): _GetSocketStruct failed"));
}

TEST(CrossSocketWait, ClosingReleasesWhatTheWaitsUsed)
{
    // The count of open OS handles before any socket is made. It must be the same after the loop.
    const int before = open_handles();
    // The first round waits without a prior wake and the second wakes first. Each round then waits
    // twice, wakes again and closes, so closing must release whatever either path allocated.
    for (int woken_first = 0; woken_first < 2; ++woken_first) {
        CrossSocket_T *s = open_socket(CROSS_SOCKET_UDP);
        if (woken_first) {
            EXPECT_EQ(crossSocket_WakeWaiter(s), 0);
        }
        // A wait of 0 ms on an idle datagram socket gives 15, whether or not a wake came before
        // it.
        EXPECT_EQ(crossSocket_WaitReadable(s, 0), 15);
        EXPECT_EQ(crossSocket_WaitReadable(s, 0), 15);
        EXPECT_EQ(crossSocket_WakeWaiter(s), 0);
        EXPECT_EQ(crossSocket_CloseSocket(&s), 0);
    }
    EXPECT_EQ(open_handles(), before);
}

TEST(CrossSocketWait, RefusesABadHandle)
{
    // Both wait functions give 4 for a null handle, each with its own line.
    const std::vector<std::tuple<const char *, std::function<int32_t()>>> cases = {
        {"crossSocket_WaitReadable(): _GetSocketStruct failed", [] { return crossSocket_WaitReadable(nullptr, 0); }},
        {"crossSocket_WakeWaiter(): _GetSocketStruct failed", [] { return crossSocket_WakeWaiter(nullptr); }},
    };
    for (const auto &[text, call] : cases) {
        int32_t rc = 0;
        EXPECT_EQ(printed([&] { rc = call(); }), error_line(text));
        EXPECT_EQ(rc, 4) << text;
    }
}

} // namespace
