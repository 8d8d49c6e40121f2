/*
 * Owns one library handle: it is created only when the library is bound, bound to the local
 * address once created, and destroyed only when non-null.
 */
#include "kordexv2/UNolmakHandle.h"

TNolmakHandle::TNolmakHandle(const TNolmakLibrary& library, const QString& localAddress) : FLibrary(library) {
  if (library.IsLoaded()) FHandle = library.Create();
  if (FHandle != nullptr) library.SetLocalIP(FHandle, localAddress.toLatin1().constData());
}

TNolmakHandle::~TNolmakHandle() {
  if (FHandle != nullptr) FLibrary.Destroy(FHandle);
}

void* TNolmakHandle::Get() const { return FHandle; }

TNolmakHandle::operator bool() const { return FHandle != nullptr; }
