// camsim's KORDEX camera without a network: its answers to well-formed and broken
// requests, and what a reboot takes over from its device.ini.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kordex_camera.h"
#include "kordex_wire.h"
#include "recorder.h"
#include "runtime/byte_order.h"

namespace {

using namespace camsim::kordex;

// Each value takes four bytes, written with le32_store in the given order, so {64} becomes one
// four-byte length word.
std::vector<uint8_t> words(std::initializer_list<uint32_t> values)
{
    std::vector<uint8_t> out(4 * values.size());
    size_t at = 0;
    for (uint32_t v : values) {
        le32_store(&out[at], v);
        at += 4;
    }
    return out;
}

// Copies the text and pads it with zeros to a multiple of four, always adding at least one zero.
// "device.ini" (10 bytes) becomes 12, "[x]\r\n" (5) becomes 8, and a four-character text grows to
// 8.
std::vector<uint8_t> text(const std::string &t)
{
    std::vector<uint8_t> out(t.begin(), t.end());
    out.resize((t.size() + 4) / 4 * 4, 0);
    return out;
}

// Takes the left side by value and appends to that copy, so a chain of + builds a payload without
// changing its parts.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Request request(uint32_t command, const std::vector<uint8_t> &payload)
{
    Request r;
    r.command = command;
    r.payload = payload;
    // Every byte of the target is set to 0xFF.
    r.target.fill(0xFF);
    return r;
}

struct Answer {
    uint32_t error = 0;
    std::vector<uint8_t> payload;
};

// No answer, or one shorter than a message header, gives error 0 and an empty payload. Otherwise
// the error word is read at offset 16 of the header, and the payload is everything after the
// header.
Answer answerOf(const Outcome &outcome)
{
    Answer a;
    if (!outcome.answer || outcome.answer->size() < kMessageHeaderSize)
        return a;
    a.error = le32_load(&(*outcome.answer)[16]);
    a.payload.assign(outcome.answer->begin() + kMessageHeaderSize, outcome.answer->end());
    return a;
}

class CamsimKordex : public ::testing::Test {
protected:
    CamsimKordex()
    {
        camsim::CameraConfig config;
        config.family = "kordex";
        config.ip = "198.18.1.10";
        config.mac = "00:50:C2:52:01:0A";
        config.netbios = "KORDEX-001";
        config.device_ini = "[Network ETH_IMX_0]\r\nip=198.18.1.10\r\n";
        // recorder_ is declared before camera_, so it is constructed before the camera is given it
        // and destroyed after the camera.
        camera_ = std::make_unique<Camera>(config, 0, recorder_);
    }
    Answer send(uint32_t command, const std::vector<uint8_t> &payload)
    {
        return answerOf(camera_->handle(request(command, payload), "test"));
    }

    camsim::Recorder recorder_;
    std::unique_ptr<Camera> camera_;
};

// Each broken request gets its own error code, and reading device.ini afterwards shows it
// unchanged.
TEST_F(CamsimKordex, BrokenFileRequestsAreRefusedAndChangeNothing)
{
    const std::vector<uint8_t> file = text("[x]\r\n");
    const struct {
        const char *name;
        uint32_t command;
        std::vector<uint8_t> payload;
        uint32_t error;
    } cases[] = {
        {"read: name without a zero byte", kCmdReadFile, {'d', 'e', 'v', 'i'}, kErrorBadRequest},
        {"read: another file", kCmdReadFile, text("other.ini"), kErrorNoSuchFile},
        {"write: no length word", kCmdWriteFile, text("device.ini"), kErrorBadRequest},
        {"write: length past the payload", kCmdWriteFile, text("device.ini") + words({64}) + file, kErrorBadRequest},
        {"write: another file", kCmdWriteFile, text("other.ini") + words({5}) + file, kErrorNoSuchFile},
        {"unknown command", 4097, {}, kErrorUnknownCommand},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(send(c.command, c.payload).error, c.error);
    }
    // The read answer is a length word followed by the file's bytes.
    const Answer read = send(kCmdReadFile, text("device.ini"));
    ASSERT_EQ(read.error, 0u);
    const std::string expected = "[Network ETH_IMX_0]\r\nip=198.18.1.10\r\n";
    ASSERT_GE(read.payload.size(), 4 + expected.size());
    EXPECT_EQ(le32_load(read.payload.data()), expected.size());
    // The cast to long keeps the iterator arithmetic in a signed type.
    EXPECT_EQ(std::string(read.payload.begin() + 4, read.payload.begin() + 4 + static_cast<long>(expected.size())),
              expected);
}

// The name is written in capitals, and the section and keys differ in case and in the blanks
// around "=". The write is still accepted, and the reboot takes over address, name, netmask and
// DHCP.
TEST_F(CamsimKordex, RebootTakesTheWrittenNetworkSettings)
{
    const std::string ini = "[network eth_imx_0]\r\nIP = 198.18.1.20\r\nnetmask=255.255.0.0\r\ndhcp=1\r\n"
                            "[Device Parameters]\r\nNETBIOSNAME=GATE\r\n";
    ASSERT_EQ(send(kCmdWriteFile, text("DEVICE.INI") + words({static_cast<uint32_t>(ini.size())}) + text(ini)).error,
              0u);
    // Writing alone changes nothing the camera reports; only the reboot takes the settings over.
    EXPECT_EQ(camera_->ip(), "198.18.1.10");
    const Outcome rebooted = camera_->handle(request(kCmdReboot, {}), "test");
    EXPECT_TRUE(rebooted.rebooted);
    const camsim::CameraConfig state = camera_->snapshot();
    EXPECT_EQ(state.ip, "198.18.1.20");
    EXPECT_EQ(state.netbios, "GATE");
    EXPECT_EQ(state.interfaces.front().netmask, "255.255.0.0");
    EXPECT_TRUE(state.interfaces.front().dhcp);
}

TEST(CamsimKordexWire, RequestsAreJoinedPerSenderAndAnswersCut)
{
    const uint8_t target[8] = {0x0A, 0x01, 0x52, 0xC2, 0x50, 0x00, 0, 0};
    std::vector<uint8_t> message(3000);
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<uint8_t>(i);
    // 3000 bytes at 1440 per datagram give 1440, 1440 and 120. The last one's size, 32 + 120,
    // shows that each datagram carries a 32-byte header.
    const auto datagrams = cutIntoDatagrams(message, 1440, target);
    ASSERT_EQ(datagrams.size(), 3u);
    EXPECT_EQ(datagrams[2].size(), 32u + 120u);

    RequestAssembler assembler;
    // A datagram from another sender, whose size field is below 32, is dropped without disturbing
    // sender 1's partial message.
    const std::vector<uint8_t> stray = packetHeader(1, 0, 20, 0, target); // PacketSize below 32
    EXPECT_FALSE(assembler.feed(1, datagrams[0].data(), datagrams[0].size()));
    EXPECT_FALSE(assembler.feed(2, stray.data(), stray.size()));
    EXPECT_FALSE(assembler.feed(1, datagrams[1].data(), datagrams[1].size()));
    // Only the last piece completes the message, which comes out whole with the target the pieces
    // carried.
    const auto joined = assembler.feed(1, datagrams[2].data(), datagrams[2].size());
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->message, message);
    EXPECT_EQ(std::vector<uint8_t>(joined->target.begin(), joined->target.end()),
              std::vector<uint8_t>(target, target + 8));
}

} // namespace
