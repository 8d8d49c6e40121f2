/*
 * Turns the SDK's records into the report text that goes to standard output. formatText measures
 * the formatted length with one vsnprintf pass and fills a buffer with a second pass; every other
 * builder composes its lines from it, and emit writes the finished string. Fields that come from a
 * camera are read through fieldText, and array counts go through validCount before any indexing,
 * so odd record contents stay inside the records. updateProgressLine needs the caller to keep the
 * previous reading, because it compares each reading with that one.
 */
#include "front/report.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "client/QuentixClientUpdate.h"

namespace Wendaro::Nolmak {

namespace {

// The text of a fixed field: up to its terminator, never past the field, so a record
// that arrives unterminated cannot make a line read beyond it.
template <size_t N> std::string fieldText(const char (&field)[N])
{
    const void *end = std::memchr(field, '\0', N);
    return std::string(field, end != nullptr ? static_cast<const char *>(end) - field : N);
}

// Entries of a record's array that carry meaning, whatever the count says.
int32_t validCount(int32_t count, int32_t room)
{
    // For example, a count of -3 gives 0 and a count of 25 with room 10 gives 10, so the loops
    // over apps and interfaces stay inside their arrays.
    return std::clamp(count, 0, room);
}

// Fields are zero-padded in record order: hour 9, minute 5, second 7 and millisecond 42 print as
// "09.05:07,042".
std::string clockLine(const char *label, const DeviceTime_T &t)
{
    return formatText("%s%02d/%02d/%04d %02d.%02d:%02d,%03d\n", label, t.date_part_1, t.date_part_2, t.year, t.hour,
                      t.minute, t.second, t.millisecond);
}

std::string optionalLine(const char *label, const std::string &value)
{
    // An empty value drops the whole line, label included, rather than printing a bare label.
    return value.empty() ? std::string() : formatText("%s%s\n", label, value.c_str());
}

std::string interfaceReport(const DeviceInterface_T &itf)
{
    std::string text = formatText("Name:               %s\n", fieldText(itf.name).c_str());
    text += formatText("DHCP:               %s\n", itf.dhcp == 1 ? "YES" : "NO");
    text += formatText("MAC address:        %s\n", fieldText(itf.mac).c_str());
    text += formatText("IP address:         %s\n", fieldText(itf.ip).c_str());
    text += formatText("Netmask:            %s\n", fieldText(itf.netmask).c_str());
    text += formatText("Gateway:            %s\n", fieldText(itf.gateway).c_str());
    // The WiFi lines appear only when the flag is exactly 1, and the channel only in AP mode,
    // since the record marks the WiFi fields as valid only under that flag.
    if (itf.wifi == 1) {
        text += formatText("WiFi SSID:          %s\n", fieldText(itf.wifi_ssid).c_str());
        text += formatText("WiFi passphrase:    %s\n", fieldText(itf.wifi_passphrase).c_str());
        text += formatText("WiFi mode:          %s\n", wifiModeName(itf.wifi_mode));
        if (itf.wifi_mode == NOLMAK_DEVICE_WIFI_MODE_AP)
            text += formatText("WiFi channel:       %d\n", itf.wifi_channel);
    }
    // The blank line keeps successive interfaces apart in the report.
    return text + "\n";
}

} // namespace

std::string formatText(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf pass uses up `args`, so the second pass needs this copy made before it.
    va_copy(again, args);
    // With a null buffer and size 0 nothing is written, and the return value is the length needed
    // without the terminator, or a negative value when formatting fails.
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    // A zero or negative length leaves the result empty.
    if (length > 0) {
        // The extra byte holds the terminator that vsnprintf always writes. For "%d" with 123 the
        // length is 3 and the buffer has 4 bytes; assign keeps only the 3 characters.
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, again);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(again);
    return text;
}

void emit(const std::string &text)
{
    // The text is written byte for byte, with no newline added and no conversion.
    std::fwrite(text.data(), 1, text.size(), stdout);
}

const char *updateKindName(int32_t kind)
{
    static const char *const names[] = {"UNKNOWN", "INIT_ERROR",     "UPLOAD", "UPLOAD_ERROR",           "IN_PROGESS",
                                        "GET_FEED_ERROR", "FAILED", "DONE", "DONE_REBOOT_IN_PROGRESS"};
    // Any kind outside the table's 9 entries, negative ones included, maps to "UNKNOWN".
    return kind >= 0 && kind < static_cast<int32_t>(std::size(names)) ? names[kind] : "UNKNOWN";
}

const char *applicationStateName(int32_t state)
{
    switch (state) {
    case NOLMAK_DEVICE_APP_STATE_INIT: return "INIT";
    case NOLMAK_DEVICE_APP_STATE_INIT_FAILED: return "INIT FAILED";
    case NOLMAK_DEVICE_APP_STATE_RUN: return "RUN";
    case NOLMAK_DEVICE_APP_STATE_RESTARTING: return "RESTARTING";
    case NOLMAK_DEVICE_APP_STATE_NOT_RUNNING: return "NOT RUNNING";
    default: return "UNKNOWN";
    }
}

const char *wifiModeName(int32_t mode)
{
    switch (mode) {
    case NOLMAK_DEVICE_WIFI_MODE_AP: return "AP";
    case NOLMAK_DEVICE_WIFI_MODE_CLIENT: return "CLIENT";
    default: return "UNKNOWN";
    }
}

std::string discoveryTableHeader()
{
    // The header and the dash line share this format so their columns line up. Its widths must
    // match the row format in discoveryTableRow.
    static const char format[] = "  %-10s  %-17s  %-15s  %-60s  %s\n";
    return formatText(format, "S/N", "Mac Address", "IP Address", "Application", "Device Code") +
           formatText(format, "---", "-----------", "----------", "-----------", "-----------");
}

std::string discoveryTableRow(const DiscoveryDev_T &device)
{
    // Only the first application is shown, and "-" stands in when the clamped count is 0.
    const std::string application =
        validCount(device.app_count, NOLMAK_DEVICE_APPS_MAX) > 0 ? fieldText(device.apps[0].name) : std::string("-");
    return formatText("  %-10d  %-17s  %-15s  %-60s  %s\n", device.serial_number, fieldText(device.mac).c_str(),
                      fieldText(device.ip).c_str(), application.c_str(), fieldText(device.device_type).c_str());
}

std::string deviceInfoReport(const DiscoveryDev_T &device, const DeviceInfo_T &info)
{
    std::string text = formatText("-- Device's Information ( Mac = %s, NetBios = %s) --\n",
                                  fieldText(device.mac).c_str(), fieldText(device.netbios_name).c_str());
    text += formatText("Device code:        %s\n", fieldText(device.device_type).c_str());
    text += formatText("Serial number:      %d\n", device.serial_number);
    text += formatText("Machine code:       %d\n", device.machine_code);
    text += formatText("IP address:         %s\n", fieldText(device.ip).c_str());
    text += formatText("MAC address:        %s\n", fieldText(device.mac).c_str());
    text += formatText("Netbiosname:        %s\n", fieldText(device.netbios_name).c_str());

    const int32_t apps = validCount(device.app_count, NOLMAK_DEVICE_APPS_MAX);
    if (apps > 0) {
        text += "\n -- Applications --\n";
        for (int32_t i = 0; i < apps; ++i)
            text += formatText("%s [%s]\n", fieldText(device.apps[i].name).c_str(),
                               applicationStateName(device.apps[i].state));
    }

    text += "\n-- Software Versions -- \n";
    text += optionalLine("Boot version:       ", fieldText(info.boot_version));
    text += optionalLine("Image version:      ", fieldText(info.image_version));
    text += optionalLine("Kernel version:     ", fieldText(info.kernel_version));
    text += optionalLine("Filesystem version: ", fieldText(info.filesystem_version));
    text += optionalLine("Driver version:     ", fieldText(info.driver_version));
    text += formatText("FPGA version:       %d\n", info.fpga_versions[0]);

    text += "\n-- Date and Time --\n";
    text += clockLine("GMT date time:      ", info.gmt_time);
    text += clockLine("Local date time:    ", info.local_time);
    text += optionalLine("Timezone:           ", fieldText(info.timezone));

    text += "\n-- Network Information: --\n";
    // interface_count comes from the camera, so it is clamped to the array's 10 entries before the
    // loop.
    const int32_t interfaces = validCount(info.interface_count, NOLMAK_DEVICE_INTERFACES_MAX);
    for (int32_t i = 0; i < interfaces; ++i)
        text += interfaceReport(info.interfaces[i]);
    return text;
}

std::string updateProgressLine(const UpdateReading &reading, const UpdateReading &previous)
{
    // Upload readings always print, because their byte count is what changes from one reading to
    // the next.
    if (reading.kind == UPDATE_KIND_UPLOAD || reading.kind == UPDATE_KIND_UPLOAD_ERROR)
        return formatText("  update: %s, sent %d bytes\n", updateKindName(reading.kind), reading.bytesSent);
    // A reading is skipped only when its kind, percentage and message all equal the previous
    // reading's. A change in any one of them prints a line.
    if (reading.kind == previous.kind && reading.progress == previous.progress && reading.message == previous.message)
        return {};
    return formatText("  update: %s, progress %d%% '%s'\n", updateKindName(reading.kind), reading.progress,
                      reading.message.c_str());
}

} // namespace Wendaro::Nolmak
