// Uses libnolmak's class from outside the library: the PC's adapter addresses, a discovery
// from the named adapter with the library's table, then each camera's first network
// interface as its information gives it. Texts, the map and the vector cross the library's
// boundary both ways, and the records are read at the caller's offsets.
//
//   class_example ADAPTER
#include <nolmak/Nolmak.hpp>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: class_example ADAPTER\n");
        return 2;
    }
    Wendaro::Nolmak::Nolmak sdk;

    // The addresses only: Windows keys its adapters by their GUIDs.
    for (const auto &[name, address] : sdk.getLocalIPAddresses()) {
        (void)name;
        const auto *b = reinterpret_cast<const unsigned char *>(&address);
        std::printf("adapter address %u.%u.%u.%u\n", b[0], b[1], b[2], b[3]);
    }
    if (!sdk.setLocalIPByIface(argv[1])) {
        std::printf("no adapter %s\n", argv[1]);
        return 1;
    }
    if (!sdk.discoverAllDevices(1000, 50, true))
        return 1;
    for (const DiscoveryDev_T &camera : sdk.foundDevices()) {
        DeviceInfo_T info{};
        if (!sdk.getInfo(camera.ip, &info, false) || info.interface_count < 1) {
            std::printf("%s  no information\n", camera.ip);
            continue;
        }
        const DeviceInterface_T &first = info.interfaces[0];
        std::printf("%s  serial %d  image %s  %s dhcp=%d %s/%s via %s\n", camera.ip, camera.serial_number,
                    info.image_version, first.name, first.dhcp, first.ip, first.netmask, first.gateway);
    }
    return 0;
}
