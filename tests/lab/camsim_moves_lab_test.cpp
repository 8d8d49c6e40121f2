// camsim's cameras that take a new address, seen from the PC host of a lab: after their
// restart they answer from the new address (the datagrams' sender, not only what they say)
// and nothing answers at the old one any more.
// Camera 1 is KORDEX V2, camera 2 KORDEX; both are away 1.5 s when they restart.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "kordex_wire.h"
#include "lab_client.h"
#include "lab_fixture.h"
#include "recorder.h"
#include "runtime/byte_order.h"

namespace {

using lab::Connection;
using lab::Fields;
using lab::Message;
using lab::request;
using Clock = std::chrono::steady_clock;

constexpr auto kAway = std::chrono::milliseconds(1500);
// Long enough for a camera away 1.5 s to be back with room to spare.
constexpr auto kPatience = std::chrono::seconds(10);
const std::string kV2Mac = "00:50:C2:52:01:0A";
const std::string kKordexMac = "00:50:C2:52:01:0B";

std::string macOf(const Message &m) { return camsim::macFromWire(m.header.mac_address); }

// A KORDEX datagram header's target: the MAC in the wire order of an NTCP header's, two zero
// bytes after it.
std::array<uint8_t, 8> kordexTarget(const std::string &mac)
{
    NTCPHeader_T header{};
    lab::setTargetMac(header, mac);
    std::array<uint8_t, 8> target{};
    std::copy(header.mac_address, header.mac_address + 6, target.begin());
    return target;
}

// One KORDEX answer and the address it came from.
struct KordexAnswer {
    std::string sender;
    uint32_t command = 0;
    uint32_t error = 0;
    std::array<uint8_t, 8> target{};
};

// Broadcasts a KORDEX request to port 1003 from the PC and collects the answers for `window`.
std::vector<KordexAnswer> kordexExchange(const std::string &pc, const std::string &mac, uint32_t command,
                                         const std::vector<uint8_t> &payload, std::chrono::milliseconds window)
{
    std::vector<uint8_t> message(24);
    const uint32_t words[] = {24, command, 0xFFFFFFFFu, 0, 0, static_cast<uint32_t>(payload.size())};
    for (size_t i = 0; i < 6; ++i)
        le32_store(&message[i * 4], words[i]);
    message.insert(message.end(), payload.begin(), payload.end());
    const auto target = kordexTarget(mac);

    std::vector<KordexAnswer> answers;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return answers;
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, pc.c_str(), &local.sin_addr);
    sockaddr_in all{};
    all.sin_family = AF_INET;
    all.sin_port = htons(1003);
    all.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    if (bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) == 0) {
        for (const auto &d : camsim::kordex::cutIntoDatagrams(message, camsim::kordex::kMaxPiece, target.data()))
            sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr *>(&all), sizeof all);
        camsim::kordex::RequestAssembler joiner;
        const auto end = Clock::now() + window;
        timeval slice{0, 20000};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice);
        while (Clock::now() < end) {
            uint8_t datagram[2048];
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t got = recvfrom(fd, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr *>(&from), &length);
            if (got <= 0)
                continue;
            const auto joined = joiner.feed(static_cast<uint64_t>(from.sin_addr.s_addr) << 16 | from.sin_port,
                                            datagram, static_cast<size_t>(got));
            if (!joined || joined->message.size() < 24)
                continue;
            char ip[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &from.sin_addr, ip, sizeof ip);
            answers.push_back({ip, le32_load(&joined->message[4]), le32_load(&joined->message[16]), joined->target});
        }
    }
    close(fd);
    return answers;
}

// The payload of a file write: the name padded to whole words, the length, the text.
std::vector<uint8_t> fileWrite(const std::string &name, const std::string &text)
{
    std::vector<uint8_t> payload(name.begin(), name.end());
    payload.resize((name.size() + 4) / 4 * 4, 0);
    uint8_t length[4];
    le32_store(length, static_cast<uint32_t>(text.size()));
    payload.insert(payload.end(), length, length + 4);
    payload.insert(payload.end(), text.begin(), text.end());
    payload.resize((payload.size() + 3) / 4 * 4, 0);
    return payload;
}

class MovesLab : public lab::LabTest {
protected:
    std::vector<std::string> camsimArgs() const override
    {
        return {"--cameras", "2", "--set", "2.family=kordex", "--set", "reboot_ms=1500"};
    }

    // The KORDEX V2 camera's answers to discovery broadcasts, from `since` until the first one
    // or the end of our patience.
    std::optional<Message> v2Back(Clock::time_point since, std::chrono::milliseconds *after)
    {
        while (Clock::now() < since + kPatience) {
            for (const Message &m : lab::broadcast(lab_->pcIp(), request(NTCP_CMD_DISCOVERY), 200))
                if (macOf(m) == kV2Mac) {
                    *after = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since);
                    return m;
                }
        }
        return std::nullopt;
    }

    // Sets the KORDEX V2 camera's wired interface by a broadcast to its MAC; gives when it was sent.
    Clock::time_point setWired(const Fields &settings, Message &ack)
    {
        NTCPHeader_T h = request(NTCP_CMD_SET_NETWORK_INTERFACE);
        lab::setTargetMac(h, kV2Mac);
        const Clock::time_point sent = Clock::now();
        const auto acks = lab::broadcast(lab_->pcIp(), h, 300, &settings);
        EXPECT_EQ(acks.size(), 1u);
        if (!acks.empty())
            ack = acks[0];
        return sent;
    }

    bool listens(const std::string &ip) { return Connection(lab_->pcIp(), ip).ok(); }
};

// New settings of the wired interface take effect at once: the camera acknowledges from where it
// was, is away for its reboot time, then answers at the address it was given (DHCP hands it back
// the one it has) and only there.
TEST_F(MovesLab, AKordexV2CameraRestartsAtTheAddressOfItsNewSettings)
{
    struct Step {
        const char *name;
        const char *ip; // null: DHCP
        const char *from;
        const char *to;
    } steps[] = {
        {"dhcp", nullptr, "198.18.1.10", "198.18.1.10"},
        {"fixed address", "198.18.1.20", "198.18.1.10", "198.18.1.20"},
        {"and back", "198.18.1.10", "198.18.1.20", "198.18.1.10"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        Fields settings;
        settings.text(MV_DATA_CODE_INTERFACE_NAME, "eth0");
        if (step.ip == nullptr)
            settings.number(MV_DATA_CODE_DHCP, 1);
        else
            settings.text(MV_DATA_CODE_IP, step.ip)
                .text(MV_DATA_CODE_NETMASK, "255.254.0.0")
                .text(MV_DATA_CODE_GATEWAY, "198.18.0.1");
        Message ack;
        const Clock::time_point sent = setWired(settings, ack);
        EXPECT_EQ(ack.header.flags & NTCP_FLAG_ERROR, 0u);
        EXPECT_EQ(ack.sender, step.from);

        std::chrono::milliseconds after{};
        const std::optional<Message> back = v2Back(sent, &after);
        ASSERT_TRUE(back) << "not back within " << kPatience.count() << " s";
        EXPECT_GE(after, kAway) << "it answered while it should have been away";
        EXPECT_EQ(back->sender, step.to);
        EXPECT_EQ(back->text(MV_DATA_CODE_IP), step.to);

        Connection camera(lab_->pcIp(), step.to);
        ASSERT_TRUE(camera.ok());
        Message info;
        ASSERT_EQ(camera.exchange(request(NTCP_CMD_GET_DEVICE_INFO), info), NTCP_OK);
        EXPECT_EQ(info.text(MV_DATA_CODE_IP), step.to);
        if (std::string(step.from) != step.to) {
            EXPECT_FALSE(listens(step.from)) << "port 42000 still open at the old address";
        }
    }
    EXPECT_EQ(lab_->recordLinesWith({"cam=198.18.1.10 moved to 198.18.1.20"}).size(), 1u);
    EXPECT_EQ(lab_->recordLinesWith({"cam=198.18.1.20 moved to 198.18.1.10"}).size(), 1u);
}

// An address outside the lab's range is never put on the camera host: the camera took it and
// is silent there, and gone from its old address.
TEST_F(MovesLab, AnAddressOutsideTheLabsRangeLeavesTheCameraSilent)
{
    Fields settings;
    settings.text(MV_DATA_CODE_INTERFACE_NAME, "eth0")
        .text(MV_DATA_CODE_IP, "10.1.2.3")
        .text(MV_DATA_CODE_NETMASK, "255.0.0.0")
        .text(MV_DATA_CODE_GATEWAY, "10.0.0.1");
    Message ack;
    setWired(settings, ack);
    EXPECT_EQ(ack.sender, "198.18.1.10");
    const auto refused = lab_->recordLinesWith({"cam=198.18.1.10 move to 10.1.2.3 failed: 10.1.2.3 lies outside "
                                                "198.18.0.0/15"});
    EXPECT_EQ(refused.size(), 1u);

    std::this_thread::sleep_for(kAway);
    for (const Message &m : lab::broadcast(lab_->pcIp(), request(NTCP_CMD_DISCOVERY), 1000))
        EXPECT_NE(macOf(m), kV2Mac) << "answered from " << m.sender;
    EXPECT_FALSE(listens("198.18.1.10"));
    // Still a camera that hears broadcasts: it is recorded, under its new address.
    EXPECT_FALSE(lab_->recordLinesWith({"cam=10.1.2.3 ", "cmd=0xAA00"}).empty());
}

// A KORDEX camera takes the network settings of its device.ini at its reboot.
TEST_F(MovesLab, AKordexCameraRebootsToTheAddressOfItsDeviceIni)
{
    const std::string pc = lab_->pcIp();
    const auto write = kordexExchange(pc, kKordexMac, 4120,
                                      fileWrite("device.ini", "[Network ETH_IMX_0]\r\nIP=198.18.1.21\r\n"
                                                              "NetMask=255.254.0.0\r\nGateway=198.18.0.1\r\n"
                                                              "DHCP=0\r\n"),
                                      std::chrono::milliseconds(300));
    ASSERT_EQ(write.size(), 1u);
    EXPECT_EQ(write[0].error, 0u);
    // Written, not yet taken: it still answers where it was.
    auto found = kordexExchange(pc, kKordexMac, 4096, {}, std::chrono::milliseconds(300));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].sender, "198.18.1.11");

    const Clock::time_point sent = Clock::now();
    const auto rebooted = kordexExchange(pc, kKordexMac, 4098, {}, std::chrono::milliseconds(300));
    ASSERT_EQ(rebooted.size(), 1u);
    EXPECT_EQ(rebooted[0].sender, "198.18.1.11");

    std::optional<KordexAnswer> back;
    while (!back && Clock::now() < sent + kPatience) {
        for (const KordexAnswer &a : kordexExchange(pc, kKordexMac, 4096, {}, std::chrono::milliseconds(200))) {
            EXPECT_NE(a.sender, "198.18.1.11") << "an answer from the old address";
            back = a;
        }
    }
    ASSERT_TRUE(back) << "not back within " << kPatience.count() << " s";
    EXPECT_GE(Clock::now() - sent, kAway) << "it answered while it should have been away";
    EXPECT_EQ(back->sender, "198.18.1.21");
    EXPECT_EQ(back->target, kordexTarget(kKordexMac));
    EXPECT_EQ(lab_->recordLinesWith({"cam=198.18.1.11 moved to 198.18.1.21"}).size(), 1u);
}

} // namespace
