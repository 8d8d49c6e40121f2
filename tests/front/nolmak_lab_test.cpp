// The exported functions against camsim in a lab: every report line as technicians
// and scripts read it, the records handed out, and the nolmak tool's exit status.
// Camera 1 (198.18.1.10) has applications, a wired and a WiFi interface and a short
// update; camera 2 (198.18.1.11) has no applications and refuses commands; camera 3
// (198.18.1.12) takes connections but never answers.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <chrono>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image_digest.h"
#include "lab_fixture.h"
#include "nolmak/Nolmak.hpp"
#include "nolmak/nolmak.h"
#include "test_path.h"

#ifndef NOLMAK_TOOL
#error "NOLMAK_TOOL must name the nolmak tool"
#endif

// Every allocation of this program, the library's included, comes here; a test may
// make the next one of a given size fail. (The pair below is malloc and free, which
// the compiler cannot see across its inlining of the replaced operators.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
std::atomic<size_t> g_failNewOfSize{0};
} // namespace

namespace {
void *allocate(size_t size)
{
    size_t armed = size;
    if (size != 0 && g_failNewOfSize.compare_exchange_strong(armed, 0))
        return nullptr;
    return std::malloc(size != 0 ? size : 1);
}
void *allocateOrThrow(size_t size)
{
    if (void *p = allocate(size))
        return p;
    throw std::bad_alloc();
}
} // namespace

// Every form, so that no allocation meets a release of another family.
void *operator new(size_t size) { return allocateOrThrow(size); }
void *operator new[](size_t size) { return allocateOrThrow(size); }
void *operator new(size_t size, const std::nothrow_t &) noexcept { return allocate(size); }
void *operator new[](size_t size, const std::nothrow_t &) noexcept { return allocate(size); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }
void operator delete[](void *p, size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

const std::string kCam1 = "198.18.1.10";
const std::string kCam2 = "198.18.1.11";
const std::string kMac1 = "00:50:C2:52:01:0A";
const std::string kMac2 = "00:50:C2:52:01:0B";
const std::string kSilentCam = "198.18.1.12";

// Report lines of `call` with the lower layers' diagnostic lines ("[ERROR] - ...")
// taken out: those have their own format and tests.
std::string reported(const std::function<int32_t()> &call, int32_t &result)
{
    CaptureStdout();
    result = call();
    std::fflush(stdout);
    std::istringstream all(GetCapturedStdout());
    std::string report;
    for (std::string line; std::getline(all, line);)
        if (line.rfind("[", 0) != 0)
            report += line + "\n";
    return report;
}

std::string padded(const std::string &text, size_t width)
{
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

class FrontLab : public lab::LabTest {
protected:
    std::vector<std::string> camsimArgs() const override
    {
        return {"--cameras", "3",
                "--set", "1.gmt_time=2024-05-17 10:20:30.456",
                "--set", "1.update_feedback=64:10:copy; 64:10:copy; 256:100:done",
                "--set", "1.update_interval_ms=20",
                "--set", "2.apps=",
                "--set", "2.refuse=12",
                "--set", "2.refuse_commands=0xAA01,0xAA02,0xAA03,0xADA7",
                "--set", "3.silent=1"};
    }
    void SetUp() override
    {
        lab::LabTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        sdk_ = nolmak_create();
        ASSERT_NE(sdk_, nullptr);
        nolmak_set_local_ip(sdk_, lab_->pcIp().c_str());
    }
    void TearDown() override
    {
        nolmak_destroy(sdk_);
        lab::LabTest::TearDown();
    }
    // A file of `size` bytes that lives as long as the test.
    std::string updateFile(size_t size)
    {
        file_ = "/tmp/nolmak-update-" + std::to_string(getpid()) + ".gpg";
        std::ofstream(file_, std::ios::binary) << std::string(size, '\x5A');
        return file_;
    }
    ~FrontLab() override
    {
        if (!file_.empty())
            unlink(file_.c_str());
    }

    void *sdk_ = nullptr;
    std::string file_;
};

TEST_F(FrontLab, DiscoveryReportAndTheRecordsHandedOut)
{
    int32_t result = -1;
    const std::string out = reported([&] { return nolmak_discover_all_devices(sdk_, 1000, 50, 1); }, result);
    EXPECT_EQ(result, 1);

    // Rows come in the order the answers arrived.
    const std::string row1 = "  24050001    " + kMac1 + "  " + padded(kCam1, 15) + "  " + padded("anpr-engine", 60) +
                             "  KXV2-200\n";
    const std::string row2 = "  24050002    " + kMac2 + "  " + padded(kCam2, 15) + "  " + padded("-", 60) +
                             "  KXV2-200\n";
    const std::string head = "- performing discovery: local ip 198.18.0.1, timeout 1000 ms\n"
                             "\n- discovery complete: found 2 devices\n\n"
                             "  " + padded("S/N", 10) + "  " + padded("Mac Address", 17) + "  " +
                             padded("IP Address", 15) + "  " + padded("Application", 60) + "  Device Code\n"
                             "  " + padded("---", 10) + "  " + padded("-----------", 17) + "  " +
                             padded("----------", 15) + "  " + padded("-----------", 60) + "  -----------\n";
    EXPECT_TRUE(out == head + row1 + row2 + "\n" || out == head + row2 + row1 + "\n") << out;

    int32_t count = 0;
    const DiscoveryDev_T *found = nolmak_last_found_devices(sdk_, &count);
    ASSERT_EQ(count, 2);
    ASSERT_NE(found, nullptr);
    std::vector<std::string> ips;
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_EQ(found[i].struct_size, 2792);
        ips.push_back(found[i].ip);
    }
    std::sort(ips.begin(), ips.end());
    EXPECT_EQ(ips, (std::vector<std::string>{kCam1, kCam2}));

    // A maximum below the number of cameras keeps that many; the report still counts all.
    const std::string one = reported([&] { return nolmak_discover_all_devices(sdk_, 1000, 1, 1); }, result);
    EXPECT_EQ(result, 1);
    EXPECT_NE(one.find("- discovery complete: found 2 devices\n"), std::string::npos) << one;
    EXPECT_NE(nolmak_last_found_devices(sdk_, &count), nullptr);
    EXPECT_EQ(count, 1);
    // A maximum beyond what a discovery can deliver takes every camera.
    EXPECT_EQ(nolmak_discover_all_devices(sdk_, 1000, INT32_MAX, 0), 1);
    EXPECT_NE(nolmak_last_found_devices(sdk_, &count), nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(nolmak_discover_all_devices(sdk_, 1000, 1, 0), 1);
    // A failed discovery keeps the earlier list.
    EXPECT_EQ(nolmak_discover_all_devices(sdk_, 1000, 0, 0), 0);
    EXPECT_NE(nolmak_last_found_devices(sdk_, &count), nullptr);
    EXPECT_EQ(count, 1);
}

TEST_F(FrontLab, InformationReportWithApplicationsVersionsClocksAndInterfaces)
{
    DeviceInfo_T info{};
    int32_t result = -1;
    const std::string out = reported([&] { return nolmak_get_info(sdk_, kCam1.c_str(), &info, 1); }, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(out, "-- Device's Information ( Mac = 00:50:C2:52:01:0A, NetBios = KORDEX-001) --\n"
                   "Device code:        KXV2-200\n"
                   "Serial number:      24050001\n"
                   "Machine code:       42\n"
                   "IP address:         198.18.1.10\n"
                   "MAC address:        00:50:C2:52:01:0A\n"
                   "Netbiosname:        KORDEX-001\n"
                   "\n -- Applications --\n"
                   "anpr-engine [RUN]\n"
                   "webui [RUN]\n"
                   "ota-agent [NOT RUNNING]\n"
                   "\n-- Software Versions -- \n"
                   "Boot version:       1.4.2\n"
                   "Image version:      2.6.0-r17\n"
                   "Kernel version:     5.10.120\n"
                   "Filesystem version: 2.6.0\n"
                   "Driver version:     3.1.7\n"
                   "FPGA version:       131332\n"
                   "\n-- Date and Time --\n"
                   "GMT date time:      17/05/2024 10.20:30,456\n"
                   "Local date time:    17/05/2024 11.20:30,456\n"
                   "Timezone:           CET-1CEST\n"
                   "\n-- Network Information: --\n"
                   "Name:               eth0\n"
                   "DHCP:               NO\n"
                   "MAC address:        00:50:C2:52:01:0A\n"
                   "IP address:         198.18.1.10\n"
                   "Netmask:            255.254.0.0\n"
                   "Gateway:            198.18.0.1\n"
                   "\n"
                   "Name:               wlan0\n"
                   "DHCP:               NO\n"
                   "MAC address:        00:50:C2:AA:01:0A\n"
                   "IP address:         10.42.0.1\n"
                   "Netmask:            255.255.255.0\n"
                   "Gateway:            10.42.0.1\n"
                   "WiFi SSID:          KORDEX-001\n"
                   "WiFi passphrase:    kordex-secret\n"
                   "WiFi mode:          AP\n"
                   "WiFi channel:       6\n"
                   "\n");
    EXPECT_EQ(info.interface_count, 2);
    EXPECT_STREQ(info.interfaces[1].wifi_ssid, "KORDEX-001");
    EXPECT_EQ(info.value_12025, 7);

    // Without a report nothing is printed; by MAC address the same record arrives.
    DeviceInfo_T byMac{};
    EXPECT_EQ(reported([&] { return nolmak_get_info(sdk_, kMac1.c_str(), &byMac, 0); }, result), "");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(std::memcmp(&byMac, &info, sizeof info), 0);
}

// A refusal is printed and is a failure: a caller must not tell its user that the
// settings changed when the camera refused them.
TEST_F(FrontLab, RefusingCameraIsReportedAndTheCallFails)
{
    DeviceInfo_T info;
    std::memset(&info, 0x5A, sizeof info);
    const DeviceInfo_T before = info;
    int32_t result = -1;
    EXPECT_EQ(reported([&] { return nolmak_get_info(sdk_, kCam2.c_str(), &info, 1); }, result),
              "- error: camera replied with error code 12\n");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);

    EXPECT_EQ(reported([&] { return nolmak_send_reboot(sdk_, kCam2.c_str(), 0); }, result),
              "SEND REBOOT (safeboot:NO) from 198.18.0.1 to 198.18.1.11\n"
              "- error: camera replied with error code 12\n");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(reported([&] { return nolmak_set_network_params(sdk_, kMac2.c_str(), "eth0", "dhcp", "", ""); }, result),
              "SEND SET ITF name:eth0 dhcp\n"
              "- error: camera replied with error code 12\n");
    EXPECT_EQ(result, 0);
}

// A camera that takes the connection and then says nothing fails the call as well.
TEST_F(FrontLab, CameraThatDoesNotAnswerFailsTheCall)
{
    DeviceInfo_T info;
    std::memset(&info, 0x5A, sizeof info);
    const DeviceInfo_T before = info;
    int32_t result = -1;
    EXPECT_EQ(reported([&] { return nolmak_get_info(sdk_, kSilentCam.c_str(), &info, 1); }, result),
              "- error: get device info failed 15\n");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);
    EXPECT_EQ(reported([&] {
                  return nolmak_set_network_params(sdk_, kSilentCam.c_str(), "eth0", "198.18.1.70", "255.254.0.0",
                                                   "198.18.0.1");
              },
                       result),
              "SEND SET ITF name:eth0 ip:198.18.1.70 nm:255.254.0.0 gw:198.18.0.1\n"
              "- error: set network params failed 15\n");
    EXPECT_EQ(result, 0);
}

TEST_F(FrontLab, NetworkSettingsAndReboot)
{
    int32_t result = -1;
    // "dhcp" anywhere in the address text; netmask and gateway are not sent.
    EXPECT_EQ(reported([&] {
                  return nolmak_set_network_params(sdk_, kCam1.c_str(), "eth0", "use dhcp", "bad", "bad");
              },
                       result),
              "SEND SET ITF name:eth0 dhcp\nDONE\n");
    EXPECT_EQ(result, 1);
    DeviceInfo_T info{};
    ASSERT_EQ(nolmak_get_info(sdk_, kCam1.c_str(), &info, 0), 1);
    EXPECT_EQ(info.interfaces[0].dhcp, 1);
    EXPECT_EQ(lab_->recordLinesWith({"cmd=0xAA01", "cam=198.18.1.10 "}).size(), 1u);

    // By MAC address, with fixed addresses.
    EXPECT_EQ(reported([&] {
                  return nolmak_set_network_params(sdk_, kMac1.c_str(), "eth0", "198.18.1.50", "255.254.0.0",
                                                   "198.18.0.1");
              },
                       result),
              "SEND SET ITF name:eth0 ip:198.18.1.50 nm:255.254.0.0 gw:198.18.0.1\nDONE\n");
    EXPECT_EQ(result, 1);
    // The camera restarted at its new address.
    const std::string moved = "198.18.1.50";
    EXPECT_EQ(nolmak_get_info(sdk_, kCam1.c_str(), &info, 0), 0);
    ASSERT_EQ(nolmak_get_info(sdk_, moved.c_str(), &info, 0), 1);
    EXPECT_EQ(info.interfaces[0].dhcp, 0);
    EXPECT_STREQ(info.interfaces[0].ip, "198.18.1.50");

    EXPECT_EQ(reported([&] { return nolmak_send_reboot(sdk_, moved.c_str(), 0x100 | 1); }, result),
              "SEND REBOOT (safeboot:YES) from 198.18.0.1 to 198.18.1.50\nDONE\n");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(lab_->recordLinesWith({"cmd=0xAA02", "cam=198.18.1.50 "}).size(), 1u);
}

// An operation that fails after its connection was opened closes it again: the next
// one is not refused as "already open".
TEST_F(FrontLab, FailedAllocationLeavesNoConnectionOpen)
{
    int32_t result = -1;
    g_failNewOfSize = sizeof(DeviceInfo_T);
    EXPECT_EQ(reported([&] { return nolmak_get_info(sdk_, kCam1.c_str(), nullptr, 0); }, result),
              "- error: nolmak_get_info failed: std::bad_alloc\n");
    g_failNewOfSize = 0;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(reported([&] { return nolmak_send_reboot(sdk_, kCam1.c_str(), 0); }, result),
              "SEND REBOOT (safeboot:NO) from 198.18.0.1 to 198.18.1.10\nDONE\n");
    EXPECT_EQ(result, 1);
}

TEST_F(FrontLab, ConnectionAlreadyOpen)
{
    Wendaro::Nolmak::Nolmak sdk;
    sdk.setLocalIP(lab_->pcIp());
    ASSERT_EQ(sdk.openConn(kCam1), 1);
    int32_t result = -1;
    EXPECT_EQ(reported([&] { return sdk.sendReboot(kCam1, false); }, result), "- error: handle already open!\n");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(sdk.closeConn(), 0);
    EXPECT_EQ(lab_->recordLinesWith({"cmd=0xAA02"}).size(), 0u);
}

// The camera's feedback is IN PROGRESS at 10 % twice with the same text, then DONE.
TEST_F(FrontLab, UpdateReportsUploadChangedProgressAndSuccess)
{
    const std::string file = updateFile(1000);
    int32_t result = -1;
    const std::string out =
        reported([&] { return nolmak_update_gpg(sdk_, kCam1.c_str(), 42000, 5000, file.c_str()); }, result);
    EXPECT_EQ(result, 1);
    // The payload (a 12-byte header field and the 1008-byte file field) goes out in
    // two writes: the command header with its datalink table, then the payload.
    const std::string expectedStart = "  starting gpg update...\n  sending 1000 bytes to 198.18.1.10:42000\n";
    EXPECT_EQ(out.rfind(expectedStart, 0), 0u) << out;
    std::vector<std::string> lines;
    std::istringstream in(out.substr(expectedStart.size()));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 6u) << out;
    EXPECT_EQ(lines[0].rfind("  update: UPLOAD, sent ", 0), 0u) << out;
    EXPECT_EQ(lines[1].rfind("  update: UPLOAD, sent ", 0), 0u) << out;
    EXPECT_EQ(lines[2], "  update: IN_PROGESS, progress 10% 'copy'");
    EXPECT_EQ(lines[3], "  update: DONE, progress 100% 'done'");
    EXPECT_EQ(lines[4], "  update successfully completed!");
    EXPECT_EQ(lines[5], "");
}

// One reading as the progress callback hands it over.
struct Reading {
    int32_t kind;
    int64_t sent;
    int64_t total;
    std::string stage;
    int32_t percent;
    int32_t error;
    bool operator==(const Reading &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Reading &r)
{
    return out << "{" << r.kind << ", " << r.sent << "/" << r.total << ", '" << r.stage << "', " << r.percent << "%, "
               << r.error << "}";
}

void collect(void *user, int32_t kind, int64_t sent, int64_t total, const char *stage, int32_t percent, int32_t error)
{
    static_cast<std::vector<Reading> *>(user)->push_back({kind, sent, total, stage, percent, error});
}

// The callback sees every reading the camera sent (the repeated one too, which the
// report leaves out), after the upload's readings, which end with the whole payload;
// the result and the report are those of nolmak_update_gpg.
TEST_F(FrontLab, ProgressCallbackHandsOverTheCamerasReadings)
{
    const std::string file = updateFile(1000);
    // The bytes on the wire: the command header and datalink table, then the payload
    // (a 12-byte header field and the 1008-byte file field).
    constexpr int64_t kWire = 52 + 12 + 1008;
    const struct {
        const char *name;
        std::string camera;
        int32_t result;
        std::vector<Reading> afterUpload;
    } cases[] = {
        {"feedback to the end", kCam1, 1,
         {{NOLMAK_UPDATE_IN_PROGRESS, 0, 0, "copy", 10, 0},
          {NOLMAK_UPDATE_IN_PROGRESS, 0, 0, "copy", 10, 0},
          {NOLMAK_UPDATE_DONE, 0, 0, "done", 100, 0}}},
        {"refused with error 12", kCam2, 0,
         {{NOLMAK_UPDATE_UPLOAD_ERROR, 0, 0, "Update thread: Camera replied with error", 0, 12},
          {NOLMAK_UPDATE_FAILED, 0, 0, "", 100, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int32_t plainResult = -1, result = -1;
        const std::string plain = reported(
            [&] { return nolmak_update_gpg(sdk_, c.camera.c_str(), 42000, 5000, file.c_str()); }, plainResult);
        std::vector<Reading> readings;
        const std::string out = reported(
            [&] {
                return nolmak_update_gpg_progress(sdk_, c.camera.c_str(), 42000, 5000, file.c_str(), &collect,
                                                  &readings);
            },
            result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(plainResult, c.result);
        EXPECT_EQ(out, plain);

        size_t uploads = 0;
        int64_t lastSent = 0;
        while (uploads < readings.size() && readings[uploads].kind == NOLMAK_UPDATE_UPLOAD) {
            EXPECT_EQ(readings[uploads].total, kWire) << readings[uploads];
            EXPECT_GE(readings[uploads].sent, lastSent) << readings[uploads];
            lastSent = readings[uploads].sent;
            ++uploads;
        }
        EXPECT_GT(uploads, 0u);
        EXPECT_EQ(lastSent, kWire);
        EXPECT_EQ(std::vector<Reading>(readings.begin() + static_cast<std::ptrdiff_t>(uploads), readings.end()),
                  c.afterUpload);
    }
    // Without a callback it is the plain update.
    int32_t result = -1;
    reported([&] { return nolmak_update_gpg_progress(sdk_, kCam1.c_str(), 42000, 5000, file.c_str(), nullptr, nullptr); },
             result);
    EXPECT_EQ(result, 1);
}

TEST_F(FrontLab, UpdateByMacAddress)
{
    const std::string file = updateFile(4096);
    int32_t result = -1;
    std::string out = reported([&] { return nolmak_update_gpg(sdk_, kMac1.c_str(), 42000, 5000, file.c_str()); }, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(out.rfind("  starting gpg update...\n"
                        "  need to get the ip address for device with mac address 00:50:C2:52:01:0A...\n"
                        "  ip address found: 198.18.1.10!\n"
                        "  sending 4096 bytes to 198.18.1.10:42000\n",
                        0),
              0u)
        << out;
    EXPECT_NE(out.find("  update successfully completed!\n\n"), std::string::npos) << out;
    // The lookup is a discovery of the handle: its list is replaced.
    int32_t count = 0;
    EXPECT_NE(nolmak_last_found_devices(sdk_, &count), nullptr);
    EXPECT_EQ(count, 2);

    out = reported([&] { return nolmak_update_gpg(sdk_, "00:50:C2:00:00:01", 42000, 5000, file.c_str()); }, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, "  starting gpg update...\n"
                   "  need to get the ip address for device with mac address 00:50:C2:00:00:01...\n"
                   "  invalid ip/mac address! (00:50:C2:00:00:01)\n");
}

// The image goes from its file to the camera; the camera's digest of the image it
// received matches the file, at the sizes around the framing's 512 KiB chunk (the
// payload adds 20 bytes of fields before the image and pads it to 4 bytes) and for
// an image larger than any buffer the update may hold.
TEST_F(FrontLab, UpdateImageArrivesWholeAtEverySize)
{
    constexpr size_t kChunk = 524288;
    for (const size_t size : {size_t{5}, kChunk - 20, kChunk, kChunk + 1, size_t{256} << 20}) {
        SCOPED_TRACE(size);
        std::string image(size, '\0');
        for (size_t i = 0; i < size; ++i)
            image[i] = static_cast<char>(i * 131 + (i >> 12));
        const std::string file = updateFile(0);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << image;
        camsim::ImageDigest digest;
        digest.add(reinterpret_cast<const uint8_t *>(image.data()), image.size());
        image.clear();
        image.shrink_to_fit();

        int32_t result = -1;
        const std::string out =
            reported([&] { return nolmak_update_gpg(sdk_, kCam1.c_str(), 42000, 5000, file.c_str()); }, result);
        EXPECT_EQ(result, 1) << out;
        EXPECT_NE(out.find("  update successfully completed!\n"), std::string::npos) << out;
        const std::string payloadSize = std::to_string(20 + (size + 3) / 4 * 4);
        EXPECT_EQ(lab_->recordLinesWith({"cmd=0xADA7", "size=" + payloadSize + " ",
                                         "image=" + std::to_string(size) + " digest=" + digest.text() + " "})
                      .size(),
                  1u);
    }
    // An empty file is no update: nothing reaches the camera.
    const std::string empty = updateFile(0);
    int32_t result = -1;
    const std::string out =
        reported([&] { return nolmak_update_gpg(sdk_, kCam1.c_str(), 42000, 5000, empty.c_str()); }, result);
    EXPECT_EQ(result, 0);
    EXPECT_NE(out.find("  sending 0 bytes to 198.18.1.10:42000\n  failure while starting the update!\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(lab_->recordLinesWith({"cmd=0xADA7"}).size(), 5u);
}

TEST_F(FrontLab, RefusedUpdateFails)
{
    const std::string file = updateFile(1000);
    int32_t result = -1;
    const std::string out =
        reported([&] { return nolmak_update_gpg(sdk_, kCam2.c_str(), 42000, 5000, file.c_str()); }, result);
    EXPECT_EQ(result, 0);
    EXPECT_NE(out.find("  update: UPLOAD_ERROR, sent 0 bytes\n"
                       "  update: FAILED, progress 100% ''\n"
                       "  update failed!\n\n"),
              std::string::npos)
        << out;
}

// The tool's standard output and exit status.
int runTool(const std::vector<std::string> &args, std::string &out)
{
    std::string command = NOLMAK_TOOL;
    for (const std::string &a : args)
        command += " '" + a + "'";
    command += " 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    out.clear();
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(FrontLab, ToolExitStatusFollowsTheLibrary)
{
    std::string out;
    EXPECT_EQ(runTool({"discover", "--local-ip", lab_->pcIp(), "--timeout", "800"}, out), 0);
    EXPECT_NE(out.find("- discovery complete: found 2 devices\n"), std::string::npos) << out;
    // The PC host's only adapter that is up gives the same address.
    EXPECT_EQ(runTool({"info", kCam1}, out), 0);
    EXPECT_NE(out.find("-- Device's Information ( Mac = 00:50:C2:52:01:0A, NetBios = KORDEX-001) --\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(runTool({"reboot", "--iface", "no-such-adapter", kCam1}, out), 1);
    EXPECT_EQ(out, "  cannot find an interface no-such-adapter!\n");
    EXPECT_EQ(runTool({"info", "camera-7"}, out), 1);
    EXPECT_EQ(out, "nolmak: invalid REMOTE 'camera-7': not an IPv4 address or a MAC address like "
                   "00:50:C2:52:88:99\nTry 'nolmak info --help'.\n");
    EXPECT_EQ(runTool({"set-net", kCam1, "198.18.1.60"}, out), 1);
    EXPECT_NE(out.find("nolmak: a fixed address needs ADDRESS NETMASK GATEWAY"), std::string::npos) << out;
    const std::string file = updateFile(1000);
    EXPECT_EQ(runTool({"update", kCam2, file}, out), 1);
    EXPECT_NE(out.find("  update failed!\n"), std::string::npos) << out;
    EXPECT_NE(out.find("nolmak: upload failed: Update thread: Camera replied with error (error 12)\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("nolmak: camera failed 100% ''\n"), std::string::npos) << out;
    // Progress goes to standard error, once per change; the report stays as it was.
    EXPECT_EQ(runTool({"update", kCam1, file}, out), 0);
    EXPECT_NE(out.find("nolmak: upload 100% (1072 of 1072 bytes)\n"), std::string::npos) << out;
    const std::string copy = "nolmak: camera installing 10% 'copy'\n";
    const size_t first = out.find(copy);
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find(copy, first + 1), std::string::npos) << out;
    EXPECT_NE(out.find("nolmak: camera done 100% 'done'\n"), std::string::npos) << out;
    EXPECT_EQ(runTool({"update", "--help"}, out), 0);
    EXPECT_EQ(out.rfind("usage: nolmak update", 0), 0u) << out;

    // Exit 0 only when the operation succeeded: a refusal, a camera nobody has and a
    // file that cannot be read all fail.
    EXPECT_EQ(runTool({"set-net", kCam2, "dhcp"}, out), 1);
    EXPECT_NE(out.find("- error: camera replied with error code 12\n"), std::string::npos) << out;
    EXPECT_EQ(runTool({"reboot", kCam2}, out), 1);
    EXPECT_EQ(runTool({"info", kCam2}, out), 1);
    EXPECT_EQ(runTool({"update", "00:50:C2:00:00:01", file}, out), 1);
    EXPECT_NE(out.find("  invalid ip/mac address! (00:50:C2:00:00:01)\n"), std::string::npos) << out;
    EXPECT_EQ(runTool({"update", kCam1, file + ".missing"}, out), 1);
    EXPECT_EQ(out, "nolmak: cannot read update file '" + file + ".missing': No such file or directory\n");
    EXPECT_EQ(runTool({"reboot", "--iface", "lo", kCam1}, out), 1);
    EXPECT_EQ(out, "nolmak: --iface lo: a loopback adapter cannot reach cameras\n");
    EXPECT_EQ(runTool({"--version"}, out), 0);
    EXPECT_EQ(out, "nolmak (libnolmak) 1.1.0\n");
    EXPECT_EQ(lab_->recordLinesWith({"cmd=0xAA02", "cam=198.18.1.10 "}).size(), 0u);
}

// Cameras that misbehave, against the tool: whatever a camera does, a command ends
// with a failure within its answer time-out (5 s) plus one second, and an update
// fails ("update failed!", exit 1) within its time-out plus a few seconds. The
// update cases use a 2 s time-out; the cases of each table run side by side.
class HostileCameraLab : public FrontLab {
protected:
    std::vector<std::string> camsimArgs() const override
    {
        return {"--cameras", "6",
                // Every answer announces a large payload and trickles it.
                "--set", "1.malformed=trickle",
                // Reads 64 KiB of an upload, then nothing more, keeping the connection.
                "--set", "2.upload_stall_after=65536",
                // Accepts the upload, then says nothing.
                "--set", "3.update_feedback=", "--set", "3.update_end=0",
                // Says IN PROGRESS for 8 s, longer than the bound the update cases check, and
                // never more: a time-out counted from its last message would end too late.
                "--set", "4.update_feedback=64:10:a;64:11:b;64:12:c;64:13:d;64:14:e;64:15:f;64:16:g;"
                         "64:17:h;64:18:i;64:19:j;64:20:k;64:21:l;64:22:m;64:23:n;64:24:o;64:25:p;"
                         "64:26:q;64:27:r;64:28:s;64:29:t",
                "--set", "4.update_interval_ms=400", "--set", "4.update_end=0",
                // Reads the upload slowly, then reports FAILED.
                "--set", "5.upload_pause_ms=50", "--set", "5.update_feedback=128:100:failed",
                // Closes the connection once it accepted the upload.
                "--set", "6.drop_stream_after=0"};
    }
};

struct ToolRun {
    int status = -1;
    std::string out;
    long ms = 0;
};

// Runs the command lines side by side and gives each one's outcome and duration.
// They start 200 ms apart: a camera listens with a backlog of 0, and connections
// that came at the same moment would wait for the PC's second try.
std::vector<ToolRun> runSideBySide(const std::vector<std::vector<std::string>> &commands)
{
    std::vector<std::future<ToolRun>> runs;
    for (const auto &args : commands) {
        if (!runs.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        runs.push_back(std::async(std::launch::async, [args] {
            ToolRun run;
            const auto start = std::chrono::steady_clock::now();
            run.status = runTool(args, run.out);
            run.ms = static_cast<long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
            return run;
        }));
    }
    std::vector<ToolRun> results;
    for (auto &r : runs)
        results.push_back(r.get());
    return results;
}

TEST_F(HostileCameraLab, CommandsToATricklingCameraFailWithinTheAnswerTimeOut)
{
    const std::string cam = "198.18.1.10";
    const struct Case {
        std::vector<std::string> args;
        const char *line;
    } cases[] = {
        {{"info", cam}, "- error: get device info failed 15\n"},
        {{"set-net", cam, "dhcp"}, "- error: set network params failed 15\n"},
        {{"reboot", cam}, "- error: send reboot failed 15\n"},
    };
    std::vector<std::vector<std::string>> commands;
    for (const Case &c : cases)
        commands.push_back(c.args);
    const std::vector<ToolRun> runs = runSideBySide(commands);
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].args[0]);
        std::printf("[ timing   ] trickling camera, %s: %ld ms\n", cases[i].args[0].c_str(), runs[i].ms);
        EXPECT_EQ(runs[i].status, 1) << runs[i].out;
        EXPECT_NE(runs[i].out.find(cases[i].line), std::string::npos) << runs[i].out;
        EXPECT_LT(runs[i].ms, 5000 + 1000) << runs[i].out;
    }
}

TEST_F(HostileCameraLab, UpdatesThatDoNotEndWithDoneFail)
{
    // Larger than what the socket buffers of both ends can take in, so that a camera
    // that stops reading stops the upload; the others get 1 MiB (16 pauses of the slow one).
    const std::string large = updateFile(32u << 20);
    const std::string small = large + ".small";
    std::ofstream(small, std::ios::binary) << std::string(1u << 20, '\x5A');
    const struct Case {
        const char *name;
        const char *cam;
        const std::string &file;
        std::vector<std::string> lines; // in this order
    } cases[] = {
        {"stops reading the upload", "198.18.1.11", large,
         {"  update: UPLOAD_ERROR, sent 0 bytes\n", "  update: FAILED, progress 100% ''\n"}},
        {"silent after accepting", "198.18.1.12", small,
         {"  update: GET_FEED_ERROR, progress 0% ''\n", "  update: FAILED, progress 100% ''\n"}},
        {"in progress past the time-out", "198.18.1.13", small,
         {"  update: IN_PROGESS, progress 10% 'a'\n", "  update: GET_FEED_ERROR, progress 0% ''\n",
          "  update: FAILED, progress 100% ''\n"}},
        {"FAILED after a slow upload", "198.18.1.14", small, {"  update: FAILED, progress 100% 'failed'\n"}},
        {"closes after accepting", "198.18.1.15", small, {"  update: FAILED, progress 100% ''\n"}},
    };
    std::vector<std::vector<std::string>> commands;
    for (const Case &c : cases)
        commands.push_back({"update", "--timeout", "2000", c.cam, c.file});
    const std::vector<ToolRun> runs = runSideBySide(commands);
    unlink(small.c_str());
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        std::printf("[ timing   ] update, camera %s: %ld ms\n", c.name, runs[i].ms);
        EXPECT_EQ(runs[i].status, 1) << runs[i].out;
        size_t at = 0;
        for (const std::string &line : c.lines) {
            at = runs[i].out.find(line, at);
            EXPECT_NE(at, std::string::npos) << line << runs[i].out;
        }
        EXPECT_NE(runs[i].out.find("  update failed!\n\n"), std::string::npos) << runs[i].out;
        EXPECT_EQ(runs[i].out.find("successfully"), std::string::npos) << runs[i].out;
        EXPECT_LT(runs[i].ms, 2000 + 4000);
    }
}

} // namespace
