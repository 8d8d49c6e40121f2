// The public headers' names: every value under the library's prefix, the names it
// had before kept as the same values, and a caller that asks for the prefixed names
// only may use the short ones for itself (nolmak_names_apart.c).
#include <gtest/gtest.h>

#include "nolmak/nolmak.h"

extern "C" int nolmak_names_apart_apps(void);

namespace {

#define NOLMAK_SAME(name, value)                                                                                     \
    static_assert(NOLMAK_##name == (value), #name);                                                                 \
    static_assert(name == NOLMAK_##name, #name " alias")

NOLMAK_SAME(FACTORY_TEXT_SIZE, 16);
NOLMAK_SAME(FACTORY_HEAD_MAX, 8);
NOLMAK_SAME(FACTORY_NOT_SET, -1);
NOLMAK_SAME(DEVICE_WIFI_MODE_AP, 1);
NOLMAK_SAME(DEVICE_WIFI_MODE_CLIENT, 2);
NOLMAK_SAME(DEVICE_APPS_MAX, 10);
NOLMAK_SAME(DEVICE_INTERFACES_MAX, 10);
NOLMAK_SAME(DEVICE_APP_STATE_INIT, 10);
NOLMAK_SAME(DEVICE_APP_STATE_INIT_FAILED, 11);
NOLMAK_SAME(DEVICE_APP_STATE_RUN, 12);
NOLMAK_SAME(DEVICE_APP_STATE_RESTARTING, 13);
NOLMAK_SAME(DEVICE_APP_STATE_NOT_RUNNING, 14);

TEST(NolmakNames, CallerWithoutTheShortNamesUsesThemForItself)
{
    EXPECT_EQ(nolmak_names_apart_apps(), 3 + 10);
}

} // namespace
