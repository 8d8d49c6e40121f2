// The KORDEX V2 back-end as the program's commands use it: search, firmware update and
// network settings, each through libnolmak's bound functions. Called on the user-interface
// thread; the long ones wait through the seam, so the window stays responsive meanwhile.
#pragma once

#include "kordexv2/UNolmakLibrary.h"
#include "base/UTypes.h"
#include "base/UUserInterface.h"

#include <QString>
#include <memory>

class TDeviceHandOver;
class TThreadState;

// A KORDEX V2 search under way: a TDiscoverThread from the interface address whose cameras
// reach the callback on the thread that started it, each time that thread asks Running.
class TKordexV2Search final {
 public:
  TKordexV2Search(const TNolmakLibrary& library, const QString& interfaceAddress, TDeviceCallback callback);
  // Cancels a search still under way.
  ~TKordexV2Search();
  // Runs the callback for the camera the thread hands over, if one waits. False once the
  // thread is done; raises what the callback or the thread raised, which ends the search.
  bool Running();
  // No camera reaches the callback from now on; the thread ends after the library's window.
  void Cancel();

 private:
  const TDeviceCallback FCallback;
  std::shared_ptr<TDeviceHandOver> FHandOver;
  std::shared_ptr<const TThreadState> FState;
  bool FCancelled = false;
  bool FOver = false;
};

// Runs a TKordexV2Search from the interface address and waits until it is done; every camera
// found reaches callback on this thread meanwhile. An error raised by the callback ends the
// search and is raised again here. Gives true.
bool SearchKordexV2Devices(const TNolmakLibrary& library, TUserInterface& ui, const QString& interfaceAddress,
                           const TDeviceCallback& callback);

// Runs a TUpdateThread that sends updateFile from the interface address to the camera with
// that MAC address, and waits until it is done, showing each of its readings on ui. True when the
// update succeeded.
bool RunKordexV2Update(const TNolmakLibrary& library, TUserInterface& ui, const QString& interfaceAddress,
                       const QString& macAddress, const QString& updateFile);

// Sets the camera's interface "eth0" to DHCP, or to the three dotted addresses, reaching the
// camera from the interface address. True when the library reports success.
bool SetKordexV2NetworkSettings(const TNolmakLibrary& library, const QString& interfaceAddress,
                                const QString& macAddress, bool dhcp, const QString& ipAddress,
                                const QString& netMask, const QString& gateway);

// Asks the camera with that MAC address to reboot. True when the library reached it.
bool RebootKordexV2Device(const TNolmakLibrary& library, const QString& interfaceAddress, const QString& macAddress);

// The image version in the device information of the camera at the address; empty when it
// cannot be read.
QString ReadKordexV2ImageVersion(const TNolmakLibrary& library, const QString& interfaceAddress,
                                 const QString& address);
