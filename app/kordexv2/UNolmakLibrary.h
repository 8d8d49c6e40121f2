// The functions of the camera library libnolmak that the program uses, bound by name when the
// program starts. The program reaches the library through this table only.
#pragma once

#include "nolmak/nolmak.h"

#include <QString>

class TNolmakLibrary final {
 public:
  // The library's file name: its soname, so a compatible newer build is accepted.
  static const char* const FileName;

  // Binds the library beside the executable; for an executable of the build tree, the one built
  // with it; else the one the system's loader finds (an installed program's run path included).
  // False with a message naming the library, or the functions it lacks, when that fails; the
  // table is then left empty.
  bool Load(QString& error);
  // Binds exactly the library at path.
  bool LoadFile(const QString& path, QString& error);

  // True when all the functions are bound.
  bool IsLoaded() const;
  // The file the functions were bound from.
  const QString& Path() const;

  // A copy shares the bound functions: the library stays loaded for the whole process, so
  // worker threads may keep a copy beyond their caller's.
  decltype(&nolmak_create) Create = nullptr;
  decltype(&nolmak_destroy) Destroy = nullptr;
  decltype(&nolmak_set_local_ip) SetLocalIP = nullptr;
  decltype(&nolmak_discover_all_devices) DiscoverAllDevices = nullptr;
  decltype(&nolmak_last_found_devices) LastFoundDevices = nullptr;
  decltype(&nolmak_get_info) GetInfo = nullptr;
  decltype(&nolmak_set_network_params) SetNetworkParams = nullptr;
  decltype(&nolmak_update_gpg) UpdateGPG = nullptr;
  // Since the library's version 1.1: the update with its readings.
  decltype(&nolmak_update_gpg_progress) UpdateGPGProgress = nullptr;
  // Bound where the library has it; the reboot command needs it, nothing else does.
  decltype(&nolmak_send_reboot) SendReboot = nullptr;

 private:
  bool Bind(void* library, const QString& path, QString& error);

  QString FPath;
};
