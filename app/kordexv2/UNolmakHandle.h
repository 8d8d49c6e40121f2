// One SDK handle of libnolmak, from nolmak_create to nolmak_destroy, released in every case.
#pragma once

#include "kordexv2/UNolmakLibrary.h"

class TNolmakHandle final {
 public:
  // A new handle; null when the library is not bound or could not make one.
  explicit TNolmakHandle(const TNolmakLibrary& library);
  ~TNolmakHandle();
  TNolmakHandle(const TNolmakHandle&) = delete;
  TNolmakHandle& operator=(const TNolmakHandle&) = delete;

  void* Get() const;
  explicit operator bool() const;

 private:
  const TNolmakLibrary& FLibrary;
  void* FHandle = nullptr;
};
