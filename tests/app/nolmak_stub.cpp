// A camera library that lacks nolmak_get_info, for the program's refusal to start with it.
#include "nolmak/nolmak.h"

extern "C" {
void* nolmak_create(void) { return nullptr; }
int32_t nolmak_destroy(void*) { return 1; }
int32_t nolmak_set_local_ip(void*, const char*) { return 0; }
int32_t nolmak_discover_all_devices(void*, int32_t, int32_t, int32_t) { return 0; }
DiscoveryDev_T* nolmak_last_found_devices(void*, int32_t* count) {
  *count = 0;
  return nullptr;
}
int32_t nolmak_set_network_params(void*, const char*, const char*, const char*, const char*, const char*) {
  return 0;
}
int32_t nolmak_update_gpg(void*, const char*, int32_t, int32_t, const char*) { return 0; }
}
