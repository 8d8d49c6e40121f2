// What the socket-layer tests need from the host beyond the layer itself: test
// adapters, a count of open handles, and whether Wine stands in for Windows.
#pragma once

#include <gtest/gtest.h>

#include <string>

// Skips the case, saying why, when `reason` is not empty.
#define SKIP_WHEN(reason)                                                                                    \
    do {                                                                                                     \
        const std::string why = (reason);                                                                    \
        if (!why.empty())                                                                                    \
            GTEST_SKIP() << why;                                                                             \
    } while (0)

namespace socket_test_host {

// Gives this host the address of `cidr` on an adapter with nobody behind it. Empty
// when done; else why the case cannot run here (on Windows the test command's
// stage gives the host its lab addresses before the tests start).
std::string add_lab_adapter(const char *cidr);

// Descriptors or handles this process holds open.
int open_handles();

// Why a case cannot run here: empty on Linux and on Windows itself; under Wine, the
// Windows behaviour `behaviour` that Wine does not have.
std::string wine_lacks(const char *behaviour);

} // namespace socket_test_host
