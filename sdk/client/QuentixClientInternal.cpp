/*
 * Checks camera handles, sends each command to a camera, and decodes the Interpreter fields of
 * camera answers into discovery, info and interface records. SendCommand goes through the handle's
 * NTCP client when it has one, and otherwise broadcasts to the camera with the handle's MAC.
 * Either way, the caller ends up owning an answer only when the result is NTCP_OK. The extractors
 * read one field at a time through small helpers that leave the destination untouched when a read
 * fails. The description needs most of its fields, the generic info treats every field as
 * optional, and malformed application or interface groups are passed over rather than failing the
 * whole answer.
 */
#include "client/QuentixClientInternal.h"

#include <stdlib.h>
#include <string.h>

#include "client/ntcp_common.h"
#include "codec/buffer_interface.h"
#include "runtime/cross_sys.h"
#include "transport/ntcp.h"
#include "transport/ntcp_client.h"

QuentixClient_T *CheckClientHandle(QuentixClient_T *handle)
{
    // A handle is accepted only when struct_size holds the mark. Null, or any other value, is
    // rejected without printing, so each caller logs its own context.
    if (handle == nullptr || handle->struct_size != QUENTIX_CLIENT_STRUCT_SIZE)
        return nullptr;
    return handle;
}

int32_t SendCommand(QuentixClient_T *handle, int32_t command, const uint8_t *payload, int32_t payload_size,
                    uint8_t **answer, int32_t *answer_size, int32_t *device_error)
{
    if (CheckClientHandle(handle) == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "SendCommand: CheckClientHandle failed");
        return NTCP_ERR_HANDLE;
    }
    // Substitutes a local for a null device_error or answer_size, so the callees and the cleanup
    // below can always write through the pointer. The caller just never sees the value.
    int32_t own_error = 0;
    if (device_error == nullptr)
        device_error = &own_error;
    int32_t own_size = 0;
    // Clears the answer before sending, so a transport failure that never writes it still leaves
    // null and 0. When answer is null, answer_size is neither substituted nor written.
    if (answer != nullptr) {
        *answer = nullptr;
        if (answer_size == nullptr)
            answer_size = &own_size;
        *answer_size = 0;
    }

    int32_t result;
    if (handle->client != nullptr) {
        // answer_size is forwarded only when an answer is wanted, so a caller asking for no answer
        // never has its size pointer touched.
        result = NTCP_client_send_command(handle->client, command, payload, payload_size, answer,
                                          answer != nullptr ? answer_size : nullptr, device_error);
        // NTCP_ERR_DEVICE is not logged as a failure: the camera did answer, and its own code is
        // already in *device_error for the caller to judge.
        if (result != NTCP_OK && result != NTCP_ERR_DEVICE)
            ntcp_printf(NTCP_SEVERITY_ERROR, "SendCommand: NTCP_client_send_command failed");
    } else {
        // Only the camera with the handle's MAC answers; at most its one answer is kept.
        int32_t count = 0;
        // The port is narrowed to 16 bits for the broadcast. The answer limit is 1 when an answer
        // is wanted and 0 otherwise, and count is not used after the call.
        result = NTCP_client_send_command_broadcast(handle->local_address, static_cast<uint16_t>(handle->port),
                                                    handle->remote_mac, handle->timeout_ms, NTCP_IDENT_DEVICE,
                                                    command, payload, payload_size, answer, answer_size, &count,
                                                    answer != nullptr ? 1 : 0, device_error);
        if (result != NTCP_OK && result != NTCP_ERR_DEVICE)
            ntcp_printf(NTCP_SEVERITY_ERROR, "SendCommand: NTCP_client_send_command_broadcast failed");
    }
    // This also covers NTCP_ERR_DEVICE. After any non-OK result the caller must not free *answer
    // itself, because it is already null and *answer_size is 0, keeping the pair consistent.
    if (result != NTCP_OK && answer != nullptr && *answer != nullptr) {
        // A refused command hands back no answer, whichever path it took.
        NTCP_free(reinterpret_cast<void **>(answer));
        *answer_size = 0;
    }
    return result;
}

// The public release path for answers handed out by SendCommand. It passes the pointer's address
// through to NTCP_free.
void QuentixFree(void **pointer)
{
    NTCP_free(pointer);
}

namespace {

// Reads a text field through the scratch room and copies what fits into `field`.
int32_t read_text_field(char *field, size_t field_size, int32_t code, const uint8_t *buffer, int32_t size)
{
    // The text is read into a buffer of fixed size first, so the destination may be smaller than
    // the Interpreter's limit. On failure the destination keeps its old contents.
    char scratch[QUENTIX_TEXT_SCRATCH_SIZE];
    const int32_t result = Interpreter_GetString(scratch, sizeof scratch, code, buffer, size);
    if (result == NTCP_OK)
        crossText_Copy(field, field_size, scratch);
    return result;
}

// A long field; the destination only changes when the field reads.
int32_t read_long(int32_t *destination, int32_t code, const uint8_t *buffer, int32_t size)
{
    int32_t value = 0; // a value shorter than 4 bytes fills only its own bytes
    const int32_t result = Interpreter_GetLong(&value, code, buffer, size);
    if (result == NTCP_OK)
        *destination = value;
    return result;
}

// Leaves *time untouched when the date-time field is missing or unreadable. day_or_month and
// month_or_day are copied into the two date parts as they come, without deciding their order.
void read_device_time(DeviceTime_T *time, int32_t code, const uint8_t *buffer, int32_t size)
{
    DateTime_T value;
    memset(&value, 0, sizeof value);
    if (Interpreter_GetDateTime(&value, code, buffer, size) != NTCP_OK)
        return;
    time->date_part_1 = value.day_or_month;
    time->date_part_2 = value.month_or_day;
    time->year = value.year;
    time->hour = value.hour;
    time->minute = value.minute;
    time->second = value.second;
    time->millisecond = value.millisecond;
}

// Reads one application group; false passes the group over.
bool read_application(ApplicationInfo_T *app, const uint8_t *group, int32_t group_size)
{
    // The group is read into a zeroed local and copied out only on success. A rejected group
    // therefore writes nothing into the apps slot, and the next group reuses that slot.
    ApplicationInfo_T read;
    memset(&read, 0, sizeof read);
    if (Interpreter_GetString(read.name, sizeof read.name, MV_DATA_CODE_APPLICATION_NAME, group, group_size) !=
        NTCP_OK) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "ExtractDeviceDescription: Interpreter_GetString MV_DATA_CODE_APPLICATION");
        return false;
    }
    if (read_long(&read.state, MV_DATA_CODE_APPLICATION_STATE, group, group_size) != NTCP_OK) {
        ntcp_printf(NTCP_SEVERITY_ERROR,
                    "ExtractDeviceDescription: Interpreter_GetString MV_DATA_CODE_APPLICATION_STATE");
        return false;
    }
    *app = read;
    return true;
}

// Reads one interface group; false passes the group over.
bool read_interface(DeviceInterface_T *entry, const uint8_t *group, int32_t size)
{
    DeviceInterface_T read;
    memset(&read, 0, sizeof read);

    // The name is required. DHCP is optional: NTCP_ERR_NOT_FOUND keeps the zero from the memset,
    // while any other DHCP failure rejects the group.
    const int32_t name = Interpreter_GetString(read.name, sizeof read.name, MV_DATA_CODE_INTERFACE_NAME, group, size);
    const int32_t dhcp = read_long(&read.dhcp, MV_DATA_CODE_DHCP, group, size);
    if (name != NTCP_OK || (dhcp != NTCP_OK && dhcp != NTCP_ERR_NOT_FOUND)) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "ExtractDeviceInterfaces: Interpreter_GetString MV_DATA_CODE_INTERFACE_NAME");
        return false;
    }

    // IP, netmask, gateway and MAC are all required; the first one that fails rejects the group.
    if (Interpreter_GetString(read.ip, sizeof read.ip, MV_DATA_CODE_IP, group, size) != NTCP_OK ||
        Interpreter_GetString(read.netmask, sizeof read.netmask, MV_DATA_CODE_NETMASK, group, size) != NTCP_OK ||
        Interpreter_GetString(read.gateway, sizeof read.gateway, MV_DATA_CODE_GATEWAY, group, size) != NTCP_OK ||
        Interpreter_GetString(read.mac, sizeof read.mac, MV_DATA_CODE_MAC_ADDRESS, group, size) != NTCP_OK) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "ExtractDeviceInterfaces: Interpreter_GetString failed");
        return false;
    }

    int32_t result =
        Interpreter_GetString(read.wifi_ssid, sizeof read.wifi_ssid, MV_DATA_CODE_WIFI_SSID, group, size);
    // Returning here leaves wifi, wifi_mode and wifi_channel at the zero from the memset, so a
    // consumer can tell a wired entry by wifi == 0.
    if (result == NTCP_ERR_NOT_FOUND) { // a wired interface
        memset(read.wifi_ssid, 0, sizeof read.wifi_ssid);
        *entry = read;
        return true;
    }
    if (result != NTCP_OK) {
        ntcp_printf(NTCP_SEVERITY_ERROR,
                    "ExtractDeviceInterfaces: Interpreter_GetString MV_DATA_CODE_WIFI_SSID failed (%d)", result);
        return false;
    }
    // Once an SSID is present, the passphrase is still optional: absent gives an empty string, and
    // only a real read error rejects the group.
    result = Interpreter_GetString(read.wifi_passphrase, sizeof read.wifi_passphrase, MV_DATA_CODE_WIFI_PASSPHRASE,
                                   group, size);
    if (result == NTCP_ERR_NOT_FOUND) {
        memset(read.wifi_passphrase, 0, sizeof read.wifi_passphrase);
    } else if (result != NTCP_OK) {
        ntcp_printf(NTCP_SEVERITY_ERROR,
                    "ExtractDeviceInterfaces: Interpreter_GetString MV_DATA_CODE_WIFI_PASSPHRASE failed (%d)", result);
        return false;
    }
    // The Wi-Fi mode is required for any interface that has an SSID.
    result = read_long(&read.wifi_mode, MV_DATA_CODE_WIFI_MODE, group, size);
    if (result != NTCP_OK) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "ExtractDeviceInterfaces: Interpreter_GetLong MV_DATA_CODE_WIFI_MODE failed (%d)",
                    result);
        return false;
    }
    // wifi is set only after the SSID and mode have both been read, so an entry rejected before
    // this point never claims to be wireless.
    read.wifi = 1;
    // The channel is optional. Because read_long leaves its destination unchanged on NOTFOUND,
    // wifi_channel stays 0.
    result = read_long(&read.wifi_channel, MV_DATA_CODE_WIFI_CHANNEL, group, size);
    if (result != NTCP_OK && result != NTCP_ERR_NOT_FOUND) {
        ntcp_printf(NTCP_SEVERITY_ERROR,
                    "ExtractDeviceInterfaces: Interpreter_GetLong MV_DATA_CODE_WIFI_CHANNEL failed (%d)", result);
        return false;
    }
    *entry = read;
    return true;
}

} // namespace

// Fields are read in a fixed order and the first failure returns at once. Fields read before the
// failure have already been written into *device, so a failed call leaves it partly filled.
int32_t ExtractDeviceDescription(DiscoveryDev_T *device, const uint8_t *answer, int32_t answer_size)
{
    if (device == nullptr || answer == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "ExtractDeviceDescription: NULL parameter");
        return NTCP_ERR_NULL_PARAMETER;
    }

    int32_t result = read_text_field(device->ip, sizeof device->ip, MV_DATA_CODE_IP, answer, answer_size);
    if (result != NTCP_OK) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "ExtractDeviceDescription: Interpreter_GetString MV_DATA_CODE_IP");
        return result;
    }
    result = read_text_field(device->mac, sizeof device->mac, MV_DATA_CODE_MAC_ADDRESS, answer, answer_size);
    if (result != NTCP_OK) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "ExtractDeviceDescription: Interpreter_GetString MV_DATA_CODE_MAC_ADDRESS");
        return result;
    }
    result = read_text_field(device->device_type, sizeof device->device_type, MV_DATA_CODE_DEVICE_TYPE, answer,
                             answer_size);
    if (result != NTCP_OK) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "ExtractDeviceDescription: Interpreter_GetString MV_DATA_CODE_DEVICE_TYPE");
        return result;
    }
    result = read_long(&device->serial_number, MV_DATA_CODE_SERIAL_NUMBER, answer, answer_size);
    if (result != NTCP_OK) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "ExtractDeviceDescription: Interpreter_GetString MV_DATA_CODE_SERIAL_NUMBER");
        return result;
    }
    // machine_code is cleared before the optional board-code read, so an answer without that code
    // gives 0 rather than a value left over from an earlier description.
    device->machine_code = 0;
    result = read_long(&device->machine_code, MV_DATA_CODE_BOARD_CODE, answer, answer_size);
    if (result != NTCP_OK && result != NTCP_ERR_NOT_FOUND) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "ExtractDeviceDescription: Interpreter_GetString MV_DATA_CODE_BOARD_CODE");
        return result;
    }
    result = read_text_field(device->netbios_name, sizeof device->netbios_name, MV_DATA_CODE_NETBIOSNAME, answer,
                             answer_size);
    if (result != NTCP_OK) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "ExtractDeviceDescription: Interpreter_GetString MV_DATA_CODE_NETBIOSNAME");
        return result;
    }

    // At most NOLMAK_DEVICE_APPS_MAX application groups are taken, each as a pointer and length
    // pair.
    const uint8_t *groups[NOLMAK_DEVICE_APPS_MAX];
    int32_t lengths[NOLMAK_DEVICE_APPS_MAX];
    int32_t count = 0;
    result = Interpreter_GetSequentialBuffersPtr(groups, lengths, &count, NOLMAK_DEVICE_APPS_MAX,
                                                 MV_DATA_CODE_APPLICATION, answer, answer_size);
    if (result != NTCP_OK) {
        ntcp_printf(NTCP_SEVERITY_ERROR,
                    "ExtractDeviceDescription: Interpreter_GetSequentialBuffersPtr MV_DATA_CODE_APPLICATION");
        return result;
    }
    // Accepted applications are packed with no gaps. For example, with groups 0 good, 1 bad and 2
    // good, they land in apps[0] and apps[1], and app_count is 2.
    device->app_count = 0;
    for (int32_t i = 0; i < count; ++i)
        if (read_application(&device->apps[device->app_count], groups[i], lengths[i]))
            ++device->app_count;
    return NTCP_OK;
}

// The results of the text reads are ignored, so any missing text field keeps its previous value;
// the return value reflects only the final field.
int32_t ExtractDeviceInfoGeneric(DeviceInfo_T *info, const uint8_t *answer, int32_t answer_size)
{
    if (info == nullptr || answer == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "ExtractDeviceInfoGeneric: NULL parameter");
        return NTCP_ERR_NULL_PARAMETER;
    }

    read_text_field(info->boot_version, sizeof info->boot_version, MV_DATA_CODE_BOOT_VERSION, answer, answer_size);
    read_text_field(info->image_version, sizeof info->image_version, MV_DATA_CODE_IMAGE_VERSION, answer, answer_size);
    read_text_field(info->kernel_version, sizeof info->kernel_version, MV_DATA_CODE_KERNEL_VERSION, answer,
                    answer_size);
    read_text_field(info->filesystem_version, sizeof info->filesystem_version, MV_DATA_CODE_FILESYSTEM_VERSION, answer,
                    answer_size);
    read_text_field(info->driver_version, sizeof info->driver_version, MV_DATA_CODE_DRIVER_VERSION, answer,
                    answer_size);

    // A camera with two FPGAs sends the code twice; the second is searched for behind the first.
    info->fpga_count = 0;
    const uint8_t *first = nullptr;
    int32_t first_length = 0;
    // The first FPGA version is read as a long. Its buffer is then located as well, so the search
    // for a second copy can start just past the first one.
    if (read_long(&info->fpga_versions[0], MV_DATA_CODE_FPGA_VERSION, answer, answer_size) == NTCP_OK &&
        Interpreter_GetBufferPtr(&first, &first_length, MV_DATA_CODE_FPGA_VERSION, answer, answer_size) == NTCP_OK) {
        info->fpga_count = 1;
        // The first field's bytes start at first and are padded to a multiple of 4. For example,
        // data at offset 40 with length 5 gives a rest offset of 40 + 8 = 48, and with answer_size
        // 60 the remaining 12 bytes are searched. The 64-bit math keeps the sum from overflowing.
        const int64_t rest_offset = (first - answer) + ((static_cast<int64_t>(first_length) + 3) & ~int64_t{3});
        const int64_t rest_size = answer_size - rest_offset;
        // When the first field reaches the end of the answer, no second field is searched,
        // fpga_count stays 1, and fpga_versions[1] keeps its old value.
        if (rest_size > 0 &&
            read_long(&info->fpga_versions[1], MV_DATA_CODE_FPGA_VERSION, answer + rest_offset,
                      static_cast<int32_t>(rest_size)) == NTCP_OK)
            info->fpga_count = 2;
    }

    // The times and the timezone are optional; an absent one leaves its destination as it was.
    read_device_time(&info->gmt_time, MV_DATA_CODE_GMT_DATETIME, answer, answer_size);
    read_device_time(&info->local_time, MV_DATA_CODE_LOCAL_DATETIME, answer, answer_size);
    read_text_field(info->timezone, sizeof info->timezone, MV_DATA_CODE_TIMEZONE, answer, answer_size);
    return read_long(&info->value_12025, MV_DATA_CODE_DEVICE_VALUE_12025, answer, answer_size);
}

// interface_count is reset only after the groups have been found, so a failure to find them leaves
// the earlier interfaces and count in place.
int32_t ExtractDeviceInterfaces(DeviceInfo_T *info, const uint8_t *answer, int32_t answer_size)
{
    if (info == nullptr || answer == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "ExtractDeviceInterfaces: NULL parameter");
        return NTCP_ERR_NULL_PARAMETER;
    }
    const uint8_t *groups[NOLMAK_DEVICE_INTERFACES_MAX];
    int32_t lengths[NOLMAK_DEVICE_INTERFACES_MAX];
    int32_t count = 0;
    const int32_t result = Interpreter_GetSequentialBuffersPtr(groups, lengths, &count, NOLMAK_DEVICE_INTERFACES_MAX,
                                                               MV_DATA_CODE_INTERFACE, answer, answer_size);
    if (result != NTCP_OK) {
        ntcp_printf(NTCP_SEVERITY_ERROR,
                    "ExtractDeviceInterfaces: Interpreter_GetSequentialBuffersPtr MV_DATA_CODE_INTERFACE");
        return result;
    }
    info->interface_count = 0;
    // As with applications, accepted interfaces are packed in order, and rejected groups leave no
    // gaps.
    for (int32_t i = 0; i < count; ++i)
        if (read_interface(&info->interfaces[info->interface_count], groups[i], lengths[i]))
            ++info->interface_count;
    return NTCP_OK;
}
