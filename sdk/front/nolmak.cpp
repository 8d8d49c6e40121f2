// The SDK object and the exported functions over it. Every operation reaches one
// camera through the device client and prints its report lines on standard output;
// the functions only turn their arguments into the object's types and keep errors
// from crossing the library boundary.
#include "nolmak/Nolmak.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <vector>

#include "client/QuentixClient.h"
#include "client/QuentixClientCommand.h"
#include "client/QuentixClientUpdate.h"
#include "front/local_adapters.h"
#include "front/report.h"
#include "runtime/cross_file.h"
#include "runtime/cross_sys.h"

namespace Wendaro::Nolmak {

namespace {

constexpr int32_t kDevicePort = 42000;
constexpr int32_t kTcpTimeoutMs = 5000;
constexpr int32_t kTcpKeepAliveMs = 5000;
constexpr int32_t kMacTimeoutMs = 5000;
constexpr int32_t kDiagnosticLevel = 1;
constexpr int32_t kUpdatePollMs = 500;
constexpr int32_t kUpdatePolls = 360;
// With a callback the readings are taken more often, so that the caller's clock tells the
// upload's rate; the update is followed for the same time.
constexpr int32_t kProgressPollMs = 100;
constexpr int32_t kUpdateLookupTimeoutMs = 500;
constexpr int32_t kUpdateLookupMaxDevices = 50;
// Fields of the interface record the settings are copied into.
constexpr size_t kInterfaceNameMax = sizeof(DeviceInterface_T::name) - 1;
constexpr size_t kAddressMax = sizeof(DeviceInterface_T::ip) - 1;

// The address of the camera with that MAC address, by a discovery that keeps that camera
// only; empty when it does not answer. The look-up of an update keeps the first cameras that
// answer, and on a site with more of them than its room the camera asked for may be among the
// ones left out: this asks again for it alone.
std::string lookUpBeyondTheRoom(const std::string &local, const std::string &mac)
{
    DiscoveryFilter_T byMac{};
    byMac.kind = DISCOVERY_FILTER_MAC;
    if (mac.size() >= sizeof byMac.text)
        return {};
    std::memcpy(byMac.text, mac.data(), mac.size());
    DiscoveryDev_T device{};
    int32_t found = 0;
    if (QuentixClient_Discovery(local.c_str(), kDevicePort, kUpdateLookupTimeoutMs, &device, 1, &found, &byMac, 1) !=
            NTCP_OK ||
        found < 1)
        return {};
    return std::string(device.ip, strnlen(device.ip, sizeof device.ip));
}

// Opens `connection` to `remote`: an address when the text holds a ".", else a MAC
// address when it holds a ":". Prints the failure; 1 or 0.
int32_t openConnection(QuentixClient_T *&connection, const std::string &local, const std::string &remote)
{
    if (connection != nullptr) {
        emit("- error: handle already open!\n");
        return 0;
    }
    if (remote.find('.') != std::string::npos) {
        connection = QuentixClient_OpenTCP(local.c_str(), remote.c_str(), kDevicePort, kTcpTimeoutMs, kTcpKeepAliveMs);
        if (connection == nullptr) {
            emit(formatText("- error: opening a tcp connection from %s to %s:%d failed\n", local.c_str(),
                            remote.c_str(), kDevicePort));
            return 0;
        }
        return 1;
    }
    if (remote.find(':') != std::string::npos) {
        connection = QuentixClient_OpenSingleMAC(local.c_str(), kDevicePort, remote.c_str(), kMacTimeoutMs);
        if (connection == nullptr) {
            emit(formatText("- error: opening an udp from %s to %s:%d failed\n", local.c_str(), remote.c_str(),
                            kDevicePort));
            return 0;
        }
        return 1;
    }
    emit(formatText("- error: invalid remote ip/mac <%s>\n", remote.c_str()));
    return 0;
}

// Closes a connection that an operation left open when it ended early (a failed
// allocation): the handle must not read as "already open" for ever after.
class ClosedOnExit final {
public:
    explicit ClosedOnExit(QuentixClient_T *&connection) : connection_(connection) {}
    ~ClosedOnExit()
    {
        if (connection_ != nullptr)
            QuentixClient_Close(&connection_);
    }
    ClosedOnExit(const ClosedOnExit &) = delete;
    ClosedOnExit &operator=(const ClosedOnExit &) = delete;

private:
    QuentixClient_T *&connection_;
};

// Prints the outcome of one camera command (`failure` names it for codes other than
// the camera's refusal and the broadcast right; `success` is printed on 0), closes
// the connection and gives 1 only when the camera carried the command out: a caller
// that tells its user "settings changed" must not hear success from a refusal.
int32_t finishCommand(QuentixClient_T *&connection, const char *failure, const char *success, int32_t result,
                      int32_t deviceError)
{
    if (result == NTCP_ERR_DEVICE)
        emit(formatText("- error: camera replied with error code %d\n", deviceError));
    else if (result == NTCP_ERR_BROADCAST_DENIED)
        emit("- error: you must be root to use broadcast features\n");
    else if (result != NTCP_OK)
        emit(formatText("- error: %s %d\n", failure, result));
    else if (success != nullptr)
        emit(success);
    QuentixClient_Close(&connection);
    return result == NTCP_OK ? 1 : 0;
}

static_assert(NOLMAK_UPDATE_INIT_ERROR == UPDATE_KIND_INIT_ERROR && NOLMAK_UPDATE_UPLOAD == UPDATE_KIND_UPLOAD &&
                  NOLMAK_UPDATE_UPLOAD_ERROR == UPDATE_KIND_UPLOAD_ERROR &&
                  NOLMAK_UPDATE_IN_PROGRESS == UPDATE_KIND_IN_PROGRESS &&
                  NOLMAK_UPDATE_GET_FEED_ERROR == UPDATE_KIND_GET_FEED_ERROR &&
                  NOLMAK_UPDATE_FAILED == UPDATE_KIND_FAILED && NOLMAK_UPDATE_DONE == UPDATE_KIND_DONE &&
                  NOLMAK_UPDATE_DONE_REBOOT == UPDATE_KIND_DONE_REBOOT,
              "the public reading kinds are the update job's own");

// Hands one reading to the caller's callback: the camera's stage text, or for the
// error kinds the update's own account of what failed.
void handOver(nolmak_update_progress_fn progress, void *user, const UpdateProgress_T &item)
{
    if (progress == nullptr)
        return;
    const bool isError = item.kind == UPDATE_KIND_INIT_ERROR || item.kind == UPDATE_KIND_UPLOAD_ERROR ||
                         item.kind == UPDATE_KIND_GET_FEED_ERROR;
    const bool isUpload = item.kind == UPDATE_KIND_UPLOAD;
    const std::string stage = isError ? std::string(item.error_text, strnlen(item.error_text, sizeof item.error_text))
                                      : std::string(item.message, strnlen(item.message, sizeof item.message));
    // What a C++ caller's callback throws must not skip the update's clean-up.
    try {
        progress(user, item.kind, isUpload ? item.bytes_sent : 0, isUpload ? item.bytes_total : 0, stage.c_str(),
                 isUpload || isError ? 0 : item.progress, isError ? item.error : 0);
    } catch (...) {
    }
}

UpdateReading readingOf(const UpdateProgress_T &item)
{
    UpdateReading reading;
    reading.kind = item.kind;
    reading.bytesSent = item.bytes_sent;
    reading.progress = item.progress;
    reading.message.assign(item.message, strnlen(item.message, sizeof item.message));
    return reading;
}

} // namespace

Nolmak::Nolmak()
{
    QuentixClient_PrintfSetLevel(kDiagnosticLevel);
    if (!getLocalIPAddresses().empty())
        localAddress_ = dottedAddress(localAddresses_.begin()->second);
}

Nolmak::~Nolmak()
{
    if (connection_ != nullptr)
        QuentixClient_Close(&connection_);
}

int32_t Nolmak::openConn(const std::string &remote)
{
    return openConnection(connection_, localAddress_, remote);
}

int32_t Nolmak::closeConn()
{
    if (connection_ == nullptr)
        return 0;
    return QuentixClient_Close(&connection_);
}

int32_t Nolmak::sendReboot(const std::string &remote, bool safeBoot)
{
    if (openConnection(connection_, localAddress_, remote) == 0)
        return 0;
    const ClosedOnExit closer(connection_);
    emit(formatText("SEND REBOOT (safeboot:%s) from %s to %s\n", safeBoot ? "YES" : "NO", localAddress_.c_str(),
                    remote.c_str()));
    int32_t deviceError = 0;
    const int32_t result = QuentixClient_Reboot(connection_, safeBoot ? 1 : 0, 1, &deviceError);
    return finishCommand(connection_, "send reboot failed", "DONE\n", result, deviceError);
}

int32_t Nolmak::getInfo(const std::string &remote, DeviceInfo_T *info, bool report)
{
    if (openConnection(connection_, localAddress_, remote) == 0)
        return 0;
    const ClosedOnExit closer(connection_);
    // Heap records: together they are larger than a caller's thread stack may like.
    auto device = std::make_unique<DiscoveryDev_T>();
    auto received = std::make_unique<DeviceInfo_T>();
    int32_t deviceError = 0;
    const int32_t result = QuentixClient_GetDeviceInfo(connection_, device.get(), received.get(), &deviceError);
    if (result == NTCP_OK) {
        if (info != nullptr)
            *info = *received;
        if (report)
            emit(deviceInfoReport(*device, *received));
    }
    return finishCommand(connection_, "get device info failed", nullptr, result, deviceError);
}

int32_t Nolmak::setNetworkParams(const std::string &remote, const std::string &iface, const std::string &address,
                                 const std::string &netmask, const std::string &gateway)
{
    const bool dhcp = address.find("dhcp") != std::string::npos;
    // Refused rather than cut: a shortened name or address would set another one.
    if (iface.size() > kInterfaceNameMax) {
        emit(formatText("- error: interface name longer than %zu characters <%s>\n", kInterfaceNameMax,
                        iface.c_str()));
        return 0;
    }
    if (!dhcp) {
        for (const std::string *text : {&address, &netmask, &gateway}) {
            if (text->size() > kAddressMax) {
                emit(formatText("- error: address longer than %zu characters <%s>\n", kAddressMax, text->c_str()));
                return 0;
            }
        }
    }
    if (openConnection(connection_, localAddress_, remote) == 0)
        return 0;
    const ClosedOnExit closer(connection_);
    DeviceInterface_T itf{};
    crossText_Copy(itf.name, sizeof itf.name, iface.c_str());
    if (dhcp) {
        itf.dhcp = 1;
        emit(formatText("SEND SET ITF name:%s dhcp\n", iface.c_str()));
    } else {
        crossText_Copy(itf.ip, sizeof itf.ip, address.c_str());
        crossText_Copy(itf.netmask, sizeof itf.netmask, netmask.c_str());
        crossText_Copy(itf.gateway, sizeof itf.gateway, gateway.c_str());
        emit(formatText("SEND SET ITF name:%s ip:%s nm:%s gw:%s\n", iface.c_str(), address.c_str(), netmask.c_str(),
                        gateway.c_str()));
    }
    int32_t deviceError = 0;
    const int32_t result = QuentixClient_SetInterface(connection_, &itf, &deviceError);
    return finishCommand(connection_, "set network params failed", "DONE\n", result, deviceError);
}

int32_t Nolmak::setLocalIP(const std::string &address)
{
    localAddress_ = address;
    return 1;
}

int32_t Nolmak::discoverAllDevices(int32_t timeoutMs, int32_t maxDevices, bool report)
{
    if (report)
        emit(formatText("- performing discovery: local ip %s, timeout %d ms\n", localAddress_.c_str(), timeoutMs));
    // A discovery delivers no more answers than this, so no larger room helps. A
    // maximum of 0 or less goes to the device client as it is: it refuses it before
    // touching the room or sending anything.
    const int32_t room = std::min(maxDevices, QUENTIX_DISCOVERY_MAX_ANSWERS);
    std::vector<DiscoveryDev_T> devices(static_cast<size_t>(std::max(room, 1)));
    int32_t found = 0;
    const int32_t result =
        QuentixClient_Discovery(localAddress_.c_str(), kDevicePort, timeoutMs, devices.data(), room, &found, nullptr, 0);
    if (result == NTCP_ERR_BROADCAST_DENIED) {
        emit("- error: you must be root to use broadcast features\n");
        return 0;
    }
    if (result != NTCP_OK) {
        emit(formatText("- error: discovery failed %d\n", result));
        return 0;
    }
    if (report) {
        emit(formatText("\n- discovery complete: found %d devices\n\n", found));
        if (found > 0)
            emit(discoveryTableHeader());
    }
    devices.resize(static_cast<size_t>(std::clamp(found, 0, room)));
    found_ = std::move(devices);
    if (report) {
        for (const DiscoveryDev_T &device : found_)
            emit(discoveryTableRow(device));
        emit("\n");
    }
    return 1;
}

int32_t Nolmak::updateGPG(const std::string &remote, uint16_t port, int32_t timeoutMs, const std::string &path)
{
    return updateGPG(remote, port, timeoutMs, path, nullptr, nullptr);
}

int32_t Nolmak::updateGPG(const std::string &remote, uint16_t port, int32_t timeoutMs, const std::string &path,
                          nolmak_update_progress_fn progress, void *user)
{
    emit("  starting gpg update...\n");
    std::string target;
    if (remote.find(':') == std::string::npos) {
        target = remote;
    } else {
        emit(formatText("  need to get the ip address for device with mac address %s...\n", remote.c_str()));
        if (discoverAllDevices(kUpdateLookupTimeoutMs, kUpdateLookupMaxDevices, false) != 0) {
            const auto match = std::find_if(found_.begin(), found_.end(), [&](const DiscoveryDev_T &device) {
                return remote == std::string(device.mac, strnlen(device.mac, sizeof device.mac));
            });
            if (match != found_.end())
                target.assign(match->ip, strnlen(match->ip, sizeof match->ip));
            else if (found_.size() == static_cast<size_t>(kUpdateLookupMaxDevices))
                target = lookUpBeyondTheRoom(localAddress_, remote);
            if (!target.empty())
                emit(formatText("  ip address found: %s!\n", target.c_str()));
        }
    }
    if (target.empty()) {
        emit(formatText("  invalid ip/mac address! (%s)\n", remote.c_str()));
        return 0;
    }

    // The update payload counts its bytes in 32 bits, with room for its fields.
    constexpr size_t kLargestImage = static_cast<size_t>(INT32_MAX - QUENTIX_UPDATE_PAYLOAD_ROOM);
    QuentixUpdate_T *update = nullptr;
    CrossFile_T *image = nullptr;
    int64_t imageSize = 0;
    const int32_t opened = crossFile_Open(path.c_str(), &image, &imageSize);
    if (opened == NTCP_OK) {
        // A regular file is sent from where it lies: the memory of an update does not
        // grow with the image, and a file too large is refused from its size alone.
        if (static_cast<uint64_t>(imageSize) > kLargestImage) {
            crossFile_Close(&image);
            emit("  update file too large!\n");
            return 0;
        }
        emit(formatText("  sending %ld bytes to %s:%d\n", static_cast<long>(imageSize), target.c_str(), port));
        update = QuentixClientUpdate_StartFile(localAddress_.c_str(), target.c_str(), port, timeoutMs, nullptr,
                                               &image, imageSize);
    } else {
        // What cannot be read again from a given place (a pipe) is read into memory.
        uint8_t *bytes = nullptr;
        size_t size = 0;
        const int32_t read = opened == NTCP_ERR_RANGE ? crossFile_ReadAll(path.c_str(), kLargestImage, &bytes, &size)
                                                      : NTCP_ERR_IO;
        const std::unique_ptr<uint8_t, decltype(&std::free)> held(bytes, &std::free);
        if (read == NTCP_ERR_RANGE) {
            emit("  update file too large!\n");
            return 0;
        }
        if (read != NTCP_OK) {
            emit("  cannot read file from disk!\n");
            return 0;
        }
        emit(formatText("  sending %ld bytes to %s:%d\n", static_cast<long>(size), target.c_str(), port));
        update = QuentixClientUpdate_Start(localAddress_.c_str(), target.c_str(), port, timeoutMs, nullptr, bytes,
                                           static_cast<int32_t>(size));
    }
    if (update == nullptr) {
        emit("  failure while starting the update!\n");
        return 0;
    }

    // Every reading that waits is taken at each poll: one per poll would fall behind
    // the upload's readings, and the update's queue drops what does not fit, the
    // final reading included.
    UpdateReading previous;
    bool finished = false;
    const int32_t pollMs = progress != nullptr ? kProgressPollMs : kUpdatePollMs;
    const int32_t polls = kUpdatePolls * kUpdatePollMs / pollMs;
    for (int32_t poll = 0; poll < polls && !finished; ++poll) {
        crossSleep(pollMs);
        for (;;) {
            UpdateProgress_T item{};
            const int32_t result = QuentixClientUpdate_GetProgress(update, &item);
            if (result == NTCP_ERR_STREAM_EMPTY)
                break;
            if (result != NTCP_OK) {
                QuentixClientUpdate_Destroy(&update);
                emit(formatText("  update failed with ntcp error %d!\n", result));
                return 0;
            }
            const UpdateReading reading = readingOf(item);
            emit(updateProgressLine(reading, previous));
            handOver(progress, user, item);
            previous = reading;
            if (reading.kind >= UPDATE_KIND_FAILED && reading.kind != UPDATE_KIND_FINISHED) {
                finished = true;
                break;
            }
        }
    }
    // The readings the update queued up to its end count too (an upload error or
    // FAILED behind the last one polled), and only the camera's DONE is a success:
    // an update whose polls ran out, or whose camera fell silent, did not end well.
    QuentixClientUpdate_Stop(update);
    UpdateProgress_T item{};
    while (QuentixClientUpdate_GetProgress(update, &item) == NTCP_OK) {
        const UpdateReading reading = readingOf(item);
        emit(updateProgressLine(reading, previous));
        handOver(progress, user, item);
        previous = reading;
    }
    QuentixClientUpdate_Destroy(&update);
    const bool done = previous.kind == UPDATE_KIND_DONE || previous.kind == UPDATE_KIND_DONE_REBOOT;
    emit(formatText("  update %s\n\n", done ? "successfully completed!" : "failed!"));
    return done ? 1 : 0;
}

const Nolmak::AddressMap &Nolmak::getLocalIPAddresses()
{
    listLocalAdapters(localAddresses_);
    return localAddresses_;
}

int32_t Nolmak::setLocalIPByIface(const std::string &iface)
{
    const auto entry = getLocalIPAddresses().find(adapterKey(iface));
    if (entry == localAddresses_.end()) {
        emit(formatText("  cannot find an interface %s!\n", iface.c_str()));
        return 0;
    }
    localAddress_ = dottedAddress(entry->second);
    return 1;
}

std::string dottedAddress(uint32_t networkOrder)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(&networkOrder);
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}

const std::vector<DiscoveryDev_T> &Nolmak::foundDevices() const
{
    return found_;
}

} // namespace Wendaro::Nolmak

// ---- the exported functions ----

using Wendaro::Nolmak::emit;
using Wendaro::Nolmak::formatText;
using Wendaro::Nolmak::Nolmak;

namespace {

// Runs one call with the boundary's rules: a null handle or text gives 0 with a line
// naming the function, and no exception ever leaves the library.
template <typename Call> int32_t guarded(const char *function, bool argumentsGiven, Call &&call)
{
    if (!argumentsGiven) {
        emit(formatText("- error: %s: NULL parameter\n", function));
        return 0;
    }
    try {
        return call();
    } catch (const std::exception &e) {
        emit(formatText("- error: %s failed: %s\n", function, e.what()));
    } catch (...) {
        emit(formatText("- error: %s failed\n", function));
    }
    return 0;
}

Nolmak *object(void *handle)
{
    return static_cast<Nolmak *>(handle);
}

bool lowByte(int32_t flag)
{
    return (flag & 0xFF) != 0;
}

} // namespace

extern "C" {

NOLMAK_API void *nolmak_create(void)
{
    try {
        return new Nolmak();
    } catch (...) {
        emit("- error: nolmak_create failed\n");
        return nullptr;
    }
}

NOLMAK_API int32_t nolmak_destroy(void *handle)
{
    delete object(handle);
    return 1;
}

NOLMAK_API int32_t nolmak_set_local_ip(void *handle, const char *local_ip)
{
    return guarded("nolmak_set_local_ip", handle != nullptr && local_ip != nullptr,
                   [&] { return object(handle)->setLocalIP(local_ip); });
}

NOLMAK_API int32_t nolmak_set_local_ip_by_iface(void *handle, const char *iface)
{
    return guarded("nolmak_set_local_ip_by_iface", handle != nullptr && iface != nullptr,
                   [&] { return object(handle)->setLocalIPByIface(iface); });
}

NOLMAK_API int32_t nolmak_discover_all_devices(void *handle, int32_t timeout_ms, int32_t max_devices, int32_t report)
{
    return guarded("nolmak_discover_all_devices", handle != nullptr,
                   [&] { return object(handle)->discoverAllDevices(timeout_ms, max_devices, lowByte(report)); });
}

NOLMAK_API DiscoveryDev_T *nolmak_last_found_devices(void *handle, int32_t *count)
{
    if (count != nullptr)
        *count = 0;
    if (handle == nullptr)
        return nullptr;
    const std::vector<DiscoveryDev_T> &found = object(handle)->foundDevices();
    if (found.empty())
        return nullptr;
    if (count != nullptr)
        *count = static_cast<int32_t>(found.size());
    return const_cast<DiscoveryDev_T *>(found.data());
}

NOLMAK_API int32_t nolmak_get_info(void *handle, const char *remote, DeviceInfo_T *info, int32_t report)
{
    return guarded("nolmak_get_info", handle != nullptr && remote != nullptr,
                   [&] { return object(handle)->getInfo(remote, info, lowByte(report)); });
}

NOLMAK_API int32_t nolmak_set_network_params(void *handle, const char *remote, const char *iface, const char *ip,
                                             const char *netmask, const char *gateway)
{
    // With DHCP the netmask and gateway are not used, so they may be null then.
    const bool given = handle != nullptr && remote != nullptr && iface != nullptr && ip != nullptr &&
                       ((netmask != nullptr && gateway != nullptr) || std::strstr(ip, "dhcp") != nullptr);
    return guarded("nolmak_set_network_params", given, [&] {
        return object(handle)->setNetworkParams(remote, iface, ip, netmask != nullptr ? netmask : "",
                                                gateway != nullptr ? gateway : "");
    });
}

NOLMAK_API int32_t nolmak_send_reboot(void *handle, const char *remote, int32_t safe_boot)
{
    return guarded("nolmak_send_reboot", handle != nullptr && remote != nullptr,
                   [&] { return object(handle)->sendReboot(remote, lowByte(safe_boot)); });
}

NOLMAK_API int32_t nolmak_update_gpg(void *handle, const char *remote, int32_t port, int32_t timeout_ms,
                                     const char *path)
{
    return guarded("nolmak_update_gpg", handle != nullptr && remote != nullptr && path != nullptr, [&] {
        return object(handle)->updateGPG(remote, static_cast<uint16_t>(port), timeout_ms, path);
    });
}

NOLMAK_API int32_t nolmak_update_gpg_progress(void *handle, const char *remote, int32_t port, int32_t timeout_ms,
                                              const char *path, nolmak_update_progress_fn progress, void *user)
{
    return guarded("nolmak_update_gpg_progress", handle != nullptr && remote != nullptr && path != nullptr, [&] {
        return object(handle)->updateGPG(remote, static_cast<uint16_t>(port), timeout_ms, path, progress, user);
    });
}

} // extern "C"
