// One SDK handle of libnolmak, from nolmak_create to nolmak_destroy, released in every case.
#pragma once

#include "kordexv2/UNolmakLibrary.h"

#include <QString>

class TNolmakHandle final {
 public:
  // A new handle bound to the chosen interface's address: left to itself the library takes
  // its own first adapter, which need not face the cameras. Null when the library is not
  // bound or could not make one.
  TNolmakHandle(const TNolmakLibrary& library, const QString& localAddress);
  ~TNolmakHandle();
  TNolmakHandle(const TNolmakHandle&) = delete;
  TNolmakHandle& operator=(const TNolmakHandle&) = delete;

  void* Get() const;
  explicit operator bool() const;

 private:
  const TNolmakLibrary& FLibrary;
  void* FHandle = nullptr;
};
