// `nolmak update` of 64 MiB and 256 MiB files to a camsim camera, beside a raw
// baseline of the same file sent with sendfile() on one TCP connection over the same
// veth link to a receiver that drains it into a reused buffer. Runs on the PC host
// of a lab with one camera whose feedback is a single DONE:
//
//   scripts/lab --camsim build/default/tools/camsim/camsim --cameras 1
//       --set 'update_feedback=256:100:done' --set update_interval_ms=1 --
//       build/default/bench/front_update_bench [rounds]
// (one command line)
//
// Figures per file size and round:
// - upload: from the start of the nolmak tool until camsim holds the whole update
//   message (process start, connection, transfer). camsim's record gives the
//   arrival; a nolmak_get_info just before ties camsim's clock to ours (both are the
//   system's monotonic clock counted from different starts).
// - raw: connect, sendfile() the file, shut the sending side, wait for the
//   receiver's one-byte acknowledgement; the receiver runs on the camera host.
// - peak RSS: the tool's largest resident set during the update (wait4).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "nolmak/nolmak.h"
#include "raw_tcp.h"

#ifndef NOLMAK_TOOL
#error "NOLMAK_TOOL must name the nolmak tool"
#endif

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// camsim's time (t=) of its last record line with `command`, or -1.
long long recordTime(const std::string &record, const char *command)
{
    std::ifstream in(record);
    long long found = -1;
    for (std::string line; std::getline(in, line);) {
        if (line.find(command) == std::string::npos)
            continue;
        long long t = 0;
        if (std::sscanf(line.c_str(), "t=%lld", &t) == 1)
            found = t;
    }
    return found;
}

struct ToolRun {
    int status = -1;
    long peakRssKiB = -1;
};

// Runs `nolmak update` with its output in `log`; its exit status and peak RSS.
ToolRun runTool(const char *pcIp, const std::string &camera, const std::string &file, const std::string &log)
{
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        execl(NOLMAK_TOOL, NOLMAK_TOOL, "update", "--local-ip", pcIp, camera.c_str(), file.c_str(), nullptr);
        _exit(127);
    }
    ToolRun run;
    rusage usage{};
    if (wait4(child, &run.status, 0, &usage) == child)
        run.peakRssKiB = usage.ru_maxrss;
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--sink") == 0)
        return rawSink(argv[2]);

    const char *pcIp = std::getenv("LAB_PC_IP");
    const char *cameras = std::getenv("LAB_CAMERA_IPS");
    const char *camNs = std::getenv("LAB_CAM_NS");
    const char *record = std::getenv("LAB_RECORD");
    const char *dir = std::getenv("LAB_DIR");
    if (pcIp == nullptr || cameras == nullptr || camNs == nullptr || record == nullptr || dir == nullptr) {
        std::fprintf(stderr, "run it on the PC host of a lab: scripts/lab --cameras 1 -- %s\n", argv[0]);
        return 2;
    }
    const std::string camera = std::string(cameras).substr(0, std::string(cameras).find(' '));
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    // The raw receiver on the camera host, beside camsim: this program again.
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return 2;
    const pid_t sinkPid = startRawSink(self, camNs, camera.c_str());

    std::printf("nolmak update to %s beside raw TCP (sendfile) on the same link, %d rounds each\n", camera.c_str(),
                rounds);
    void *sdk = nolmak_create();
    nolmak_set_local_ip(sdk, pcIp);
    for (const size_t mib : {size_t{64}, size_t{256}}) {
        const size_t size = mib << 20;
        const std::string file = std::string(dir) + "/update.gpg";
        {
            std::vector<char> chunk(1 << 20);
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            for (size_t done = 0; done < size; done += chunk.size()) {
                for (size_t i = 0; i < chunk.size(); ++i)
                    chunk[i] = static_cast<char>((done + i) * 131);
                out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            }
        }
        std::vector<double> uploads, raws;
        long peak = 0;
        for (int round = 1; round <= rounds; ++round) {
            const double rawMs = rawTransfer(camera.c_str(), file, size);

            // Ties camsim's record clock to ours, then runs the tool.
            std::fflush(stdout);
            const int saved = dup(STDOUT_FILENO);
            (void)!std::freopen((std::string(dir) + "/info.log").c_str(), "w", stdout);
            const Clock::time_point before = Clock::now();
            nolmak_get_info(sdk, camera.c_str(), nullptr, 0);
            const double infoMs = msSince(before);
            std::fflush(stdout);
            dup2(saved, STDOUT_FILENO);
            close(saved);
            const Clock::time_point start = Clock::now();
            const double offsetMs = std::chrono::duration<double, std::milli>(start - before).count() - infoMs / 2;
            const ToolRun run = runTool(pcIp, camera, file, std::string(dir) + "/update.log");
            const double updateMs = msSince(start);

            const long long infoAt = recordTime(record, "cmd=0xAA03");
            const long long uploadAt = recordTime(record, "cmd=0xADA7");
            const double uploadMs =
                infoAt >= 0 && uploadAt >= 0 ? static_cast<double>(uploadAt - infoAt) - offsetMs : -1;
            const bool ok = WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
            std::printf("%3zu MiB round %d: tool exit %s; upload %.1f ms (%.0f MiB/s), whole update %.1f ms; "
                        "raw %.1f ms (%.0f MiB/s); ratio %.2f; tool peak RSS %.1f MiB\n",
                        mib, round, ok ? "0" : "FAILED", uploadMs, static_cast<double>(mib) / (uploadMs / 1000.0),
                        updateMs, rawMs, static_cast<double>(mib) / (rawMs / 1000.0), rawMs / uploadMs,
                        static_cast<double>(run.peakRssKiB) / 1024.0);
            std::fflush(stdout);
            if (ok && uploadMs > 0)
                uploads.push_back(uploadMs);
            if (rawMs > 0)
                raws.push_back(rawMs);
            peak = std::max(peak, run.peakRssKiB);
        }
        if (uploads.empty() || raws.empty()) {
            std::printf("%3zu MiB: no figures\n", mib);
            continue;
        }
        std::sort(uploads.begin(), uploads.end());
        std::sort(raws.begin(), raws.end());
        const double upMedian = uploads[uploads.size() / 2], rawMedian = raws[raws.size() / 2];
        const auto rate = [mib](double ms) { return static_cast<double>(mib) / (ms / 1000.0); };
        std::printf("%3zu MiB best / median: upload %.0f / %.0f MiB/s, raw %.0f / %.0f MiB/s, ratio %.2f / %.2f "
                    "(target >= 0.80); tool peak RSS %.1f MiB%s\n",
                    mib, rate(uploads.front()), rate(upMedian), rate(raws.front()), rate(rawMedian),
                    raws.front() / uploads.front(), rawMedian / upMedian, static_cast<double>(peak) / 1024.0,
                    mib == 256 ? " (target < 64)" : "");
        std::fflush(stdout);
        unlink(file.c_str());
    }
    nolmak_destroy(sdk);
    kill(sinkPid, SIGTERM);
    waitpid(sinkPid, nullptr, 0);
    return 0;
}
