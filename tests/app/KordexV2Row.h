// The row that the KORDEX V2 back-end should hand over for one camera, for its tests.
#pragma once

#include "base/UTypes.h"

struct TKordexV2Row {
  const char *IP, *MAC;
  int32_t Serial;
  const char *Host, *Description;
  bool DHCP;
  const char *NetMask = nullptr, *Gateway = nullptr;  // the network fields stay reset when null
  const char* Firmware = nullptr;  // the image version of the device information

  TNetWorkInfo Info() const {
    TNetWorkInfo row;
    row.ANPRType = ANPR_KORDEX_V2;
    row.SerialNumber = Serial;
    row.IPAddress = QString::fromLatin1(IP);
    row.MACAddress = QString::fromLatin1(MAC);
    row.HostName = QString::fromLatin1(Host);
    row.Description = QString::fromLatin1(Description);
    row.DHCP = DHCP;
    if (NetMask != nullptr) row.NetMask = QString::fromLatin1(NetMask);
    if (Gateway != nullptr) row.Gateway = QString::fromLatin1(Gateway);
    if (Firmware != nullptr) row.Firmware = QString::fromLatin1(Firmware);
    return row;
  }
};
