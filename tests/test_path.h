// A file of the build or the sources named relative to the build folder, which is found from
// the test executable: the build's own folder then appears in no compiled object, and a fresh
// clone reuses the objects of the last one.
#pragma once

#include <string>
#include <sys/stat.h>
#include <unistd.h>

inline std::string BuildPath(const char* relative) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string folder = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
  // The build folder is the nearest one above the executable that holds CMake's cache; without
  // one, the path is taken as given, from the working folder.
  struct stat info;
  for (size_t slash = folder.rfind('/'); slash != std::string::npos; slash = folder.rfind('/')) {
    folder.erase(slash);
    if (stat((folder + "/CMakeCache.txt").c_str(), &info) == 0) return folder + '/' + relative;
  }
  return relative;
}
