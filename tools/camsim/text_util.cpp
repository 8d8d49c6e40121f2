/*
 * Trims and splits setting text and formats an IPv4 peer as "address:port"; each piece from split
 * goes through trim.
 */
#include "text_util.h"

#include <arpa/inet.h>

namespace camsim {

std::string trim(const std::string &s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

std::vector<std::string> split(const std::string &s, char sep)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto at = s.find(sep, start);
        // Empty pieces are kept: "a,,b" gives "a", "" and "b", and a text without `sep` gives one
        // part.
        parts.push_back(trim(s.substr(start, at == std::string::npos ? std::string::npos : at - start)));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

std::string peerText(const sockaddr_in &peer)
{
    char ip[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof ip);
    // The port is turned from network to host byte order before it is printed.
    return std::string(ip) + ":" + std::to_string(ntohs(peer.sin_port));
}

} // namespace camsim
