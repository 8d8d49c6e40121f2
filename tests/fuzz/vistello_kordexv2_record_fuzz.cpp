// Fuzzes how a KORDEX V2 camera's records become a row: whatever a camera put into the
// discovery and information records (texts filled to the last byte, any counts), the row's
// texts stay within their fields and a camera without an interface gets 0.0.0.0. In the
// table, the camera's address texts are read as numbers for its marks and its order.
#include "core/UDeviceTable.h"
#include "kordexv2/UKordexV2Record.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DiscoveryDev_T device{};
  DeviceInfo_T details{};
  const std::size_t first = size < sizeof device ? size : sizeof device;
  std::memcpy(&device, data, first);
  const std::size_t second = size - first < sizeof details ? size - first : sizeof details;
  std::memcpy(&details, data + first, second);

  TNetWorkInfo row;
  FillKordexV2Device(row, device);
  FillKordexV2Network(row, details);
  if (row.ANPRType != ANPR_KORDEX_V2 || row.SerialNumber != device.serial_number) std::abort();
  if (row.IPAddress.size() > int(sizeof device.ip) || row.MACAddress.size() > int(sizeof device.mac) ||
      row.HostName.size() > int(sizeof device.netbios_name) || row.Description.size() > int(sizeof device.apps[0].name))
    std::abort();
  if (device.app_count <= 0 && !row.Description.isEmpty()) std::abort();
  if (details.interface_count < 1 && (row.DHCP || row.NetMask != QLatin1String("0.0.0.0"))) std::abort();

  // The camera twice, once under another MAC address, found on an interface whose netmask is
  // the camera's own netmask text.
  TNetworkInterface nic;
  nic.IPAddress = QStringLiteral("198.18.0.1");
  nic.NetMask = row.NetMask;
  TDeviceTableModel table;
  table.SetInterfaces({nic});
  row.Network = nic.IPAddress;
  table.StoreDevice(row);
  row.MACAddress = QStringLiteral("twin");
  table.StoreDevice(row);
  for (int r = 0; r < table.rowCount(); ++r) {
    const TRowMark mark = table.Mark(r);
    if (table.rowCount() == 2 && !row.IPAddress.isEmpty() && !(mark.Flags & TRowMark::DuplicateIP)) std::abort();
    for (int c = 0; c < table.columnCount(); ++c) (void)table.SortKey(r, c);
  }
  return 0;
}
