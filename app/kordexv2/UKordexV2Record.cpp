/*
 * Copies the fixed-size C fields of the SDK's discovery and information records into a device
 * table row, reading every text field through FieldText so that a field without a terminator is
 * cut at its size.
 */
#include "kordexv2/UKordexV2Record.h"

#include <cstring>

namespace {

// A text field of a record: up to its terminator, never past the field, even when the
// camera filled it to the last byte.
template <std::size_t Size>
QString FieldText(const char (&field)[Size]) {
  const void* end = std::memchr(field, '\0', Size);
  // With no terminator the whole field is taken: a full six-byte field holding ABCDEF gives six
  // characters and no read past its end.
  const auto length = end != nullptr ? static_cast<const char*>(end) - field : static_cast<std::ptrdiff_t>(Size);
  return QString::fromUtf8(field, length);
}

}  // namespace

void FillKordexV2Device(TNetWorkInfo& info, const DiscoveryDev_T& device) {
  // Reset first: the discovery thread refills the same row for each camera, so a field left unset
  // would keep the previous camera's value.
  info.Reset();
  info.ANPRType = ANPR_KORDEX_V2;
  info.SerialNumber = device.serial_number;
  info.IPAddress = KordexV2DeviceAddress(device);
  info.MACAddress = FieldText(device.mac);
  info.HostName = FieldText(device.netbios_name);
  // Only the first application names the description; with none it stays reset.
  if (device.app_count > 0) info.Description = FieldText(device.apps[0].name);
}

QString KordexV2DeviceAddress(const DiscoveryDev_T& device) { return FieldText(device.ip); }

void FillKordexV2Network(TNetWorkInfo& info, const DeviceInfo_T& details) {
  // A record that was never filled has a zero interface count and takes the else branch.
  if (details.interface_count >= 1) {
    const DeviceInterface_T& first = details.interfaces[0];
    info.DHCP = first.dhcp > 0;
    info.NetMask = FieldText(first.netmask);
    info.Gateway = FieldText(first.gateway);
  } else {
    info.DHCP = false;
    info.NetMask = info.Gateway = QStringLiteral("0.0.0.0");
  }
  info.Firmware = KordexV2ImageVersion(details);
}

QString KordexV2ImageVersion(const DeviceInfo_T& details) { return FieldText(details.image_version); }
