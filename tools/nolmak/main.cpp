// nolmak: the camera SDK's operations from the command line, for technicians and
// scripts. A thin layer over the exported functions: the report lines on standard
// output are the library's own.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli_args.h"
#include "host.h"
#include "progress.h"
#include "nolmak/nolmak.h"

namespace {

using nolmak_cli::Command;
using nolmak_cli::Invocation;

#ifndef NOLMAK_LIBRARY_VERSION
#error "NOLMAK_LIBRARY_VERSION must give the library's version"
#endif

// Refusals that need the host (adapters, files), before anything is sent.
bool refused(const Invocation &inv)
{
    if (!inv.iface.empty() && nolmak_host::isLoopback(inv.iface)) {
        std::fprintf(stderr, "nolmak: --iface %s: a loopback adapter cannot reach cameras\n", inv.iface.c_str());
        return true;
    }
    if (inv.command == Command::Update) {
        const std::string reason = nolmak_host::unreadable(inv.file);
        if (!reason.empty()) {
            std::fprintf(stderr, "nolmak: cannot read update file '%s': %s\n", inv.file.c_str(), reason.c_str());
            return true;
        }
    }
    return false;
}

// Each reading of an update that changes what is shown, on standard error: the report
// on standard output stays the library's own.
void showProgress(void *user, int32_t kind, int64_t bytesSent, int64_t bytesTotal, const char *stage,
                  int32_t percent, int32_t error)
{
    nolmak_cli::UpdateReading reading;
    reading.kind = kind;
    reading.bytesSent = bytesSent;
    reading.bytesTotal = bytesTotal;
    reading.stage = stage != nullptr ? stage : "";
    reading.percent = percent;
    reading.error = error;
    const std::string line = static_cast<nolmak_cli::ProgressLines *>(user)->lineFor(reading);
    if (line.empty())
        return;
    // The library's own lines go to standard output: both streams are flushed so that the two
    // keep their order where standard error is buffered (the Windows C runtime on a pipe).
    std::fflush(stdout);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

int32_t run(void *sdk, const Invocation &inv)
{
    if (!inv.localIp.empty())
        nolmak_set_local_ip(sdk, inv.localIp.c_str());
    else if (!inv.iface.empty() && nolmak_set_local_ip_by_iface(sdk, inv.iface.c_str()) == 0)
        return 0;
    switch (inv.command) {
    case Command::Discover: return nolmak_discover_all_devices(sdk, inv.timeoutMs, inv.maxDevices, 1);
    case Command::Info: return nolmak_get_info(sdk, inv.remote.c_str(), nullptr, 1);
    case Command::SetNet:
        return nolmak_set_network_params(sdk, inv.remote.c_str(), inv.cameraIface.c_str(), inv.address.c_str(),
                                         inv.netmask.c_str(), inv.gateway.c_str());
    case Command::Reboot: return nolmak_send_reboot(sdk, inv.remote.c_str(), inv.safeBoot ? 1 : 0);
    case Command::Update: {
        nolmak_cli::ProgressLines lines;
        return nolmak_update_gpg_progress(sdk, inv.remote.c_str(), inv.port, inv.timeoutMs, inv.file.c_str(),
                                          &showProgress, &lines);
    }
    case Command::None: break;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Progress of an update is followed as it comes, also through a pipe.
    nolmak_host::flushEachLine();

    Invocation inv;
    std::string error;
    const std::vector<std::string> words = nolmak_host::arguments(argc, argv);
    if (!nolmak_cli::parseArguments(words, inv, error)) {
        const std::string command = !words.empty() && inv.command != Command::None ? " " + words[0] : "";
        std::fprintf(stderr, "nolmak: %s\nTry 'nolmak%s --help'.\n", error.c_str(), command.c_str());
        return 1;
    }
    if (inv.help) {
        std::fputs(nolmak_cli::helpText(inv.command).c_str(), stdout);
        return 0;
    }
    if (inv.version) {
        std::printf("nolmak (libnolmak) %s\n", NOLMAK_LIBRARY_VERSION);
        return 0;
    }
    if (refused(inv))
        return 1;
    void *sdk = nolmak_create();
    if (sdk == nullptr)
        return 1;
    const int32_t result = run(sdk, inv);
    nolmak_destroy(sdk);
    return result == 1 ? 0 : 1;
}
