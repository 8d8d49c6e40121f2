// The discovery of the exported functions, as Vistello's KORDEX V2 search runs it,
// beside a hostile camera in a lab: the camera that answers properly is still listed
// within the window, and a crowded network is listed whole.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lab_fixture.h"
#include "nolmak/nolmak.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kWindowMs = 1000;
const std::string kHostile = "198.18.1.10";
const std::string kGood = "198.18.1.11";

struct Discovery {
    int32_t result = -1;
    long long ms = 0;
    std::vector<std::string> ips; // of the records handed out, in their order
    std::string printed;
};

Discovery discover(const std::string &local_ip, int32_t max_devices)
{
    Discovery d;
    void *sdk = nolmak_create();
    if (sdk == nullptr)
        return d;
    nolmak_set_local_ip(sdk, local_ip.c_str());
    testing::internal::CaptureStdout();
    const auto start = Clock::now();
    d.result = nolmak_discover_all_devices(sdk, kWindowMs, max_devices, 1);
    d.ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    std::fflush(stdout);
    d.printed = testing::internal::GetCapturedStdout();
    int32_t count = 0;
    const DiscoveryDev_T *found = nolmak_last_found_devices(sdk, &count);
    for (int32_t i = 0; found != nullptr && i < count; ++i)
        d.ips.emplace_back(found[i].ip);
    nolmak_destroy(sdk);
    return d;
}

struct HostileCamera {
    const char *name;
    std::vector<std::string> settings; // camsim --set values; camera 1 is the hostile one
    bool listed;                       // whether the hostile camera is listed (once)
    std::string diagnostic;            // a line the library prints about it
};

void PrintTo(const HostileCamera &c, std::ostream *out) { *out << c.name; }

class HostileCameraLab : public lab::LabTest, public testing::WithParamInterface<HostileCamera> {
protected:
    std::vector<std::string> camsimArgs() const override
    {
        std::vector<std::string> args = {"--cameras", "2"};
        for (const std::string &s : GetParam().settings) {
            args.push_back("--set");
            args.push_back(s);
        }
        return args;
    }
};

TEST_P(HostileCameraLab, GoodCameraIsListedWithinTheWindow)
{
    const HostileCamera &c = GetParam();
    const Discovery d = discover(lab_->pcIp(), 50);
    EXPECT_EQ(d.result, 1) << d.printed;
    // Generous: the window and half a second.
    EXPECT_LT(d.ms, kWindowMs + 500);
    EXPECT_EQ(std::count(d.ips.begin(), d.ips.end(), kGood), 1) << d.printed;
    EXPECT_EQ(std::count(d.ips.begin(), d.ips.end(), kHostile), c.listed ? 1 : 0) << d.printed;
    EXPECT_EQ(d.ips.size(), c.listed ? 2u : 1u);
    if (!c.diagnostic.empty()) {
        EXPECT_NE(d.printed.find(c.diagnostic), std::string::npos) << d.printed;
    }
}

const std::string kSkipped = "] - QuentixClient_Discovery: ExtractDeviceDescription failed";
const std::string kSender = "answer of " + kHostile + ":";

INSTANTIATE_TEST_SUITE_P(
    Discovery, HostileCameraLab,
    testing::Values(
        HostileCamera{"HugePayloadClaim", {"1.malformed=huge"}, false,
                      "[ERROR] - DecodeTBPPackets: payload of 2147483640 bytes cannot come in 1 packets\n"},
        HostileCamera{"TruncatedAnswer", {"1.malformed=truncated"}, false, kSender},
        HostileCamera{"FieldRunningPastThePayload", {"1.malformed=field"}, false, kSender},
        HostileCamera{"NoNetbiosName", {"1.omit_codes=12008"}, false, kSkipped + " (8), " + kSender},
        // 1000 copies of one answer, and the good camera 100 ms behind them.
        HostileCamera{"FloodOfCopies", {"1.flood=1000", "2.delay_ms=100"}, true, ""},
        // Corrupt packets every 5 ms for 2 s: the last poll of the window finds one.
        HostileCamera{"CorruptPacketsToTheWindowsEnd",
                      {"1.malformed=tbp", "1.flood=400", "1.flood_interval_ms=5"},
                      false,
                      "[ERROR] - DecodeTBPPackets: "}),
    [](const testing::TestParamInfo<HostileCamera> &info) { return std::string(info.param.name); });

class CrowdedLab : public lab::LabTest {
protected:
    std::vector<std::string> camsimArgs() const override { return {"--cameras", "60"}; }
};

TEST_F(CrowdedLab, SixtyCamerasAreAllListedInOneWindow)
{
    const Discovery d = discover(lab_->pcIp(), 100);
    EXPECT_EQ(d.result, 1);
    EXPECT_EQ(d.ips.size(), 60u) << d.printed;
    std::vector<std::string> ips = d.ips;
    std::sort(ips.begin(), ips.end());
    EXPECT_EQ(std::unique(ips.begin(), ips.end()), ips.end());
    EXPECT_NE(d.printed.find("- discovery complete: found 60 devices\n"), std::string::npos) << d.printed;
}

// Sixty cameras; the last answers 250 ms late, after more cameras than an update's look-up by
// MAC address keeps (50).
class CrowdedUpdateLab : public lab::LabTest {
protected:
    std::vector<std::string> camsimArgs() const override { return {"--cameras", "60", "--set", "60.delay_ms=250"}; }
};

TEST_F(CrowdedUpdateLab, ACameraThatAnswersAfterFiftyOthersIsStillFoundForItsUpdate)
{
    const std::string ip = lab_->cameraIps().back();
    unsigned a = 0, b = 0, c = 0, d = 0;
    ASSERT_EQ(std::sscanf(ip.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d), 4);
    char mac[18];
    std::snprintf(mac, sizeof mac, "00:50:C2:52:%02X:%02X", c, d); // camsim's MAC for its address
    const std::string file = lab_->value("LAB_DIR") + "/update.gpg";
    std::FILE *out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("GPG image", out);
    std::fclose(out);

    void *sdk = nolmak_create();
    ASSERT_NE(sdk, nullptr);
    nolmak_set_local_ip(sdk, lab_->pcIp().c_str());
    testing::internal::CaptureStdout();
    const int32_t result = nolmak_update_gpg(sdk, mac, 42000, 5000, file.c_str());
    std::fflush(stdout);
    const std::string printed = testing::internal::GetCapturedStdout();
    // The look-up's list keeps its documented room.
    int32_t count = 0;
    nolmak_last_found_devices(sdk, &count);
    nolmak_destroy(sdk);
    EXPECT_EQ(result, 1) << printed;
    EXPECT_NE(printed.find("  ip address found: " + ip + "!\n"), std::string::npos) << printed;
    EXPECT_EQ(count, 50);
}

} // namespace
