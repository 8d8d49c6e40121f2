// Small text helpers shared by the settings readers.
#ifndef CAMSIM_TEXT_UTIL_H
#define CAMSIM_TEXT_UTIL_H

#include <netinet/in.h>

#include <string>
#include <vector>

namespace camsim {

std::string trim(const std::string &s);
// Splits at every `sep`; each part is trimmed.
std::vector<std::string> split(const std::string &s, char sep);
// "198.18.0.1:40000", for the record.
std::string peerText(const sockaddr_in &peer);

} // namespace camsim

#endif
