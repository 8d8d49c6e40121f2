// The NTCP client's streams against the test's own camera (ntcp_peer.h): data in
// order, the end of a stream, full queues, the start's payload and progress.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "ntcp_peer.h"

namespace {

using namespace ntcp_peer;

// ================================================================== streams

class NtcpStream : public testing::Test {
protected:
    // The camera acknowledges every command (and, by default, with error 0).
    std::atomic<int32_t> ack_error{0};
    // Both flags are atomic because the peer's callback reads them while test bodies change them;
    // clearing ack leaves commands unanswered, and a nonzero ack_error makes the acknowledgement
    // carry that device error.
    std::atomic<bool> ack{true};
    // Answers each message with a header for the same command carrying ack_error, which is the
    // acknowledgement a stream start waits for.
    Peer peer{[this](Peer &p, const Message &m) {
        if (ack)
            p.send(answer_header(m.header.command, ack_error));
    }};
    Client client = open_client();

    // Starts a stream with no payload and receiver -1, with kEnd as the end code and kData as the
    // data code; returns the client's result and fills id and device_error.
    int32_t start(int32_t *id, int32_t *device_error, int32_t queue_size = 10)
    {
        return NTCP_client_stream_start(client.get(), kStart, nullptr, 0, kEnd, kData, -1, queue_size, id,
                                        device_error);
    }
    // Starts a stream that must succeed and returns its slot id; a fresh client hands out 0 first.
    int32_t started()
    {
        int32_t id = -1, device_error = -1;
        EXPECT_EQ(start(&id, &device_error), 0);
        return id;
    }
    // Sends data messages and a marker answer, and waits until the marker is queued:
    // every data message before it has been routed.
    void send_data(const std::vector<Bytes> &messages)
    {
        for (const Bytes &b : messages)
            peer.send(kData, b);
        // 0x1234 is neither the data nor the end code, so it lands in the answers queue instead of
        // a stream.
        peer.send(0x1234);
        wait_for_answers(client.get(), 1);
        // Popping and freeing the marker leaves the answers queue empty, so a later start cannot
        // take it for its acknowledgement.
        void *marker = fifo_pop(client->answers, nullptr);
        _FreeCommandInfo(&marker);
    }
    int32_t get(int32_t id, Bytes *out = nullptr, bool newest = false)
    {
        // p starts null, so the free below does nothing when no buffer is handed out; a handed-out
        // buffer is copied into out first.
        uint8_t *p = nullptr;
        int32_t size = -1;
        // newest chooses the call that returns the latest queued message instead of the oldest.
        const int32_t rc = newest ? NTCP_client_stream_get_newest(client.get(), id, &p, &size)
                                  : NTCP_client_stream_get(client.get(), id, &p, &size);
        if (rc == 0 && out != nullptr)
            out->assign(p, p + size);
        free(p);
        return rc;
    }
};

TEST_F(NtcpStream, DataComesOutInOrderThenEndsForEver)
{
    const int32_t id = started();
    EXPECT_EQ(id, 0);
    // A fresh stream with nothing routed reports empty at once rather than waiting.
    EXPECT_EQ(get(id), NTCP_ERR_STREAM_EMPTY);
    send_data({{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}});
    for (uint8_t i = 1; i <= 3; ++i) {
        Bytes b;
        EXPECT_EQ(get(id, &b), 0);
        EXPECT_EQ(b, Bytes(4, i));
    }
    EXPECT_EQ(get(id), NTCP_ERR_STREAM_EMPTY);
    // stream_count counts open streams only: it drops to 0 once the end message is routed, below.
    EXPECT_EQ(client->stream_count, 1);
    peer.send(kEnd, {9, 9, 9, 9});
    // The poll itself consumes the first non-empty result, so the following calls check that the
    // ended state lasts for both kinds of get.
    ASSERT_TRUE(eventually([&] { return get(id) != NTCP_ERR_STREAM_EMPTY; }));
    EXPECT_EQ(get(id), NTCP_ERR_STREAM_ENDED);
    EXPECT_EQ(get(id, nullptr, true), NTCP_ERR_STREAM_ENDED);
    EXPECT_EQ(client->stream_count, 0);
    // The slot stays taken for the client's life.
    EXPECT_EQ(started(), 1);
}

TEST_F(NtcpStream, DataWaitingWhenTheEndArrivesIsStillHandedOut)
{
    const int32_t id = started();
    peer.send(kData, {5, 5, 5, 5});
    // Each empty send_data waits until the message before it has been routed, so the data and then
    // the end are in place before the first get.
    send_data({});
    peer.send(kEnd);
    send_data({});
    EXPECT_EQ(get(id), 0);
    // The end is reported only after the waiting message has been taken.
    EXPECT_EQ(get(id), NTCP_ERR_STREAM_ENDED);
}

TEST_F(NtcpStream, CameraGoneWithoutEndMessageEndsTheWaitWithClosed)
{
    // Data already routed is still handed out; after it, an end that can never come
    // must not leave the reader waiting on 53 for ever.
    const int32_t id = started();
    send_data({{7, 7, 7, 7}});
    peer.hang_up();
    // stopped reaching 1 shows the client has seen the connection drop.
    ASSERT_TRUE(eventually([&] { return client->stopped.load() == 1; }));
    Bytes b;
    EXPECT_EQ(get(id, &b), 0);
    EXPECT_EQ(b, Bytes(4, 7));
    // With the queue drained and no end message possible, both get kinds report closed instead of
    // empty.
    EXPECT_EQ(get(id), NTCP_ERR_CLOSED);
    EXPECT_EQ(get(id, nullptr, true), NTCP_ERR_CLOSED);
}

TEST_F(NtcpStream, NewestReleasesTheOlderMessages)
{
    const int32_t id = started();
    send_data({{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}});
    Bytes b;
    // Taking the newest hands out message 3 and releases 1 and 2, so the queue is empty
    // afterwards.
    EXPECT_EQ(get(id, &b, true), 0);
    EXPECT_EQ(b, Bytes(4, 3));
    EXPECT_EQ(get(id), NTCP_ERR_STREAM_EMPTY);
}

TEST_F(NtcpStream, FullQueueDropsTheOldest)
{
    int32_t id = -1, device_error = -1;
    // A queue of 2 holds messages 1 and 2; message 3 pushes out message 1.
    ASSERT_EQ(start(&id, &device_error, 2), 0);
    send_data({{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}});
    Bytes b;
    EXPECT_EQ(get(id, &b), 0);
    EXPECT_EQ(b, Bytes(4, 2));
    EXPECT_EQ(get(id, &b), 0);
    EXPECT_EQ(b, Bytes(4, 3));
    EXPECT_EQ(get(id), NTCP_ERR_STREAM_EMPTY);
}

TEST_F(NtcpStream, DataMessageWithoutPayloadIsAMessage)
{
    const int32_t id = started();
    send_data({{}});
    // p starts as a non-null address no stream could return, so a null afterwards proves the call
    // set it.
    uint8_t *p = reinterpret_cast<uint8_t *>(this);
    int32_t size = -1;
    EXPECT_EQ(NTCP_client_stream_get(client.get(), id, &p, &size), 0);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(size, 0);
}

// Data right behind the acknowledgement belongs to the stream, even before the
// starting call has seen the acknowledgement.
TEST(NtcpStreamStart, DataRightBehindTheAcknowledgementBelongsToTheStream)
{
    // Acknowledges every command with its own command and, for a start, sends three data messages
    // straight after the acknowledgement.
    Peer peer([](Peer &p, const Message &m) {
        p.send(m.header.command);
        if (m.header.command == kStart)
            for (uint8_t i = 1; i <= 3; ++i)
                p.send(kData, Bytes(4, i));
    });
    Client client = open_client();
    int32_t id = -1, device_error = -1;
    ASSERT_EQ(NTCP_client_stream_start(client.get(), kStart, nullptr, 0, kEnd, kData, -1, 10, &id, &device_error), 0);
    for (uint8_t i = 1; i <= 3; ++i) {
        uint8_t *p = nullptr;
        int32_t size = 0;
        ASSERT_TRUE(eventually([&] { return NTCP_client_stream_get(client.get(), id, &p, &size) == 0; }));
        EXPECT_EQ(Bytes(p, p + size), Bytes(4, i));
        free(p);
    }
    // None of the data ended up among the answers waiting for a command.
    EXPECT_EQ(fifo_get_count(client->answers), 0);
}

TEST_F(NtcpStream, StartRefusals)
{
    int32_t id = -1, device_error = -1;
    // The acknowledgement carries error 7, which start reports as a device error and copies into
    // device_error.
    ack_error = 7;
    EXPECT_EQ(start(&id, &device_error), NTCP_ERR_DEVICE);
    EXPECT_EQ(device_error, 7);
    ack_error = 0;
    ack = false;
    // With acknowledgements off, the start gets no answer and fails with a timeout.
    std::string out = printed([&] { EXPECT_EQ(start(&id, &device_error), NTCP_ERR_TIMEOUT); });
    EXPECT_EQ(out, error_line("NTCP_client_stream_start: Protocol_send_command failed"));
    out = printed([&] { EXPECT_EQ(start(&id, &device_error, 0), NTCP_ERR_RANGE); });
    EXPECT_EQ(out, error_line("NTCP_client_stream_start: Invalid queue size (0)"));
    // A wrong answer is refused.
    peer.send(kReboot);
    wait_for_answers(client.get(), 1);
    out = printed([&] { EXPECT_EQ(start(&id, &device_error), NTCP_ERR_WRONG_COMMAND); });
    EXPECT_EQ(out, error_line("NTCP_client_stream_start: Wrong command received 43522 instead of 44455"));
    // Every failed start gave its slot back.
    ack = true;
    // Slot 0 is free again and only one stream is open, so no failed start kept a slot.
    EXPECT_EQ(started(), 0);
    EXPECT_EQ(client->stream_count, 1);
}

TEST_F(NtcpStream, TwentyStreamsAreTheMostAndTheNextSendsNothing)
{
    for (int32_t i = 0; i < NTCP_CLIENT_MAX_STREAMS; ++i)
        EXPECT_EQ(started(), i);
    // Counting what the peer has received lets the test show that the refused start sent no
    // command.
    const size_t sent = peer.received().size();
    int32_t id = -1, device_error = -1;
    const std::string out = printed([&] { EXPECT_EQ(start(&id, &device_error), NTCP_ERR_STREAM_LIMIT); });
    EXPECT_EQ(out, error_line("NTCP_client_stream_start: Max stream counter reached"));
    // Gives any command sent anyway time to reach the peer before counting again.
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_EQ(peer.received().size(), sent);
}

TEST_F(NtcpStream, StopSendsTheEndCodeToTheStreamsReceiver)
{
    int32_t id = -1, device_error = -1;
    // Slot 3 was never started: stopping it and reading from it both report ended, each with its
    // own error line.
    std::string out = printed([&] { EXPECT_EQ(NTCP_client_stream_stop(client.get(), 3), NTCP_ERR_STREAM_ENDED); });
    EXPECT_EQ(out, error_line("NTCP_client_stream_stop: Stream already stopped"));
    out = printed([&] { EXPECT_EQ(get(3), NTCP_ERR_STREAM_ENDED); });
    EXPECT_EQ(out, error_line("_ntcp_client_stream_get: Stream not used"));

    // Receiver 1 is passed here, so the start and stop headers must both carry the receiver flag
    // and that value.
    ASSERT_EQ(NTCP_client_stream_start(client.get(), kStart, nullptr, 0, kEnd, kData, 1, 10, &id, &device_error), 0);
    EXPECT_EQ(NTCP_client_stream_stop(client.get(), id), 0);
    ASSERT_TRUE(eventually([&] { return peer.received(kEnd).size() == 1; }));
    const NTCPHeader_T start = peer.received(kStart)[0].header;
    const NTCPHeader_T stop = peer.received(kEnd)[0].header;
    for (const NTCPHeader_T &h : {start, stop}) {
        EXPECT_EQ(h.flags, kReceivedFlags | NTCP_FLAG_RECEIVER);
        EXPECT_EQ(h.receiver, 1);
    }
}

// record_progress is passed as a plain function taking only the sent and total counts, so it
// records into this global, which the test clears first.
std::vector<std::pair<int32_t, int32_t>> g_progress;
void record_progress(int32_t sent, int32_t total) { g_progress.emplace_back(sent, total); }

TEST(NtcpStreamStart, PayloadGoesOutWithProgress)
{
    Peer peer;
    Client client = open_client(2000);
    // The pattern i * 13, wrapping at 256, makes a misplaced or missing chunk change the received
    // payload.
    Bytes image(600000);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 13);
    int32_t id = -1, device_error = -1;
    g_progress.clear();
    ASSERT_EQ(NTCP_client_stream_start_using_callback(client.get(), kStart, image.data(),
                                                      static_cast<int32_t>(image.size()), kEnd, kData, -1, 50, &id,
                                                      &device_error, record_progress),
              0);
    // The 52-byte header (version and receiver fields), then the payload in chunks of 512 KiB.
    const int32_t total = 52 + 600000;
    // With 600000 payload bytes: 52 after the header, 524340 after the first 524288-byte chunk,
    // then the remaining 75712 bytes bring it to 600052 of 600052.
    EXPECT_EQ(g_progress, (std::vector<std::pair<int32_t, int32_t>>{{52, total}, {52 + 524288, total}, {total, total}}));
    ASSERT_EQ(peer.received(kStart).size(), 1u);
    EXPECT_EQ(peer.received(kStart)[0].payload, image);
    // Receiver -1 was passed and reaches the camera's header as -1.
    EXPECT_EQ(peer.received(kStart)[0].header.receiver, -1);
}

} // namespace
