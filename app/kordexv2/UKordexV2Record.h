// How one camera of the SDK's discovery becomes a row of the device table.
#pragma once

#include "nolmak/nolmak_types.h"
#include "base/UTypes.h"

// Resets info and fills it from the discovery record: family, serial number, addresses, host
// name, and the first application's name as the description. The network fields stay reset.
void FillKordexV2Device(TNetWorkInfo& info, const DiscoveryDev_T& device);
// The address a discovery answer names, as FillKordexV2Device reads it.
QString KordexV2DeviceAddress(const DiscoveryDev_T& device);

// DHCP, netmask and gateway from the camera's first network interface; DHCP off and
// "0.0.0.0" when the information lists no interface.
void FillKordexV2Network(TNetWorkInfo& info, const DeviceInfo_T& details);

// The image version of the device information: the camera's firmware. Empty when not read.
QString KordexV2ImageVersion(const DeviceInfo_T& details);
