// Linux: each case runs in a network namespace of its own and adds its adapters.
#include "socket_test_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace socket_test_host {

// A veth pair with an address on one end and nobody behind the other: anything
// sent into the subnet finds no host.
std::string add_lab_adapter(const char *cidr)
{
    const std::string setup = std::string("ip link add nolmak0 type veth peer name nolmak1 && ip addr add ") + cidr +
                              " dev nolmak0 && ip link set nolmak0 up && ip link set nolmak1 up";
    if (std::system(setup.c_str()) == 0)
        return {};
    ADD_FAILURE() << setup;
    return "the adapter could not be added";
}

int open_handles()
{
    int n = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

std::string wine_lacks(const char *) { return {}; }

} // namespace socket_test_host
