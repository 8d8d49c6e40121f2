/*
 * Turns text settings into a CameraConfig for the simulated cameras. defaultCamera builds camera
 * number `index` from a base address, with a full set of answers already filled in. applySetting
 * then changes one thing per key=value pair. Indexed keys such as iface.N and factory_head.N are
 * handled directly. Every other key is looked up in a table of setters that parse the text and
 * store the result. The number, address and MAC parsers at the end are also used by the setters
 * and by the parsers of the list-valued settings.
 */
#include "camera_config.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <map>

#include "text_util.h"

namespace camsim {

namespace {

// Four spellings each are accepted for true and false, after trimming. Anything else, an empty
// text included, is not a boolean, so silent=maybe is rejected rather than read as false.
std::optional<bool> parseBool(const std::string &text)
{
    const std::string t = trim(text);
    if (t == "1" || t == "yes" || t == "true" || t == "on")
        return true;
    if (t == "0" || t == "no" || t == "false" || t == "off")
        return false;
    return std::nullopt;
}

// Comma-separated numbers; an empty text is an empty list.
std::optional<std::vector<int32_t>> parseIntList(const std::string &text)
{
    std::vector<int32_t> values;
    // A blank text gives an empty list, so a list setting can be set back to its empty meaning,
    // such as refuse_commands applying to every command.
    if (trim(text).empty())
        return values;
    // One bad element rejects the whole list: "1,0x20" gives {1, 32}, while "1,x" gives nothing.
    for (const auto &part : split(text, ',')) {
        const auto v = parseInt(part);
        if (!v)
            return std::nullopt;
        values.push_back(*v);
    }
    return values;
}

// "YYYY-MM-DD hh:mm:ss[.mmm]" or "now".
std::optional<std::optional<ClockTime>> parseClock(const std::string &text)
{
    const std::string t = trim(text);
    // The result has two levels of optional. The outer one is empty for text that does not parse.
    // The inner one is empty for "now", which leaves gmt_time unset so that the host's clock is
    // used.
    if (t == "now")
        return std::optional<ClockTime>{};
    ClockTime c;
    char sep = 0;
    // %c takes the character between the date and the time. The milliseconds are optional, so 7 is
    // the fewest fields a good text yields.
    int n = std::sscanf(t.c_str(), "%d-%d-%d%c%d:%d:%d.%d", &c.year, &c.month, &c.day, &sep, &c.hour,
                        &c.minute, &c.second, &c.millisecond);
    // Only ranges are checked, not the calendar: day 31 passes for any month, and second 60 is let
    // through.
    if (n < 7 || (sep != ' ' && sep != 'T') || c.month < 1 || c.month > 12 || c.day < 1 || c.day > 31 ||
        c.hour > 23 || c.minute > 59 || c.second > 60 || c.millisecond < 0 || c.millisecond > 999)
        return std::nullopt;
    return std::optional<ClockTime>{c};
}

// A text with the escapes \r, \n, \t, \\ and \xHH, so that an answer can hold any bytes.
std::optional<std::string> parseEscaped(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash at the very end has nothing to escape and rejects the text.
        if (++i >= text.size())
            return std::nullopt;
        switch (text[i]) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case '\\': out += '\\'; break;
        case 'x': {
            // Exactly two hex digits must follow. "\x41" gives 'A'; "\x4" at the end yields a
            // one-character substring and fails.
            const std::string hex = text.substr(i + 1, 2);
            if (hex.size() != 2 || !std::isxdigit(static_cast<unsigned char>(hex[0])) ||
                !std::isxdigit(static_cast<unsigned char>(hex[1])))
                return std::nullopt;
            out += static_cast<char>(std::stoi(hex, nullptr, 16));
            // Together with the loop's own increment, this steps past both hex digits.
            i += 2;
            break;
        }
        // Any other escaped character, such as \", rejects the text.
        default: return std::nullopt;
        }
    }
    return out;
}

// "name:state,name:state"
std::optional<std::vector<Application>> parseApps(const std::string &text)
{
    std::vector<Application> apps;
    if (trim(text).empty())
        return apps;
    // The list is split on commas before names are unescaped, so a comma inside a name has to be
    // written \x2C.
    for (const auto &part : split(text, ',')) {
        // The last colon divides name from state, so "anpr\x3Aengine:14" gives the name
        // "anpr:engine" with state 14. Without a colon, substr takes the whole part as the name
        // and the state keeps its default.
        const auto colon = part.rfind(':');
        Application app;
        // Escaped as the camera's other texts are: \x2C for a comma, \x3A for a colon.
        const auto name = parseEscaped(trim(part.substr(0, colon)));
        if (!name)
            return std::nullopt;
        app.name = *name;
        if (colon != std::string::npos) {
            const auto state = parseInt(part.substr(colon + 1));
            if (!state)
                return std::nullopt;
            app.state = *state;
        }
        apps.push_back(app);
    }
    return apps;
}

// "name,dhcp,mac,ip,netmask,gateway[,ssid,passphrase,mode,channel]"
std::optional<NetInterface> parseInterface(const std::string &text)
{
    const auto f = split(text, ',');
    // Six fields describe a wired interface and ten a wireless one; any other count is rejected.
    if (f.size() != 6 && f.size() != 10)
        return std::nullopt;
    NetInterface i;
    const auto dhcp = parseBool(f[1]);
    if (!dhcp)
        return std::nullopt;
    i.name = f[0];
    i.dhcp = *dhcp;
    i.mac = f[2];
    i.ip = f[3];
    i.netmask = f[4];
    i.gateway = f[5];
    // Only the ten-field form sets wifi, and then mode and channel must both be numbers.
    if (f.size() == 10) {
        const auto mode = parseInt(f[8]);
        const auto channel = parseInt(f[9]);
        if (!mode || !channel)
            return std::nullopt;
        i.wifi = true;
        i.ssid = f[6];
        i.passphrase = f[7];
        i.wifi_mode = *mode;
        i.wifi_channel = *channel;
    }
    return i;
}

void copyText(char *field, size_t size, const std::string &text)
{
    // snprintf cuts the text to size - 1 bytes and always ends it with a NUL, so the fixed-size
    // field stays a C string.
    std::snprintf(field, size, "%s", text.c_str());
}

// "text,v3022,...,v3029" (missing values are left out, -1)
std::optional<HeadInfo_T> parseHead(const std::string &text)
{
    const auto f = split(text, ',');
    // A head takes at most its text and eight values. A text as long as the field, or longer, is
    // rejected rather than cut by copyText.
    if (f.size() > 9 || f[0].size() >= FACTORY_TEXT_SIZE)
        return std::nullopt;
    HeadInfo_T h{};
    copyText(h.text_3021, sizeof h.text_3021, f[0]);
    int32_t *values[8] = {&h.value_3022, &h.value_3023, &h.value_3024, &h.value_3025,
                          &h.value_3026, &h.value_3027, &h.value_3028, &h.value_3029};
    // Each value starts as FACTORY_NOT_SET and is overwritten only when its field is given.
    // "HEAD-C,5" sets value_3022 to 5 and leaves the other seven not set.
    for (size_t k = 1; k < 9; ++k) {
        *values[k - 1] = FACTORY_NOT_SET;
        if (k >= f.size())
            continue;
        const auto v = parseInt(f[k]);
        if (!v)
            return std::nullopt;
        *values[k - 1] = *v;
    }
    return h;
}

// "status:progress:text;status:progress:text"
std::optional<std::vector<UpdateStep>> parseSteps(const std::string &text)
{
    std::vector<UpdateStep> steps;
    if (trim(text).empty())
        return steps;
    for (const auto &part : split(text, ';')) {
        const auto first = part.find(':');
        // The second colon is searched for only when a first one exists; if either is missing, the
        // step is rejected.
        const auto second = first == std::string::npos ? first : part.find(':', first + 1);
        if (second == std::string::npos)
            return std::nullopt;
        const auto status = parseInt(part.substr(0, first));
        const auto progress = parseInt(part.substr(first + 1, second - first - 1));
        if (!status || !progress)
            return std::nullopt;
        // The text is everything after the second colon, colons included: "64:40:copy:a" gives
        // status 64, progress 40 and text "copy:a".
        steps.push_back({*status, *progress, part.substr(second + 1)});
    }
    return steps;
}

std::optional<Malformed> parseMalformed(const std::string &text)
{
    // The table is built once on first use. Names match only in lower case, after trimming.
    static const std::map<std::string, Malformed> names = {
        {"none", Malformed::None}, {"field", Malformed::Field}, {"header", Malformed::Header}, {"tbp", Malformed::Tbp},
        {"huge", Malformed::Huge}, {"truncated", Malformed::Truncated},
        {"trickle", Malformed::Trickle}};
    const auto it = names.find(trim(text));
    if (it == names.end())
        return std::nullopt;
    return it->second;
}

// Index after a "prefix." key, e.g. "iface.2" -> 2 (1-based in the key, 0-based here).
std::optional<size_t> keyIndex(const std::string &key, const std::string &prefix)
{
    // rfind from position 0 is a starts-with test, so "iface.2" matches the prefix "iface" but
    // "myiface.2" does not.
    if (key.rfind(prefix + ".", 0) != 0)
        return std::nullopt;
    const auto n = parseInt(key.substr(prefix.size() + 1));
    // Keys count from 1 to 64. "iface.0" and "iface.65" are not indexed keys, so applySetting
    // passes them on to the setter table, where they are unknown.
    if (!n || *n < 1 || *n > 64)
        return std::nullopt;
    return static_cast<size_t>(*n - 1);
}

template <typename T> void putAt(std::vector<T> &list, size_t index, const T &value)
{
    // Writing past the end grows the list with default entries. "iface.3" on a camera with two
    // interfaces adds a third; "iface.5" also fills the gap with two empty interfaces.
    if (list.size() <= index)
        list.resize(index + 1);
    list[index] = value;
}

// A setter parses the text into the camera and gives false when it does not parse.
using Setter = std::function<bool(CameraConfig &, const std::string &)>;

template <typename Parse, typename Store> Setter setter(Parse parse, Store store)
{
    return [parse, store](CameraConfig &c, const std::string &v) {
        // store runs only when the parse holds a value, so setters built this way leave the camera
        // unchanged for a bad text.
        auto parsed = parse(v);
        if (!parsed)
            return false;
        store(c, *parsed);
        return true;
    };
}

Setter text(std::string CameraConfig::*field)
{
    // A plain text setting never fails; only the blanks around the text are dropped.
    return [field](CameraConfig &c, const std::string &v) { c.*field = trim(v); return true; };
}

// A text that the camera reports, with the escapes of parseEscaped: a test can give it any
// bytes, a line break or a formula included.
Setter escapedText(std::string CameraConfig::*field)
{
    // The text is trimmed before it is unescaped, so blanks meant to be kept must be written \x20.
    // On failure the field keeps its old value.
    return [field](CameraConfig &c, const std::string &v) {
        const auto text = parseEscaped(trim(v));
        if (text)
            c.*field = *text;
        return text.has_value();
    };
}

// number and the misbehave and factory helpers below differ only in their parser and in where they
// store: in CameraConfig itself, in its misbehave block or in its factory record.
Setter number(int32_t CameraConfig::*field)
{
    return setter(parseInt, [field](CameraConfig &c, int32_t v) { c.*field = v; });
}

Setter misbehaveNumber(int32_t Misbehaviour::*field)
{
    return setter(parseInt, [field](CameraConfig &c, int32_t v) { c.misbehave.*field = v; });
}

Setter misbehaveFlag(bool Misbehaviour::*field)
{
    return setter(parseBool, [field](CameraConfig &c, bool v) { c.misbehave.*field = v; });
}

Setter misbehaveList(std::vector<int32_t> Misbehaviour::*field)
{
    return setter(parseIntList, [field](CameraConfig &c, const std::vector<int32_t> &v) { c.misbehave.*field = v; });
}

Setter factoryValue(int32_t FactoryParam_T::*field)
{
    return setter(parseInt, [field](CameraConfig &c, int32_t v) { c.factory.*field = v; });
}

const std::map<std::string, Setter> &setters()
{
    // The table is static, so it is built once on first call and shared by every later
    // applySetting.
    static const std::map<std::string, Setter> table = {
        {"family", text(&CameraConfig::family)},
        {"ip", text(&CameraConfig::ip)},
        {"mac", text(&CameraConfig::mac)},
        {"serial", number(&CameraConfig::serial)},
        {"device_type", text(&CameraConfig::device_type)},
        {"netbios", escapedText(&CameraConfig::netbios)},
        {"description", escapedText(&CameraConfig::description)},
        {"kordex_keys", number(&CameraConfig::kordex_keys)},
        {"device_ini_file", [](CameraConfig &c, const std::string &v) {
             // The path is trimmed, and the file is read in binary mode so its bytes reach
             // device_ini unchanged.
             std::ifstream in(trim(v), std::ios::binary);
             std::ostringstream text;
             text << in.rdbuf();
             c.device_ini = text.str();
             // device_ini is replaced even when the file cannot be opened, and then becomes empty.
             // The result comes from the input stream's state, which tells whether the file
             // opened.
             return static_cast<bool>(in);
         }},
        {"board_code", number(&CameraConfig::board_code)},
        {"apps", setter(parseApps, [](CameraConfig &c, const std::vector<Application> &v) { c.apps = v; })},
        {"boot_version", text(&CameraConfig::boot_version)},
        {"image_version", escapedText(&CameraConfig::image_version)},
        {"next_image_version", escapedText(&CameraConfig::next_image_version)},
        {"kernel_version", text(&CameraConfig::kernel_version)},
        {"filesystem_version", text(&CameraConfig::filesystem_version)},
        {"driver_version", text(&CameraConfig::driver_version)},
        {"fpga", setter(parseIntList, [](CameraConfig &c, const std::vector<int32_t> &v) { c.fpga = v; })},
        {"gmt_time", setter(parseClock, [](CameraConfig &c, const std::optional<ClockTime> &v) { c.gmt_time = v; })},
        {"tz_offset_min", number(&CameraConfig::tz_offset_min)},
        {"timezone", text(&CameraConfig::timezone)},
        {"date_order",
         setter([](const std::string &v) -> std::optional<bool> {
                    // "dmy" puts the day first and "mdy" the month first; no other order is
                    // accepted.
                    const std::string t = trim(v);
                    if (t == "dmy") return false;
                    if (t == "mdy") return true;
                    return std::nullopt;
                },
                [](CameraConfig &c, bool v) { c.month_first = v; })},
        {"value_12025", number(&CameraConfig::value_12025)},
        {"factory_3001", factoryValue(&FactoryParam_T::value_3001)},
        {"factory_3002", [](CameraConfig &c, const std::string &v) {
             // A text that would not fit together with its NUL is rejected, so copyText never
             // shortens it.
             if (trim(v).size() >= FACTORY_TEXT_SIZE) return false;
             copyText(c.factory.text_3002, sizeof c.factory.text_3002, trim(v));
             return true;
         }},
        {"factory_3003", factoryValue(&FactoryParam_T::value_3003)},
        {"factory_3004", factoryValue(&FactoryParam_T::value_3004)},
        {"factory_3005", factoryValue(&FactoryParam_T::value_3005)},
        {"factory_3006", factoryValue(&FactoryParam_T::value_3006)},
        {"factory_3007", factoryValue(&FactoryParam_T::value_3007)},
        {"factory_3008", factoryValue(&FactoryParam_T::value_3008)},
        {"factory_head_count", factoryValue(&FactoryParam_T::head_count)},
        {"factory_codes", [](CameraConfig &c, const std::string &v) { c.factory_codes = trim(v); return true; }},
        {"interfaces", setter(parseInt, [](CameraConfig &c, int32_t v) {
             // The count is clamped to 0..16. Shrinking drops the last interfaces, and growing
             // appends default ones, so "interfaces=1" keeps only eth0 with its settings.
             c.interfaces.resize(static_cast<size_t>(v < 0 ? 0 : v > 16 ? 16 : v));
         })},
        {"update_feedback", setter(parseSteps, [](CameraConfig &c, const std::vector<UpdateStep> &v) { c.update_steps = v; })},
        {"update_interval_ms", number(&CameraConfig::update_interval_ms)},
        {"update_end", setter(parseBool, [](CameraConfig &c, bool v) { c.update_end = v; })},
        {"silent", misbehaveFlag(&Misbehaviour::silent)},
        {"delay_ms", misbehaveNumber(&Misbehaviour::delay_ms)},
        {"refuse", misbehaveNumber(&Misbehaviour::refuse)},
        {"refuse_commands", misbehaveList(&Misbehaviour::refuse_commands)},
        {"omit_codes", misbehaveList(&Misbehaviour::omit_codes)},
        {"malformed", setter(parseMalformed, [](CameraConfig &c, Malformed v) { c.misbehave.malformed = v; })},
        {"malformed_commands", misbehaveList(&Misbehaviour::malformed_commands)},
        {"drop_stream_after", misbehaveNumber(&Misbehaviour::drop_stream_after)},
        {"keepalive_answer_first", misbehaveNumber(&Misbehaviour::keepalive_answer_first)},
        {"keepalive_ignore", misbehaveNumber(&Misbehaviour::keepalive_ignore)},
        {"no_keepalive", setter(parseBool, [](CameraConfig &c, bool v) {
             // no_keepalive=1 ignores keep-alives for ever, starting with the first one.
             // no_keepalive=0 answers them all. Either way it overrides earlier
             // keepalive_answer_first and keepalive_ignore settings.
             c.misbehave.keepalive_answer_first = 0;
             c.misbehave.keepalive_ignore = v ? -1 : 0;
         })},
        {"reboot_ms", misbehaveNumber(&Misbehaviour::reboot_ms)},
        {"count_answers", misbehaveFlag(&Misbehaviour::count_answers)},
        {"flood", misbehaveNumber(&Misbehaviour::flood)},
        {"flood_interval_ms", misbehaveNumber(&Misbehaviour::flood_interval_ms)},
        {"upload_stall_after", misbehaveNumber(&Misbehaviour::upload_stall_after)},
        {"upload_pause_ms", misbehaveNumber(&Misbehaviour::upload_pause_ms)},
        {"kivo_model", text(&CameraConfig::kivo_model)},
        {"kivo_answer", setter(parseEscaped, [](CameraConfig &c, const std::string &v) { c.kivo_answer = v; })},
        {"kivo_answers", number(&CameraConfig::kivo_answers)},
        {"short_answer", misbehaveFlag(&Misbehaviour::short_answer)},
        {"split_bytes", misbehaveNumber(&Misbehaviour::split_bytes)},
        {"garbage", misbehaveNumber(&Misbehaviour::garbage)},
        {"short_commands", misbehaveList(&Misbehaviour::short_commands)},
        {"silent_commands", misbehaveList(&Misbehaviour::silent_commands)},
        {"duplicate_datagram", misbehaveNumber(&Misbehaviour::duplicate_datagram)},
        {"answer_as", [](CameraConfig &c, const std::string &v) {
             // The MAC is only checked here. The stored value is the trimmed text as written, not
             // the parsed octets.
             if (!parseMac(trim(v)))
                 return false;
             c.misbehave.answer_as = trim(v);
             return true;
         }},
        {"unfinished_bytes", misbehaveNumber(&Misbehaviour::unfinished_bytes)},
        {"file_length_extra", misbehaveNumber(&Misbehaviour::file_length_extra)},
    };
    return table;
}

} // namespace

std::optional<int32_t> parseInt(const std::string &text)
{
    const std::string t = trim(text);
    if (t.empty())
        return std::nullopt;
    // errno is cleared first because strtoll sets it only on overflow, so a stale value would
    // reject a good number.
    errno = 0;
    char *end = nullptr;
    // Base 0 lets strtoll read a 0x prefix as hexadecimal.
    const long long v = std::strtoll(t.c_str(), &end, 0);
    // The whole trimmed text must be the number, and it must lie between INT32_MIN and UINT32_MAX.
    // Values above INT32_MAX are returned through uint32_t, so "0xFFFFFFFF" gives -1 and
    // "0x80000000" gives INT32_MIN.
    if (errno != 0 || end == t.c_str() || *end != '\0' || v < INT32_MIN || v > UINT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

std::optional<uint32_t> parseIPv4(const std::string &text)
{
    unsigned a, b, c, d;
    char extra;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &extra) != 4 || a > 255 || b > 255 ||
        c > 255 || d > 255)
        return std::nullopt;
    return (a << 24) | (b << 16) | (c << 8) | d;
}

std::string formatIPv4(uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                  address & 0xFF);
    return text;
}

std::optional<std::vector<uint8_t>> parseMac(const std::string &text)
{
    const auto parts = split(text, ':');
    if (parts.size() != 6)
        return std::nullopt;
    std::vector<uint8_t> octets;
    for (const auto &p : parts) {
        char *end = nullptr;
        const unsigned long v = std::strtoul(p.c_str(), &end, 16);
        // Each part must be one or two hex digits. An empty part, a third digit or a non-hex
        // character fails, while "0:50:c2:52:88:99" is accepted.
        if (p.empty() || p.size() > 2 || *end != '\0' || v > 255)
            return std::nullopt;
        octets.push_back(static_cast<uint8_t>(v));
    }
    return octets;
}

std::optional<CameraConfig> defaultCamera(int index, const std::string &base_ip, std::string &error)
{
    const auto base = parseIPv4(base_ip);
    if (!base) {
        error = "base address is not a dotted IPv4 address: " + base_ip;
        return std::nullopt;
    }
    const uint32_t address = *base + static_cast<uint32_t>(index);
    if (address < *base) {
        error = "too many cameras for base address " + base_ip;
        return std::nullopt;
    }
    CameraConfig c;
    char text[64];
    c.ip = formatIPv4(address);
    std::snprintf(text, sizeof text, "00:50:C2:52:%02X:%02X", (address >> 8) & 0xFF, address & 0xFF);
    c.mac = text;
    // Serial and name also follow the index: index 2 gives serial 24050003 and the name
    // KORDEX-003.
    c.serial = 24050001 + index;
    std::snprintf(text, sizeof text, "KORDEX-%03d", index + 1);
    c.netbios = text;
    c.apps = {{"anpr-engine", 12}, {"webui", 12}, {"ota-agent", 14}};
    c.factory = {1, "KX-FACT", 3, 4, 5, 6, 7, 8, 2, {}};
    // Only the first two heads get values here.
    c.factory.heads[0] = {"HEAD-A", 1, 2, 3, 4, 5, 6, 7, 8};
    c.factory.heads[1] = {"HEAD-B", 11, 12, 13, 14, 15, 16, 17, 18};
    // wlan0 reuses the last two MAC octets: "00:50:C2:52:00:03".substr(12) is "00:03", which gives
    // 00:50:C2:AA:00:03. Its SSID is the camera's netbios name.
    c.interfaces = {
        {"eth0", false, c.mac, c.ip, "255.254.0.0", "198.18.0.1", false, "", "", 0, 0},
        {"wlan0", false, "00:50:C2:AA:" + c.mac.substr(12), "10.42.0.1", "255.255.255.0", "10.42.0.1", true,
         c.netbios, "kordex-secret", 1, 6},
    };
    c.update_steps = {{16, 0, "init"}, {32, 5, "start"}, {64, 40, "copy"}, {64, 80, "verify"}, {256, 100, "done"}};
    return c;
}

bool applySetting(CameraConfig &camera, const std::string &key_text, const std::string &value, std::string &error)
{
    const std::string key = trim(key_text);
    // Indexed keys are tried first. iface.N replaces or adds interface N, counting from 1.
    if (const auto i = keyIndex(key, "iface")) {
        const auto iface = parseInterface(value);
        if (!iface) {
            error = key + ": expected name,dhcp,mac,ip,netmask,gateway[,ssid,passphrase,mode,channel]";
            return false;
        }
        putAt(camera.interfaces, *i, *iface);
        return true;
    }
    if (const auto i = keyIndex(key, "factory_head")) {
        const auto head = parseHead(value);
        // keyIndex allows indices up to 64, but there are only eight heads, so indices from 8 on
        // are rejected here.
        if (!head || *i >= 8) {
            error = key + ": expected text,v3022,...,v3029 for heads 1 to 8";
            return false;
        }
        camera.factory.heads[*i] = *head;
        return true;
    }
    // The wired interface follows the camera's own address until it is set itself.
    if ((key == "ip" || key == "mac") && !camera.interfaces.empty()) {
        NetInterface &wired = camera.interfaces.front();
        std::string &own = key == "ip" ? camera.ip : camera.mac;
        std::string &shown = key == "ip" ? wired.ip : wired.mac;
        if (shown == own)
            shown = trim(value);
    }
    const auto it = setters().find(key);
    if (it == setters().end()) {
        error = "unknown setting: " + key;
        return false;
    }
    // The value is passed as given. Most setters trim it themselves, but kivo_answer keeps its
    // blanks.
    if (!it->second(camera, value)) {
        error = "bad value for " + key + ": " + value;
        return false;
    }
    return true;
}

} // namespace camsim
