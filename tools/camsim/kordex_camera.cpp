/*
 * Plays one KORDEX camera behind the datagram layer. parseRequest turns a joined message into a
 * Request. Camera::handle, under the camera's mutex, records the request and applies the
 * configured misbehaviour (silence, refusal, reboot window). It then serves discovery, the reading
 * and writing of device.ini, and reboot, and returns an answer of six little-endian header words
 * followed by the payload. The camera keeps device.ini as text in memory: a write changes only
 * that text, and a reboot reads its network settings back into the configuration.
 */
#include "kordex_camera.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdio>
#include <sstream>

#include "recorder.h"
#include "runtime/byte_order.h"
#include "text_util.h"

namespace camsim {
namespace kordex {

namespace {

void putWord(std::vector<uint8_t> &out, uint32_t value)
{
    uint8_t bytes[4];
    le32_store(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

// Bytes padded with zero bytes to whole words.
void putPadded(std::vector<uint8_t> &out, const uint8_t *bytes, size_t size)
{
    out.insert(out.end(), bytes, bytes + size);
    // Pads to the next multiple of four: 11 bytes get one zero byte, 12 get none.
    out.resize(out.size() + (4 - size % 4) % 4, 0);
}

// One discovery item: key, value length, value padded to whole words.
void putItem(std::vector<uint8_t> &out, uint32_t key, const std::vector<uint8_t> &value)
{
    // The length word holds the unpadded size: the five-byte value {1,2,3,4,5} becomes 16 bytes,
    // namely the key word, the length word 5, the five bytes and three zeros.
    putWord(out, key);
    putWord(out, static_cast<uint32_t>(value.size()));
    putPadded(out, value.data(), value.size());
}

std::vector<uint8_t> wordValue(uint32_t value)
{
    std::vector<uint8_t> v;
    putWord(v, value);
    return v;
}

std::vector<uint8_t> textValue(const std::string &text)
{
    std::vector<uint8_t> v(text.begin(), text.end());
    // The terminating zero is part of the value and counts in its length.
    v.push_back(0);
    return v;
}

// The address with its first octet in the word's most significant byte.
std::vector<uint8_t> ipValue(const std::string &text) { return wordValue(parseIPv4(text).value_or(0)); }

// The text at `at` up to its zero byte; false when it has none inside the payload.
bool readText(const std::vector<uint8_t> &payload, size_t &at, std::string &text)
{
    // The start is clamped to the payload's end, so an `at` past it finds no zero and the call
    // fails instead of reading outside.
    const auto begin = payload.begin() + static_cast<std::ptrdiff_t>(std::min(at, payload.size()));
    const auto zero = std::find(begin, payload.end(), uint8_t{0});
    if (zero == payload.end())
        return false;
    text.assign(begin, zero);
    // Steps past the text and its zero byte, rounded up to a whole word: "device.ini" is 10 bytes,
    // 11 with the zero, so `at` advances by 12.
    at += (text.size() + 4) / 4 * 4;
    return true;
}

bool sameName(std::string a, std::string b)
{
    auto lower = [](std::string &s) {
        for (char &c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    lower(a);
    lower(b);
    return a == b;
}

// The value of `key` in `section` of ini text, both without regard to letter case.
std::optional<std::string> iniValue(const std::string &text, const std::string &section, const std::string &key)
{
    std::istringstream in(text);
    bool inside = false;
    // Lines are trimmed, and blank lines and lines starting with ';' are skipped; lines before the
    // first section header belong to no section. The first matching key wins, and a later header
    // with the same name counts as that section again.
    for (std::string line; std::getline(in, line);) {
        const std::string t = trim(line);
        if (t.empty() || t[0] == ';')
            continue;
        if (t.front() == '[' && t.back() == ']') {
            inside = sameName(trim(t.substr(1, t.size() - 2)), section);
            continue;
        }
        const auto eq = t.find('=');
        if (inside && eq != std::string::npos && sameName(trim(t.substr(0, eq)), key))
            return trim(t.substr(eq + 1));
    }
    return std::nullopt;
}

bool listed(const std::vector<int32_t> &commands, uint32_t command)
{
    // An empty list matches every command.
    return commands.empty() ||
           std::find(commands.begin(), commands.end(), static_cast<int32_t>(command)) != commands.end();
}

// The MAC as a datagram header names it: least significant byte first, two zero bytes.
std::array<uint8_t, 8> wireMac(const std::string &text)
{
    // 00:50:C2:52:01:0A becomes 0A 01 52 C2 50 00 followed by 00 00; a MAC that parseMac rejects
    // gives eight zero bytes.
    const auto octets = parseMac(text).value_or(std::vector<uint8_t>(6, 0));
    std::array<uint8_t, 8> wire{};
    for (size_t i = 0; i < 6; ++i)
        wire[i] = octets[5 - i];
    return wire;
}

std::string targetText(const std::array<uint8_t, 8> &target)
{
    // A target of eight 0xFF bytes is the broadcast.
    if (std::all_of(target.begin(), target.end(), [](uint8_t b) { return b == 0xFF; }))
        return "all";
    return macFromWire(target.data());
}

} // namespace

bool parseRequest(const std::vector<uint8_t> &message, const std::array<uint8_t, 8> &target, Request &request)
{
    if (message.size() < kMessageHeaderSize)
        return false;
    // Only the command at offset 4, the error at 16 and the payload size at 20 are read; the other
    // header words are ignored.
    request.command = le32_load(&message[4]);
    request.error = le32_load(&message[16]);
    const uint32_t payload_size = le32_load(&message[20]);
    // A payload size larger than the bytes present is clipped: a header announcing 100 with 40
    // bytes after it gives a 40-byte payload. Only a message shorter than the header is rejected.
    const size_t available = message.size() - kMessageHeaderSize;
    request.payload.assign(message.begin() + kMessageHeaderSize,
                           message.begin() + static_cast<std::ptrdiff_t>(kMessageHeaderSize +
                                                                         std::min<size_t>(payload_size, available)));
    request.target = target;
    return true;
}

std::string defaultDeviceIni(const CameraConfig &c)
{
    // With no interfaces, the netmask and gateway lines come out empty and Dhcp comes from a
    // default NetInterface.
    const NetInterface wired = c.interfaces.empty() ? NetInterface{} : c.interfaces.front();
    // Keys appear in mixed letter case and with spaces around '=', which iniValue tolerates when
    // reading them back.
    std::string text = "; KORDEX camera settings\r\n"
                       "; changed by the camera's web page and by Vistello\r\n"
                       "\r\n"
                       "[Device Parameters]\r\n"
                       "NetBiosName=" + c.netbios + "\r\n"
                       "serialnumber = " + std::to_string(c.serial) + "\r\n"
                       "Location=Gate 1\r\n"
                       "\r\n"
                       "[Network ETH_IMX_0]\r\n"
                       "; wired interface\r\n"
                       "ip = " + c.ip + "\r\n"
                       "netmask=" + wired.netmask + "\r\n"
                       "GATEWAY=" + wired.gateway + "\r\n"
                       "Dhcp=" + (wired.dhcp ? "1" : "0") + "\r\n"
                       "MTU=1500\r\n"
                       "\r\n"
                       "[Services]\r\n"
                       "Http=1\r\n"
                       "Ntp=pool.example\r\n";
    return text;
}

// A kordex_keys of 1 to 3 picks the variant; any other value falls back to the index, so index 4
// gives 4 % 3 + 1 = 2.
Camera::Camera(CameraConfig config, int index, Recorder &recorder)
    : config_(std::move(config)), variant_(config_.kordex_keys >= 1 && config_.kordex_keys <= 3
                                               ? config_.kordex_keys
                                               : index % 3 + 1),
      recorder_(recorder)
{
    // Guarantees at least one interface, since discoveryItems and applyNetworkSettings read
    // interfaces.front().
    if (config_.interfaces.empty()) {
        NetInterface wired;
        wired.name = "eth0";
        wired.mac = config_.mac;
        wired.ip = config_.ip;
        config_.interfaces.push_back(wired);
    }
    // An empty device_ini in the settings means the generated default is used.
    device_ini_ = config_.device_ini.empty() ? defaultDeviceIni(config_) : config_.device_ini;
    wire_mac_ = wireMac(config_.mac);
    // answer_as_ stays empty unless configured, and an empty optional compares equal to no target.
    if (!config_.misbehave.answer_as.empty())
        answer_as_ = wireMac(config_.misbehave.answer_as);
}

std::string Camera::ip() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return config_.ip;
}

CameraConfig Camera::snapshot() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return config_;
}

bool Camera::addressedBy(const std::array<uint8_t, 8> &target) const
{
    // Addressed by its own MAC, by the answer_as MAC when one is set, or by the all-0xFF
    // broadcast.
    return target == wire_mac_ || target == answer_as_ ||
           std::all_of(target.begin(), target.end(), [](uint8_t b) { return b == 0xFF; });
}

std::array<uint8_t, 8> Camera::answerTarget(const std::array<uint8_t, 8> &requestTarget) const
{
    // A request that named the answer_as MAC is answered under that MAC; every other request,
    // broadcast included, is answered under the camera's own.
    return requestTarget == answer_as_ ? *answer_as_ : wire_mac_;
}

// The key numbers differ between camera models; each variant is one model's set.
std::vector<uint8_t> Camera::discoveryItems(const CameraConfig &state) const
{
    struct Keys {
        uint32_t serial, mac, ip, netmask, gateway, dns, dhcp, netbios, description;
    };
    static const Keys variants[] = {
        {0, 10000, 10001, 10002, 10003, 0, 10006, 10008, 10010},
        {12000, 12001, 12002, 12003, 12004, 12005, 12007, 12008, 12010},
        {14017, 12001, 12002, 12003, 12004, 12005, 12007, 14002, 12010},
    };
    // The constructor keeps variant_ between 1 and 3, so the index stays in range.
    const Keys &k = variants[variant_ - 1];
    const NetInterface &wired = state.interfaces.front();
    std::vector<uint8_t> mac(wire_mac_.begin(), wire_mac_.end());
    std::vector<uint8_t> out;
    putItem(out, k.serial, wordValue(static_cast<uint32_t>(state.serial)));
    putItem(out, k.mac, mac);
    putItem(out, k.ip, ipValue(state.ip));
    putItem(out, k.netmask, ipValue(wired.netmask));
    putItem(out, k.gateway, ipValue(wired.gateway));
    // Only the first variant has no DNS key; where the item is present, it carries the gateway
    // address.
    if (k.dns != 0)
        putItem(out, k.dns, ipValue(wired.gateway));
    putItem(out, k.dhcp, wordValue(wired.dhcp ? 1 : 0));
    putItem(out, k.netbios, textValue(state.netbios));
    // An item the program does not know, of a length that is no whole word.
    putItem(out, 19999, {1, 2, 3, 4, 5});
    putItem(out, k.description, textValue(state.description));
    // The firmware version items: the image version's first two numbers.
    unsigned high = 0, low = 0;
    // "3.7.2" gives 3 and 7, "3" gives 3 and 0, and text that does not start with a number leaves
    // both at 0.
    std::sscanf(state.image_version.c_str(), "%u.%u", &high, &low);
    putItem(out, 10111, wordValue(high));
    putItem(out, 10112, wordValue(low));
    return out;
}

bool Camera::rebooting() const
{
    // While this holds, handle answers nothing.
    return std::chrono::steady_clock::now() < reboot_until_;
}

// At reboot the camera takes the network settings of its device.ini.
void Camera::applyNetworkSettings()
{
    const std::string network = "Network ETH_IMX_0";
    NetInterface &wired = config_.interfaces.front();
    // Each setting is taken only when present and, for addresses, parseable; otherwise the old
    // value stays. The IP changes both the camera's address and its first interface's.
    if (const auto v = iniValue(device_ini_, network, "IP"); v && parseIPv4(*v)) {
        config_.ip = *v;
        wired.ip = *v;
    }
    if (const auto v = iniValue(device_ini_, network, "NetMask"); v && parseIPv4(*v))
        wired.netmask = *v;
    if (const auto v = iniValue(device_ini_, network, "Gateway"); v && parseIPv4(*v))
        wired.gateway = *v;
    // Any DHCP value other than "1" turns DHCP off.
    if (const auto v = iniValue(device_ini_, network, "DHCP"))
        wired.dhcp = *v == "1";
    if (const auto v = iniValue(device_ini_, "Device Parameters", "NetBiosName"))
        config_.netbios = *v;
}

Outcome Camera::handle(const Request &request, const std::string &peer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    char head[160];
    std::snprintf(head, sizeof head, "cam=%s via=kordex peer=%s cmd=0x%X error=%u mac=%s size=%zu payload=",
                  config_.ip.c_str(), peer.c_str(), request.command, request.error, targetText(request.target).c_str(),
                  request.payload.size());
    // Every request is recorded, including those the camera then ignores.
    recorder_.recordText(head + Recorder::hexBytes(request.payload.data(), static_cast<int32_t>(request.payload.size()),
                                                   recorder_.limit()));
    const Misbehaviour &m = config_.misbehave;
    Outcome outcome;
    // silent_commands is checked for emptiness first because listed() treats an empty list as
    // every command. An empty refuse_commands, by contrast, refuses every command whenever refuse
    // is non-zero.
    if (m.silent || rebooting() || (!m.silent_commands.empty() && listed(m.silent_commands, request.command)))
        return outcome;

    uint32_t error = 0;
    std::vector<uint8_t> payload;
    if (m.refuse != 0 && listed(m.refuse_commands, request.command)) {
        error = static_cast<uint32_t>(m.refuse);
    } else {
        switch (request.command) {
        case kCmdDiscover:
            payload = discoveryItems(config_);
            break;
        case kCmdReadFile: {
            size_t at = 0;
            std::string name;
            if (!readText(request.payload, at, name))
                error = kErrorBadRequest;
            else if (!sameName(name, "device.ini"))
                error = kErrorNoSuchFile;
            else {
                // A positive file_length_extra makes the announced length exceed the bytes sent,
                // and a negative one counts as zero: a 300-byte file with an extra of 16 announces
                // 316 and sends 300 bytes.
                putWord(payload, static_cast<uint32_t>(device_ini_.size() + static_cast<size_t>(
                                                                                   std::max(m.file_length_extra, 0))));
                putPadded(payload, reinterpret_cast<const uint8_t *>(device_ini_.data()), device_ini_.size());
            }
            break;
        }
        case kCmdWriteFile: {
            size_t at = 0;
            std::string name;
            // A write payload is the name padded to a whole word, a length word, then the content;
            // a payload without the length word is a bad request.
            if (!readText(request.payload, at, name) || at + 4 > request.payload.size()) {
                error = kErrorBadRequest;
                break;
            }
            const uint32_t length = le32_load(&request.payload[at]);
            at += 4;
            // The length is checked against the bytes left after the length word, and a longer one
            // is refused before any copy.
            if (length > request.payload.size() - at)
                error = kErrorBadRequest;
            else if (!sameName(name, "device.ini"))
                error = kErrorNoSuchFile;
            else
                device_ini_.assign(request.payload.begin() + static_cast<std::ptrdiff_t>(at),
                                   request.payload.begin() + static_cast<std::ptrdiff_t>(at + length));
            break;
        }
        case kCmdReboot:
            // A written device.ini takes effect only here. The camera then stays silent for
            // reboot_ms and, when next_image_version is set, reports that version from now on.
            applyNetworkSettings();
            outcome.rebooted = true;
            reboot_until_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(m.reboot_ms);
            if (!config_.next_image_version.empty())
                config_.image_version = config_.next_image_version;
            break;
        default:
            error = kErrorUnknownCommand;
            break;
        }
    }

    std::vector<uint8_t> answer;
    // Header words, in order: the header size, the command echoed, 0xFFFFFFFF, 0, the error code
    // and the payload size.
    putWord(answer, static_cast<uint32_t>(kMessageHeaderSize));
    putWord(answer, request.command);
    putWord(answer, 0xFFFFFFFFu);
    putWord(answer, 0);
    putWord(answer, error);
    // When short_answer covers this command, the announced payload size is 8 more than the bytes
    // that follow.
    putWord(answer, static_cast<uint32_t>(payload.size()) + (m.short_answer && listed(m.short_commands, request.command) ? 8u : 0u));
    answer.insert(answer.end(), payload.begin(), payload.end());
    // Refusals and errors still get an answer, with an empty payload.
    outcome.answer = std::move(answer);
    return outcome;
}

} // namespace kordex
} // namespace camsim
