// camsim's own parts that need no network: its settings and the bytes of its answers.
#include <gtest/gtest.h>

#include "codec/buffer_interface.h"
#include "codec/data_codes.h"
#include "image_digest.h"
#include "kivo_server.h"
#include "kordexv2_answers.h"
#include "recorder.h"
#include "sim_options.h"
#include "update_upload.h"

namespace {

using camsim::SimOptions;

// Puts the program name in front so the list looks like argv. args is taken by value, so the
// caller's list stays as it was.
bool parse(std::vector<const char *> args, SimOptions &options, std::string &error)
{
    args.insert(args.begin(), "camsim");
    return camsim::parseOptions(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(CamsimOptions, DefaultsAndPerCameraSettings)
{
    struct Case {
        const char *name;
        std::vector<const char *> args;
        std::vector<std::string> ips;
        std::vector<bool> silent;
    } cases[] = {
        {"defaults", {}, {"198.18.1.10", "198.18.1.11", "198.18.1.12"}, {false, false, false}},
        {"count and base", {"--cameras", "2", "--base-ip", "198.18.2.254"}, {"198.18.2.254", "198.18.2.255"}, {false, false}},
        {"one camera", {"--cameras", "2", "--set", "2.silent=1"}, {"198.18.1.10", "198.18.1.11"}, {false, true}},
        {"every camera", {"--cameras", "2", "--set", "silent=yes"}, {"198.18.1.10", "198.18.1.11"}, {true, true}},
        // A camera named beyond the count adds cameras up to it.
        {"more by number", {"--cameras", "1", "--set", "3.ip=198.18.9.9"}, {"198.18.1.10", "198.18.1.11", "198.18.9.9"},
         {false, false, false}},
        // One camera's setting wins over the setting for all, whatever the order.
        {"one over all", {"--set", "1.silent=0", "--set", "silent=1"}, {"198.18.1.10", "198.18.1.11", "198.18.1.12"},
         {false, true, true}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SimOptions options;
        std::string error;
        ASSERT_TRUE(parse(c.args, options, error)) << error;
        // Checked before indexing, so a count that differs fails here rather than reading past the
        // list.
        ASSERT_EQ(options.cameras.size(), c.ips.size());
        for (size_t i = 0; i < c.ips.size(); ++i) {
            EXPECT_EQ(options.cameras[i].ip, c.ips[i]);
            EXPECT_EQ(options.cameras[i].misbehave.silent, c.silent[i]);
        }
    }
}

// The setting for all cameras also moves the first interface to the new address and MAC, while the
// second interface keeps its own 10.42.0.1.
TEST(CamsimOptions, SettingTheAddressMovesTheWiredInterfaceAlong)
{
    SimOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--cameras", "1", "--set", "ip=198.18.3.3", "--set", "mac=00:11:22:33:44:55"}, options, error));
    const auto &camera = options.cameras.at(0);
    EXPECT_EQ(camera.interfaces.at(0).ip, "198.18.3.3");
    EXPECT_EQ(camera.interfaces.at(0).mac, "00:11:22:33:44:55");
    EXPECT_EQ(camera.interfaces.at(1).ip, "10.42.0.1");
}

// Refused: unknown keys, values that fail their format, and bad escapes in kivo_answer (an unknown
// letter, one hex digit, a sign, a backslash at the end). Also refused: a missing or out-of-range
// number, and a stray argument.
TEST(CamsimOptions, RefusesWhatDoesNotParse)
{
    const std::vector<std::vector<const char *>> bad = {
        {"--set", "bogus=1"},
        {"--set", "serial=12x"},
        {"--set", "silent=maybe"},
        {"--set", "malformed=sometimes"},
        {"--set", "iface.1=eth0,0,mac,ip"},
        {"--set", "factory_3002=SIXTEEN-CHARS-XX"},
        {"--set", "gmt_time=2024-13-01 00:00:00"},
        {"--set", "update_feedback=64:x:copy"},
        {"--set", "noequals"},
        {"--set", "kivo_answer=\\q"},
        {"--set", "kivo_answer=\\x4"},
        {"--set", "kivo_answer=\\x-1"},
        {"--set", "kivo_answer=ends in\\"},
        {"--cameras", "0"},
        {"--cameras"},
        {"--base-ip", "198.18.1"},
        {"--port", "70000"},
        {"stray"},
    };
    for (const auto &args : bad) {
        // The last argument is enough to tell the cases apart in a failure.
        SCOPED_TRACE(args.back());
        SimOptions options;
        std::string error;
        EXPECT_FALSE(parse(args, options, error));
        // A refusal always comes with a message.
        EXPECT_FALSE(error.empty());
    }
}

// Lines starting with "#" or ";" and blank lines are skipped. [camsim] keys are globals, [camera]
// applies to all cameras and is recorded as camera 0, and [camera 2] applies to camera 2. Key and
// value are trimmed, and only the first "=" splits them, so "GATE = 2" keeps its inner "=".
TEST(CamsimConfigText, SectionsCommentsAndErrors)
{
    camsim::FileSettings settings;
    std::string error;
    ASSERT_TRUE(camsim::parseConfigText("# lab cameras\n[camsim]\ncameras = 2\n\n[camera]\nsilent=1\n"
                                        "; the second one\n[camera 2]\n  netbios = GATE = 2 \n",
                                        settings, error))
        << error;
    ASSERT_EQ(settings.globals.size(), 1u);
    EXPECT_EQ(settings.globals[0].first, "cameras");
    ASSERT_EQ(settings.sets.size(), 2u);
    EXPECT_EQ(settings.sets[0].camera, 0);
    EXPECT_EQ(settings.sets[1].camera, 2);
    EXPECT_EQ(settings.sets[1].key, "netbios");
    EXPECT_EQ(settings.sets[1].value, "GATE = 2");

    // Refused: a key before any section, a camera number that is no number, an unclosed bracket, a
    // line without "=", and an unknown section.
    for (const char *bad : {"key=value\n", "[camera x]\n", "[camsim\n", "[camera]\njust words\n", "[other]\n"}) {
        camsim::FileSettings s;
        EXPECT_FALSE(camsim::parseConfigText(bad, s, error)) << bad;
    }
}

TEST(CamsimKivo, AnswerToTheGreeting)
{
    SimOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--cameras", "3", "--set", "family=kivo", "--set", "2.kivo_model=X9", "--set",
                       "3.kivo_answer=\\x20S/N: 5\\r\\nbyte \\xE9\\t\\\\"},
                      options, error))
        << error;
    EXPECT_EQ(camsim::kivoAnswer(options.cameras[0]), "S/N: 24050001\r\nMAC: 00:50:C2:52:01:0A\r\nModel: KIVO-X2\r\n");
    EXPECT_EQ(camsim::kivoAnswer(options.cameras[1]), "S/N: 24050002\r\nMAC: 00:50:C2:52:01:0B\r\nModel: X9\r\n");
    EXPECT_EQ(camsim::kivoAnswer(options.cameras[2]), " S/N: 5\r\nbyte \xE9\t\\");
}

// The description of a small camera, field by field as the data-code table lays it out.
TEST(CamsimAnswers, DescriptionBytes)
{
    // Short values keep every field small enough to spell out byte by byte.
    camsim::CameraConfig camera;
    camera.ip = "198.18.1.10";
    camera.mac = "00:50:C2:52:01:0A";
    camera.device_type = "KX";
    camera.serial = 1;
    camera.board_code = 2;
    camera.netbios = "N";
    camera.apps = {{"a", 12}};
    camsim::Payload out;
    camsim::kordexv2::writeDescription(out, camera);
    const std::vector<uint8_t> expected = {
        0xE2, 0x2E, 0, 0, 12, 0, 0, 0, '1', '9', '8', '.', '1', '8', '.', '1', '.', '1', '0', 0,
        0xE1, 0x2E, 0, 0, 18, 0, 0, 0, '0', '0', ':', '5', '0', ':', 'C', '2', ':', '5', '2', ':',
        '0', '1', ':', '0', 'A', 0, 0, 0,
        0x78, 0x2F, 0, 0, 3, 0, 0, 0, 'K', 'X', 0, 0,
        0xE0, 0x2E, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0,
        0x0D, 0, 0x30, 0, 4, 0, 0, 0, 2, 0, 0, 0,
        0xE8, 0x2E, 0, 0, 2, 0, 0, 0, 'N', 0, 0, 0,
        0x03, 0, 0x30, 0, 24, 0, 0, 0,
        0x04, 0, 0x30, 0, 2, 0, 0, 0, 'a', 0, 0, 0,
        0x06, 0, 0x30, 0, 4, 0, 0, 0, 12, 0, 0, 0,
    };
    // Checked first, so a failed write does not show up only as a mismatch of bytes.
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(std::vector<uint8_t>(out.data(), out.data() + out.size()), expected);

    // A left-out code is missing from groups too.
    camsim::Payload without({MV_DATA_CODE_NETBIOSNAME, MV_DATA_CODE_APPLICATION_STATE});
    camsim::kordexv2::writeDescription(without, camera);
    // The size drops by 12 bytes for each of the two left-out codes.
    EXPECT_EQ(without.size(), static_cast<int32_t>(expected.size()) - 12 - 12);
}

TEST(CamsimAnswers, SetInterfaceRequests)
{
    // One wired interface with DHCP off and a fixed address. It is rebuilt for every case, so no
    // case sees another's changes.
    const auto base = [] {
        camsim::CameraConfig c;
        c.interfaces = {{"eth0", false, "m", "198.18.1.10", "255.254.0.0", "198.18.0.1", false, "", "", 0, 0}};
        return c;
    };
    // (3145729, 5, "eth0") then (12007, 4, 1)
    const std::vector<uint8_t> dhcp = {0x01, 0, 0x30, 0, 5, 0, 0, 0, 'e', 't', 'h', '0', 0, 0, 0, 0,
                                       0xE7, 0x2E, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0};
    auto camera = base();
    // Turning DHCP on leaves the stored address as it was.
    ASSERT_TRUE(camsim::kordexv2::applySetInterface(camera, dhcp.data(), static_cast<int32_t>(dhcp.size())));
    EXPECT_TRUE(camera.interfaces[0].dhcp);
    EXPECT_EQ(camera.interfaces[0].ip, "198.18.1.10");

    // Refused, camera unchanged: no name; a name it lacks; a truncated field.
    std::vector<uint8_t> other = dhcp;
    // Changes the last letter of "eth0", so the request names an interface the camera lacks.
    other[11] = '9';
    // Two bytes short, so the last field holds less data than its length word says.
    std::vector<uint8_t> truncated(dhcp.begin(), dhcp.end() - 2);
    // Dropping the first 16 bytes removes the name field and leaves only the DHCP one.
    for (const auto &bad : {std::vector<uint8_t>(dhcp.begin() + 16, dhcp.end()), other, truncated}) {
        camera = base();
        EXPECT_FALSE(camsim::kordexv2::applySetInterface(camera, bad.data(), static_cast<int32_t>(bad.size())));
        // DHCP is still off: a refused request applies none of its fields.
        EXPECT_FALSE(camera.interfaces[0].dhcp);
    }
}

// The wired interface carries the camera's address: its new settings move the camera (DHCP
// hands back the address it has); another interface's leave it where it is.
TEST(CamsimAnswers, SettingsOfTheWiredInterfaceGiveTheCameraItsAddress)
{
    struct Case {
        const char *name;
        const char *interface;
        bool dhcp;
        const char *ip;
        const char *camera_ip;
        const char *stored = "198.18.1.10";  // the wired interface's address before
    } cases[] = {
        {"wired, fixed", "eth0", false, "198.18.1.20", "198.18.1.20"},
        {"wired, dhcp", "eth0", true, "", "198.18.1.10"},
        {"wired, dhcp, the interface holding another address", "eth0", true, "", "198.18.1.10", "198.18.1.99"},
        {"wireless, fixed", "wlan0", false, "10.42.0.9", "198.18.1.10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        camsim::CameraConfig camera;
        camera.ip = "198.18.1.10";
        // Two interfaces: eth0, which the cases treat as wired, and wlan0.
        camera.interfaces = {{"eth0", false, "m", c.stored, "255.254.0.0", "198.18.0.1", false, "", "", 0, 0},
                             {"wlan0", false, "w", "10.42.0.1", "255.255.255.0", "10.42.0.1", false, "", "", 0, 0}};
        camsim::Payload request;
        request.putText(MV_DATA_CODE_INTERFACE_NAME, c.interface);
        if (c.dhcp) {
            request.putLong(MV_DATA_CODE_DHCP, 1);
        } else {
            request.putText(MV_DATA_CODE_IP, c.ip);
            request.putText(MV_DATA_CODE_NETMASK, "255.254.0.0");
            request.putText(MV_DATA_CODE_GATEWAY, "198.18.0.1");
        }
        bool wired = false;
        // wired reports whether the request touched the wired interface.
        ASSERT_TRUE(camsim::kordexv2::applySetInterface(camera, request.data(), request.size(), &wired));
        EXPECT_EQ(camera.ip, c.camera_ip);
        EXPECT_EQ(wired, std::string(c.interface) == "eth0");
    }
}

TEST(CamsimRecorder, LineNamesTheMessageAndItsPayload)
{
    NTCPHeader_T h{};
    // The MAC flag takes the printed flags from 0x83 to 0xA3 and makes the line show the header's
    // MAC.
    h.flags = 0x83 | NTCP_FLAG_MAC_ADDRESS;
    h.ntcp_id = 4096;
    h.command = 0xAA02;
    // The bytes print in reverse order: 99 88 52 C2 50 00 becomes 00:50:C2:52:88:99.
    const uint8_t mac[6] = {0x99, 0x88, 0x52, 0xC2, 0x50, 0x00};
    std::copy(mac, mac + 6, h.mac_address);
    const uint8_t payload[6] = {0x01, 0xAB, 0, 0, 0, 0xFF};
    // size reports all 6 bytes, but only the first 4 print in hex, followed by "...".
    EXPECT_EQ(camsim::Recorder::describe("198.18.1.10", "udp", "198.18.0.1:5000", h, payload, 6, 4),
              "cam=198.18.1.10 via=udp peer=198.18.0.1:5000 cmd=0xAA02 id=4096 flags=0xA3 error=0 "
              "mac=00:50:C2:52:88:99 size=6 payload=01ab0000...");
    // Without the flag the MAC prints as "-", and an empty payload prints as "-" too.
    h.flags = 0x83;
    EXPECT_EQ(camsim::Recorder::describe("c", "tcp", "p", h, nullptr, 0, 4),
              "cam=c via=tcp peer=p cmd=0xAA02 id=4096 flags=0x83 error=0 mac=- size=0 payload=-");
}

// An update payload as the library builds it: header field, image field, option.
std::vector<uint8_t> updatePayload(const std::vector<uint8_t> &image, int32_t header = 10, const char *option = nullptr)
{
    uint8_t *buffer = nullptr;
    int32_t allocated = 0, used = 0;
    EXPECT_EQ(Interpreter_SetLong(&buffer, &allocated, &used, header, MV_DATA_CODE_UPDATE_HEADER, 1), 0);
    // An empty image still passes a pointer to a real byte, with length 0.
    static const uint8_t none = 0;
    EXPECT_EQ(Interpreter_SetBuffer(&buffer, &allocated, &used, image.empty() ? &none : image.data(),
                                    static_cast<int32_t>(image.size()), MV_DATA_CODE_UPDATE_PAYLOAD, 1),
              0);
    // The option field is written only when one is given.
    if (option != nullptr) {
        EXPECT_EQ(Interpreter_SetString(&buffer, &allocated, &used, option, MV_DATA_CODE_UPDATE_OPTION, 1), 0);
    }
    std::vector<uint8_t> bytes(buffer, buffer + used);
    free(buffer);
    return bytes;
}

std::string digestOf(const std::vector<uint8_t> &bytes)
{
    camsim::ImageDigest digest;
    digest.add(bytes.data(), bytes.size());
    return digest.text();
}

// Each byte is i*7 plus i>>8, cut to eight bits, so the sequence does not repeat every 256 bytes:
// byte 0 is 0, but byte 256 is 1.
std::vector<uint8_t> pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    return bytes;
}

// The digest does not depend on how the bytes were cut, and tells contents apart.
TEST(CamsimImageDigest, SameBytesInAnyPiecesSameDigest)
{
    const std::vector<uint8_t> image = pattern(1000);
    const std::string whole = digestOf(image);
    // Pieces of one byte, of three, on either side of 32, and one short of the whole.
    for (const size_t piece : {1u, 3u, 31u, 32u, 33u, 999u}) {
        SCOPED_TRACE(piece);
        camsim::ImageDigest digest;
        for (size_t at = 0; at < image.size(); at += piece)
            digest.add(image.data() + at, std::min(piece, image.size() - at));
        EXPECT_EQ(digest.text(), whole);
    }
    std::vector<uint8_t> changed = image;
    // One flipped bit, one byte fewer, and an empty input against a single zero byte must each
    // change the digest.
    changed[500] ^= 1;
    EXPECT_NE(digestOf(changed), whole);
    EXPECT_NE(digestOf(std::vector<uint8_t>(image.begin(), image.end() - 1)), whole);
    EXPECT_NE(digestOf({}), digestOf({0}));
}

TEST(CamsimUpdateUpload, FieldsAreFollowedAsTheBytesArrive)
{
    const std::vector<uint8_t> image = pattern(1001); // padded by 3 in its field
    const std::string digest = digestOf(image);
    const std::string expected = "image=1001 digest=" + digest + " option=-";
    // An empty-image payload, whose first 12 bytes are the header field alone.
    const std::vector<uint8_t> headerOnly = updatePayload({}, 10);
    struct Case {
        const char *name;
        std::vector<uint8_t> payload;
        size_t piece;
        bool valid;
        std::string summary;
    } cases[] = {
        {"whole", updatePayload(image), 1u << 20, true, expected},
        {"byte by byte", updatePayload(image), 1, true, expected},
        {"pieces of 7", updatePayload(image), 7, true, expected},
        {"with option", updatePayload(image, 10, "force"), 5, true, "image=1001 digest=" + digest + " option=force"},
        {"empty image", updatePayload({}), 3, true, "image=0 digest=" + digestOf({}) + " option=-"},
        {"header value 11", updatePayload(image, 11), 64, false, expected},
        {"no image field", std::vector<uint8_t>(headerOnly.begin(), headerOnly.begin() + 12), 64, false,
         "image=0 digest=" + digestOf({}) + " option=-"},
    };
    // "header value 11" is invalid though its image is still counted and digested. "no image
    // field" is invalid with an empty image.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The upload is told the payload size up front and follows its fields as bytes come in.
        camsim::UpdateUpload upload(static_cast<int32_t>(c.payload.size()));
        // 1 << 20 exceeds every payload here, so that case arrives in one add.
        for (size_t at = 0; at < c.payload.size(); at += c.piece)
            upload.add(c.payload.data() + at, std::min(c.piece, c.payload.size() - at));
        EXPECT_EQ(upload.valid(), c.valid);
        EXPECT_EQ(upload.summary(), c.summary);
        // Every byte of these payloads is kept.
        EXPECT_TRUE(upload.kept() == c.payload);
    }
}

TEST(CamsimUpdateUpload, BrokenPayloadsAreNoUpdate)
{
    const std::vector<uint8_t> good = updatePayload(pattern(100));
    // The image field announces more than the payload holds.
    std::vector<uint8_t> overlong = good;
    overlong[16] = 0xFF;
    // The bytes stop short of the announced size.
    camsim::UpdateUpload cut(static_cast<int32_t>(good.size()));
    // Stops 4 bytes short of the size given to the constructor.
    cut.add(good.data(), good.size() - 4);
    EXPECT_FALSE(cut.valid());
    camsim::UpdateUpload broken(static_cast<int32_t>(overlong.size()));
    broken.add(overlong.data(), overlong.size());
    EXPECT_FALSE(broken.valid());
    // Bytes past the announced size are not taken.
    camsim::UpdateUpload more(static_cast<int32_t>(good.size()));
    std::vector<uint8_t> longer = good;
    // Eight extra bytes beyond the announced size.
    longer.resize(good.size() + 8, 0x77);
    more.add(longer.data(), longer.size());
    EXPECT_TRUE(more.valid());
    // Valid, and the extra bytes are not among what is kept.
    EXPECT_TRUE(more.kept() == good);
    // Only the first bytes of a large payload are kept.
    const std::vector<uint8_t> large = updatePayload(pattern(camsim::UpdateUpload::kKept * 2));
    camsim::UpdateUpload kept(static_cast<int32_t>(large.size()));
    kept.add(large.data(), large.size());
    EXPECT_TRUE(kept.valid());
    // kKept caps what is kept, and the upload stays valid.
    EXPECT_EQ(kept.kept().size(), camsim::UpdateUpload::kKept);
}

TEST(CamsimRecorder, UploadLineShowsTheKeptBytesAndTheImage)
{
    NTCPHeader_T h{};
    h.flags = 0x83;
    h.ntcp_id = 4096;
    h.command = 0xADA7;
    const uint8_t kept[4] = {0x00, 0x0A, 0x30, 0x00};
    // Unlike the earlier describe call, size reports the full 100000 bytes while only the 4 kept
    // bytes print, and the upload summary is appended at the end.
    EXPECT_EQ(camsim::Recorder::describe("c", "tcp", "p", h, kept, 100000, 4096, 4, "image=1 digest=ab option=-"),
              "cam=c via=tcp peer=p cmd=0xADA7 id=4096 flags=0x83 error=0 mac=- size=100000 payload=000a3000... "
              "image=1 digest=ab option=-");
}

} // namespace

