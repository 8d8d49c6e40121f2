// Linux: each case runs in a network namespace of its own and adds its adapters.
#include "socket_test_host.h"

#include <gtest/gtest.h>

#include <ifaddrs.h>
#include <net/if.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace socket_test_host {

namespace {

bool adapter_running(const char *name)
{
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool running = false;
    for (const ifaddrs *a = list; a != nullptr; a = a->ifa_next)
        if (std::strcmp(a->ifa_name, name) == 0 && (a->ifa_flags & IFF_RUNNING) != 0)
            running = true;
    freeifaddrs(list);
    return running;
}

} // namespace

// A veth pair with an address on one end and nobody behind the other: anything
// sent into the subnet finds no host. The kernel marks the link running a moment
// after both ends are up; the adapter is handed over once it is.
std::string add_lab_adapter(const char *cidr)
{
    const std::string setup = std::string("ip link add nolmak0 type veth peer name nolmak1 && ip addr add ") + cidr +
                              " dev nolmak0 && ip link set nolmak0 up && ip link set nolmak1 up";
    if (std::system(setup.c_str()) != 0) {
        ADD_FAILURE() << setup;
        return "the adapter could not be added";
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!adapter_running("nolmak0")) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "nolmak0 is not running 5 s after it was set up";
            return "the adapter did not come up";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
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
