#include "kordexv2/UNolmakHandle.h"

TNolmakHandle::TNolmakHandle(const TNolmakLibrary& library) : FLibrary(library) {
  if (library.IsLoaded()) FHandle = library.Create();
}

TNolmakHandle::~TNolmakHandle() {
  if (FHandle != nullptr) FLibrary.Destroy(FHandle);
}

void* TNolmakHandle::Get() const { return FHandle; }

TNolmakHandle::operator bool() const { return FHandle != nullptr; }
