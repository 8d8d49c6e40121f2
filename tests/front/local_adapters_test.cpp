// The SDK object's table of adapter addresses, and the names a user may give an
// adapter. The adapter is nolmak0 with 198.18.0.1: on Linux the case adds it in a
// namespace of its own; under Wine the test command's Windows stage has added it,
// and Windows shows it with a name of its own and nolmak0 as its friendly name.
#include "front/local_adapters.h"

#include <gtest/gtest.h>

#include <cstring>

#include "socket_test_host.h"

namespace {

using namespace Wendaro::Nolmak;

TEST(LocalAdapters, TableHoldsTheAdapterThatIsUpAndBothNamesFindIt)
{
    SKIP_WHEN(socket_test_host::add_lab_adapter("198.18.0.1/24"));
    std::map<std::string, uint32_t> table;
    ASSERT_TRUE(listLocalAdapters(table));
    std::string key;
    for (const auto &[name, address] : table) {
        EXPECT_NE(dottedAddress(address), "127.0.0.1") << "loopback is left out";
        if (dottedAddress(address) == "198.18.0.1")
            key = name;
    }
    ASSERT_FALSE(key.empty());
    EXPECT_EQ(adapterKey(key), key);
    EXPECT_EQ(adapterKey("nolmak0"), key);
    EXPECT_EQ(adapterKey("no-such-adapter"), "no-such-adapter");
}

TEST(LocalAdapters, DottedAddressReadsNetworkOrder)
{
    const uint8_t bytes[4] = {198, 18, 0, 255};
    uint32_t networkOrder = 0;
    std::memcpy(&networkOrder, bytes, 4);
    EXPECT_EQ(dottedAddress(networkOrder), "198.18.0.255");
    EXPECT_EQ(dottedAddress(0), "0.0.0.0");
}

} // namespace
