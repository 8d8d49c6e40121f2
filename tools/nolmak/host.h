// What the tool needs from the operating system besides the library: its command
// line, its output, the host's adapters and files.
#ifndef TOOLS_NOLMAK_HOST_H
#define TOOLS_NOLMAK_HOST_H

#include <string>
#include <vector>

namespace nolmak_host {

// The words after the program's name, in UTF-8.
std::vector<std::string> arguments(int argc, char **argv);

// Standard output reaches a reader through a pipe line by line, so that the
// progress of an update is followed as it comes.
void flushEachLine();

// Whether `name` is a loopback adapter of this host: no camera is behind one.
bool isLoopback(const std::string &name);

// Why the update file cannot be read, or empty when it can.
std::string unreadable(const std::string &path);

} // namespace nolmak_host

#endif
