/* A C caller with names of its own that the library's unprefixed names would take:
 * with NOLMAK_NO_UNPREFIXED_NAMES the public headers leave them alone. */
#define NOLMAK_NO_UNPREFIXED_NAMES
#include "nolmak/nolmak.h"

#if defined(FACTORY_TEXT_SIZE) || defined(FACTORY_HEAD_MAX) || defined(FACTORY_NOT_SET) ||                  \
    defined(DEVICE_WIFI_MODE_AP) || defined(DEVICE_WIFI_MODE_CLIENT) || defined(DEVICE_APPS_MAX) ||         \
    defined(DEVICE_INTERFACES_MAX) || defined(DEVICE_APP_STATE_INIT) || defined(DEVICE_APP_STATE_INIT_FAILED) || \
    defined(DEVICE_APP_STATE_RUN) || defined(DEVICE_APP_STATE_RESTARTING) || defined(DEVICE_APP_STATE_NOT_RUNNING)
#error "an unprefixed name is defined although the caller asked for none"
#endif

enum CallerLimits { DEVICE_APPS_MAX = 3, FACTORY_TEXT_SIZE = 7 };

int nolmak_names_apart_apps(void)
{
    return DEVICE_APPS_MAX + NOLMAK_DEVICE_APPS_MAX; /* the caller's 3 and the library's 10 */
}
