/*
 * Opens and closes camera handles over the NTCP client, and runs the discovery broadcast with its
 * filters. An address handle opens its NTCP client first and is allocated and filled only once
 * that succeeds, while a MAC handle carries no client at all. Closing checks the handle, closes
 * any client and clears its struct_size before freeing it. Discovery collects the raw answers into
 * heap arrays, decodes each one and drops those that fail or repeat a MAC and address. It then
 * applies DiscoveryFilterKeeps, stores as many kept devices as fit and frees every answer.
 */
#include "client/QuentixClient.h"

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "client/ntcp_common.h"
#include "runtime/cross_sys.h"
#include "transport/ntcp.h"
#include "transport/ntcp_client.h"

namespace {

// Copies the three texts bounded by their fields' sizes, so a longer address is cut to fit; the
// struct_size set here is what QuentixClient_Close clears again.
void fill_handle(QuentixClient_T *handle, const char *local_address, const char *remote_address,
                 const char *remote_mac, int32_t port, int32_t timeout_ms, int32_t transport, int32_t keepalive_ms,
                 NTCPClient_T *client)
{
    handle->struct_size = QUENTIX_CLIENT_STRUCT_SIZE;
    crossText_Copy(handle->local_address, sizeof handle->local_address, local_address);
    crossText_Copy(handle->remote_address, sizeof handle->remote_address, remote_address);
    crossText_Copy(handle->remote_mac, sizeof handle->remote_mac, remote_mac);
    handle->port = port;
    handle->timeout_ms = timeout_ms;
    handle->transport = transport;
    handle->keepalive_ms = keepalive_ms;
    handle->client = client;
}

QuentixClient_T *open_address_handle(const char *name, const char *local_address, const char *remote_address,
                                     int32_t port, int32_t timeout_ms, int32_t keepalive_ms, int32_t transport)
{
    int32_t error = 0;
    // The port is narrowed to 16 bits, so 70000 becomes 4464; the transport only picks the UDP
    // flag, 1 for QUENTIX_TRANSPORT_UDP and 0 for anything else.
    NTCPClient_T *client = NTCP_client_open(local_address, remote_address, static_cast<uint16_t>(port), timeout_ms,
                                            NTCP_IDENT_DEVICE, transport == QUENTIX_TRANSPORT_UDP ? 1 : 0,
                                            keepalive_ms, &error);
    if (client == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: client open failed (%d)", name, error);
        return nullptr;
    }
    // The client already exists at this point, so a failed allocation must close it before
    // returning null, or the connection would be left open.
    auto *handle = static_cast<QuentixClient_T *>(calloc(1, sizeof(QuentixClient_T)));
    if (handle == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s: calloc failed", name);
        NTCP_client_close(&client);
        return nullptr;
    }
    // Address handles carry no MAC, only the remote address and the open client.
    fill_handle(handle, local_address, remote_address, nullptr, port, timeout_ms, transport, keepalive_ms, client);
    return handle;
}

// The filter's text up to its terminator or the end of its field, whichever comes first.
std::string_view filter_text(const DiscoveryFilter_T &filter)
{
    // A text that fills all 256 bytes without a terminator still yields 256 characters and is
    // never read past its field.
    return std::string_view(filter.text, strnlen(filter.text, sizeof filter.text));
}

// The part is searched as a substring, and an empty part is found in any text, so an empty filter
// text matches every device.
bool contains(const char *text, size_t size, std::string_view part)
{
    return std::string_view(text, strnlen(text, size)).find(part) != std::string_view::npos;
}

} // namespace

QuentixClient_T *QuentixClient_OpenTCP(const char *local_address, const char *remote_address, int32_t port,
                                       int32_t timeout_ms, int32_t keepalive_ms)
{
    return open_address_handle("QuentixClient_OpenTCP", local_address, remote_address, port, timeout_ms,
                               keepalive_ms, QUENTIX_TRANSPORT_TCP);
}

QuentixClient_T *QuentixClient_OpenUDP(const char *local_address, const char *remote_address, int32_t port,
                                       int32_t timeout_ms, int32_t keepalive_ms)
{
    return open_address_handle("QuentixClient_OpenUDP", local_address, remote_address, port, timeout_ms,
                               keepalive_ms, QUENTIX_TRANSPORT_UDP);
}

QuentixClient_T *QuentixClient_OpenSingleMAC(const char *local_address, int32_t port, const char *remote_mac,
                                             int32_t timeout_ms)
{
    // No client is opened here: the handle holds only the local address, the MAC, UDP as its
    // transport and a keepalive of 0.
    auto *handle = static_cast<QuentixClient_T *>(calloc(1, sizeof(QuentixClient_T)));
    if (handle == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "QuentixClient_OpenSingleMAC: calloc failed");
        return nullptr;
    }
    fill_handle(handle, local_address, nullptr, remote_mac, port, timeout_ms, QUENTIX_TRANSPORT_UDP, 0, nullptr);
    return handle;
}

int32_t QuentixClient_Close(QuentixClient_T **handle)
{
    if (handle == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "QuentixClient_Close: NULL parameters");
        return NTCP_ERR_NULL_PARAMETER;
    }
    // CheckClientHandle gives null for a pointer that is not a live handle, and then nothing is
    // freed and *handle keeps its value.
    QuentixClient_T *client = CheckClientHandle(*handle);
    if (client == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "QuentixClient_Close: CheckClientHandle failed");
        return NTCP_ERR_HANDLE;
    }
    if (client->client != nullptr)
        NTCP_client_close(&client->client);
    client->struct_size = 0; // a stale copy of the pointer is no handle any more
    free(client);
    *handle = nullptr;
    return NTCP_OK;
}

int32_t QuentixClient_PrintfSetLevel(uint32_t level)
{
    return ntcp_printf_set_level(level);
}

int32_t DiscoveryFilterKeeps(const DiscoveryDev_T *device, const DiscoveryFilter_T *filters, int32_t filter_count)
{
    // Only the application filter can set keep back to true. With a mismatching device type
    // followed by a matching application the device is kept, but with the two in the opposite
    // order it is skipped.
    bool keep = true;
    for (int32_t i = 0; i < filter_count; ++i) {
        const DiscoveryFilter_T &filter = filters[i];
        switch (filter.kind) {
        case DISCOVERY_FILTER_DEVICE_TYPE:
            if (!contains(device->device_type, sizeof device->device_type, filter_text(filter))) {
                ntcp_printf(NTCP_SEVERITY_DEBUG, "QuentixClient_Discovery: Device type %s skipped...",
                            device->device_type);
                keep = false;
            }
            break;
        case DISCOVERY_FILTER_MACHINE_CODE:
            // This filter excludes: a device whose machine code equals the value is the one that
            // is skipped.
            if (device->machine_code == filter.value) {
                ntcp_printf(NTCP_SEVERITY_DEBUG, "QuentixClient_Discovery: Machine Code %d skipped...",
                            device->machine_code);
                keep = false;
            }
            break;
        case DISCOVERY_FILTER_APP_NAME: {
            bool found = false;
            // The loop is bounded by both the reported count and the array's size, so a count that
            // is too large cannot read past apps, and a count of zero or less finds nothing.
            for (int32_t a = 0; a < device->app_count && a < NOLMAK_DEVICE_APPS_MAX && !found; ++a)
                found = contains(device->apps[a].name, sizeof device->apps[a].name, filter_text(filter));
            if (found) {
                keep = true; // an application match undoes an earlier skip
            } else {
                ntcp_printf(NTCP_SEVERITY_DEBUG, "QuentixClient_Discovery: App name %.*s skipped...",
                            static_cast<int>(filter_text(filter).size()), filter.text);
                keep = false;
            }
            break;
        }
        case DISCOVERY_FILTER_IP:
            // The filter names the one camera wanted by its address.
            if (std::string_view(device->ip, strnlen(device->ip, sizeof device->ip)) != filter_text(filter)) {
                ntcp_printf(NTCP_SEVERITY_DEBUG, "QuentixClient_Discovery: IP %s skipped...", device->ip);
                keep = false;
            }
            break;
        case DISCOVERY_FILTER_MAC:
            // The filter names the one camera wanted by its MAC address, as its answer spells it.
            if (std::string_view(device->mac, strnlen(device->mac, sizeof device->mac)) != filter_text(filter)) {
                ntcp_printf(NTCP_SEVERITY_DEBUG, "QuentixClient_Discovery: MAC %.*s skipped...",
                            static_cast<int>(strnlen(device->mac, sizeof device->mac)), device->mac);
                keep = false;
            }
            break;
        default:
            // An unknown kind leaves the decision as the earlier filters made it.
            ntcp_printf(NTCP_SEVERITY_WARNING, "QuentixClient_Discovery: Unknown filter %d skipped...", filter.kind);
            break;
        }
    }
    return keep ? 1 : 0;
}

int32_t QuentixClient_Discovery(const char *local_address, int32_t port, int32_t timeout_ms,
                                DiscoveryDev_T *devices, int32_t devices_size, int32_t *found,
                                const DiscoveryFilter_T *filters, int32_t filter_count)
{
    // Null filters are allowed and mean that no filtering is done.
    if (local_address == nullptr || devices == nullptr || found == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "QuentixClient_Discovery: NULL parameters");
        return NTCP_ERR_NULL_PARAMETER;
    }
    if (devices_size <= 0) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "QuentixClient_Discovery: devices_size must be greater then 0");
        return NTCP_ERR_RANGE;
    }
    *found = 0;

    // On the heap: room for a large site's answers.
    std::vector<uint8_t *> answer_room;
    std::vector<int32_t> size_room;
    std::vector<NTCPSender_T> sender_room;
    try {
        // The three arrays are sized for the maximum number of answers, and a failed allocation is
        // reported as NTCP_ERR_ALLOC before anything is sent.
        answer_room.assign(QUENTIX_DISCOVERY_MAX_ANSWERS, nullptr);
        size_room.assign(QUENTIX_DISCOVERY_MAX_ANSWERS, 0);
        sender_room.assign(QUENTIX_DISCOVERY_MAX_ANSWERS, NTCPSender_T{});
    } catch (const std::bad_alloc &) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "QuentixClient_Discovery: calloc failed");
        return NTCP_ERR_ALLOC;
    }
    uint8_t **answers = answer_room.data();
    int32_t *sizes = size_room.data();
    NTCPSender_T *senders = sender_room.data();
    int32_t count = 0;
    // Sent three times in the window: a camera that misses one request answers another.
    static const int32_t resend_at_ms[] = {QUENTIX_DISCOVERY_RESEND_FIRST_MS, QUENTIX_DISCOVERY_RESEND_SECOND_MS};
    // The request goes out at 0, 300 and 700 ms, and answers are gathered until timeout_ms.
    int32_t result = NTCP_client_send_command_broadcast_resent(
        local_address, static_cast<uint16_t>(port), nullptr, timeout_ms, NTCP_IDENT_DEVICE, NTCP_CMD_DISCOVERY,
        nullptr, 0, answers, sizes, senders, &count, QUENTIX_DISCOVERY_MAX_ANSWERS, nullptr, resend_at_ms,
        static_cast<int32_t>(sizeof resend_at_ms / sizeof resend_at_ms[0]));
    // A count outside the arrays is treated as no answers, so the loops below and the freeing loop
    // never index past the arrays.
    if (count < 0 || count > QUENTIX_DISCOVERY_MAX_ANSWERS)
        count = 0;
    // A corrupt packet in the window's last poll is one sender's fault, like an answer
    // that does not decode: the answers collected are still listed.
    if (result == NTCP_ERR_TBP) {
        ntcp_printf(NTCP_SEVERITY_WARNING,
                    "QuentixClient_Discovery: a corrupt packet ended the collection, %d answers kept", count);
        // From here the corrupt packet counts as success, and the answers gathered before it are
        // decoded.
        result = NTCP_OK;
    }
    // The array is zero-initialised and holds at least one element, so it has a slot for every
    // answer, even when there are none.
    std::unique_ptr<DiscoveryDev_T[]> described(new (std::nothrow) DiscoveryDev_T[count > 0 ? count : 1]());
    if (result != NTCP_OK) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "QuentixClient_Discovery: NTCP_client_send_command_broadcast failed (%d)",
                    result);
    } else if (described == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "QuentixClient_Discovery: calloc failed");
        result = NTCP_ERR_ALLOC;
    } else {
        // An answer that cannot be read is one camera's fault: it is passed over, and
        // the cameras that answered properly are still listed.
        int32_t devices_found = 0;
        // A camera that answered several requests with answers that differ (a clock, a
        // counter) is still one camera: the same MAC from the same address counts once.
        std::unordered_set<std::string> seen;
        for (int32_t i = 0; i < count; ++i) {
            // Each answer is decoded into the next free slot, and a failed or repeated one is
            // zeroed so that the next answer reuses the slot. With answers A good, B bad and C
            // good, A lands at 0, C at 1, and devices_found is 2.
            DiscoveryDev_T &device = described[devices_found];
            const int32_t decoded = ExtractDeviceDescription(&device, answers[i], sizes[i]);
            if (decoded != NTCP_OK) {
                ntcp_printf(NTCP_SEVERITY_WARNING,
                            "QuentixClient_Discovery: ExtractDeviceDescription failed (%d), answer of %s skipped",
                            decoded, senders[i].text);
                memset(&device, 0, sizeof device);
                continue;
            }
            bool first = true;
            try {
                // The key is mac@ip, so the same MAC answering from two addresses is listed twice.
                first = seen.insert(std::string(device.mac, strnlen(device.mac, sizeof device.mac)) + '@' +
                                    std::string(device.ip, strnlen(device.ip, sizeof device.ip)))
                            .second;
            } catch (const std::bad_alloc &) {
                first = true; // listed twice rather than lost
            }
            if (!first) {
                memset(&device, 0, sizeof device);
                continue;
            }
            ++devices_found;
        }
        ntcp_printf(NTCP_SEVERITY_INFO, "QuentixClient_Discovery: Found %d devices", devices_found);
        const bool filtering = filters != nullptr && filter_count > 0;
        for (int32_t i = 0; i < devices_found; ++i) {
            DiscoveryDev_T &device = described[i];
            if (filtering && !DiscoveryFilterKeeps(&device, filters, filter_count))
                continue;
            // struct_size is stamped only on the copies handed out to the caller.
            device.struct_size = static_cast<int32_t>(sizeof(DiscoveryDev_T));
            // *found counts every kept device, even those with no room. With devices_size 4 and 6
            // devices kept, the first 4 are stored, *found is 6 and the warning below is printed.
            if (*found < devices_size)
                devices[*found] = device;
            ++*found;
        }
        // Only the cameras that the filters keep need room: a look-up of one camera by its MAC
        // among many has all it asked for.
        if (*found > devices_size)
            ntcp_printf(NTCP_SEVERITY_WARNING, "QuentixClient_Discovery: Found %d devices but output buffer lenght %d",
                        *found, devices_size);
    }
    // The answers are freed whatever the result, including after a failed allocation or a failed
    // broadcast.
    for (int32_t i = 0; i < count; ++i)
        NTCP_free(reinterpret_cast<void **>(&answers[i]));
    return result;
}
