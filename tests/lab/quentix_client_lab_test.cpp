// The device client against camsim cameras across the lab: discovery and its
// filters, device information, commands through address and MAC handles, refusals,
// and firmware updates followed through their progress items.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "client/QuentixClient.h"
#include "client/QuentixClientCommand.h"
#include "client/QuentixClientUpdate.h"
#include "runtime/cross_file.h"
#include "lab_fixture.h"
#include "runtime/cross_sys.h"

namespace {

// The camera port and the discovery window that every test here uses.
constexpr int32_t kPort = 42000;
constexpr int32_t kWindowMs = 1000;

// Runs the callback under GoogleTest's stdout capture and returns what it printed, so tests can
// look for the library's log lines.
std::string captured(const std::function<void()> &run)
{
    testing::internal::CaptureStdout();
    run();
    return testing::internal::GetCapturedStdout();
}

// Zeroing the whole struct and copying at most size-1 characters keeps text terminated even when
// the string is too long.
DiscoveryFilter_T filter(int32_t kind, const std::string &text, int32_t value = 0)
{
    DiscoveryFilter_T f;
    std::memset(&f, 0, sizeof f);
    f.kind = kind;
    f.value = value;
    std::strncpy(f.text, text.c_str(), sizeof f.text - 1);
    return f;
}

// What camsim's default cameras report (camera i from 0).
struct Expected {
    std::string ip, mac, netbios;
    int32_t serial;
};

Expected expectedCamera(int i)
{
    char mac[18], netbios[24];
    // Uppercase hex digits, as in the filter case whose lowercase MAC finds nothing.
    std::snprintf(mac, sizeof mac, "00:50:C2:52:01:%02X", 0x0A + i);
    std::snprintf(netbios, sizeof netbios, "KORDEX-%03d", i + 1);
    return {"198.18.1." + std::to_string(10 + i), mac, netbios, 24050001 + i};
}

class QuentixLab : public lab::LabTest {
protected:
    void SetUp() override
    {
        // The level is reset before and after each test, because the Destroy test raises it to
        // debug.
        ntcp_printf_set_level(NTCP_PRINTF_DEFAULT_LEVEL);
        lab::LabTest::SetUp();
    }
    void TearDown() override
    {
        ntcp_printf_set_level(NTCP_PRINTF_DEFAULT_LEVEL);
        lab::LabTest::TearDown();
    }

    // An empty filter list is passed as a null pointer with count 0, and the vector's size is the
    // capacity given to the library.
    int32_t discover(std::vector<DiscoveryDev_T> &devices, int32_t &found,
                     const std::vector<DiscoveryFilter_T> &filters = {})
    {
        return QuentixClient_Discovery(lab_->pcIp().c_str(), kPort, kWindowMs, devices.data(),
                                       static_cast<int32_t>(devices.size()), &found,
                                       filters.empty() ? nullptr : filters.data(),
                                       static_cast<int32_t>(filters.size()));
    }
    QuentixClient_T *open(int camera)
    {
        // A TCP handle to one camera, chosen by its index in the lab's address list.
        return QuentixClient_OpenTCP(lab_->pcIp().c_str(), lab_->cameraIps().at(camera).c_str(), kPort, 2000, 0);
    }
    std::set<std::string> ipsOf(const std::vector<DiscoveryDev_T> &devices, int32_t count)
    {
        std::set<std::string> ips;
        // Bounded by both count and size, since found may exceed the space that was given.
        for (int32_t i = 0; i < count && i < static_cast<int32_t>(devices.size()); ++i)
            ips.insert(devices[i].ip);
        return ips;
    }
};

// ------------------------------------------------------------------ discovery

class DiscoveryLab : public QuentixLab {
protected:
    std::vector<std::string> camsimArgs() const override
    {
        return {"--cameras", "3", "--set", "2.board_code=5", "--set", "2.apps=anpr-engine:12,webui:13"};
    }
};

TEST_F(DiscoveryLab, ThreeCamerasAreDecodedFieldByField)
{
    // More room than cameras, so found equals the number of answers.
    std::vector<DiscoveryDev_T> devices(10);
    int32_t found = -1;
    ASSERT_EQ(discover(devices, found), 0);
    ASSERT_EQ(found, 3);
    devices.resize(3);
    // Sorted by address because the order of answers is not fixed; the three addresses sort as
    // .10, .11, .12.
    std::sort(devices.begin(), devices.end(),
              [](const DiscoveryDev_T &a, const DiscoveryDev_T &b) { return std::strcmp(a.ip, b.ip) < 0; });
    for (int i = 0; i < 3; ++i) {
        const Expected e = expectedCamera(i);
        SCOPED_TRACE(e.ip);
        const DiscoveryDev_T &d = devices[i];
        EXPECT_EQ(d.struct_size, 2792);
        EXPECT_EQ(d.ip, e.ip);
        EXPECT_EQ(d.mac, e.mac);
        EXPECT_STREQ(d.device_type, "KXV2-200");
        EXPECT_EQ(d.netbios_name, e.netbios);
        EXPECT_EQ(d.serial_number, e.serial);
        // Only the second camera got board_code=5; the others keep 42.
        EXPECT_EQ(d.machine_code, i == 1 ? 5 : 42);
        if (i == 1) {
            ASSERT_EQ(d.app_count, 2);
            EXPECT_STREQ(d.apps[1].name, "webui");
            EXPECT_EQ(d.apps[1].state, 13);
        } else {
            ASSERT_EQ(d.app_count, 3);
            EXPECT_STREQ(d.apps[0].name, "anpr-engine");
            EXPECT_EQ(d.apps[0].state, 12);
            EXPECT_STREQ(d.apps[2].name, "ota-agent");
            EXPECT_EQ(d.apps[2].state, 14);
        }
    }
}

TEST_F(DiscoveryLab, SmallArrayStoresWhatFitsAndCountsEveryCamera)
{
    auto devices = std::make_unique<DiscoveryDev_T[]>(2);
    // A byte pattern in the second record shows any write beyond the single slot that is passed.
    std::memset(&devices[1], 0x5A, sizeof devices[1]);
    const DiscoveryDev_T behind = devices[1];
    DiscoveryDev_T *storage = devices.get(); // room for 1; the record behind it must stay untouched
    int32_t found = -1;
    int32_t result = -1;
    const std::string out = captured([&] {
        // Capacity 1 with three cameras answering.
        result = QuentixClient_Discovery(lab_->pcIp().c_str(), kPort, kWindowMs, storage, 1, &found, nullptr, 0);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(found, 3);
    EXPECT_EQ(storage[0].struct_size, 2792);
    EXPECT_EQ(std::memcmp(storage + 1, &behind, sizeof behind), 0);
    // And in a heap block of exactly one record, where the sanitizer builds catch a
    // write past it.
    auto exact = std::make_unique<DiscoveryDev_T>();
    captured([&] {
        result = QuentixClient_Discovery(lab_->pcIp().c_str(), kPort, kWindowMs, exact.get(), 1, &found, nullptr, 0);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(found, 3);
    EXPECT_EQ(exact->struct_size, 2792);
    // Both log lines come from the first call, the only one whose output is in out.
    EXPECT_NE(out.find("[INFO] - QuentixClient_Discovery: Found 3 devices\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[WARNING] - QuentixClient_Discovery: Found 3 devices but output buffer lenght 1\n"),
              std::string::npos)
        << out;
    // A look-up of one camera by its MAC has room for the one the filter keeps: nothing is missing.
    const DiscoveryFilter_T byMac = filter(500, "00:50:C2:52:01:0B");
    const std::string lookup = captured([&] {
        result = QuentixClient_Discovery(lab_->pcIp().c_str(), kPort, kWindowMs, exact.get(), 1, &found, &byMac, 1);
    });
    // Filter kind 500 keeps only the camera with that MAC, so one slot is enough.
    EXPECT_EQ(found, 1);
    EXPECT_EQ(std::string(exact->ip), "198.18.1.11");
    // No capacity warning is printed, since the kept count fits.
    EXPECT_EQ(lookup.find("output buffer"), std::string::npos) << lookup;
}

TEST_F(DiscoveryLab, FiltersInBothOrdersAndByMachineCodeAndAddress)
{
    struct Case {
        const char *name;
        std::vector<DiscoveryFilter_T> filters;
        std::set<std::string> kept;
    };
    const std::set<std::string> all = {"198.18.1.10", "198.18.1.11", "198.18.1.12"};
    // By the expectations: kind 100 then 300 keeps all three, and the reverse order keeps none;
    // kind 200 with value 5 keeps the two cameras that report 42; an address or MAC keeps one
    // camera; the MAC match depends on letter case.
    const Case cases[] = {
        {"type lacking, then app present", {filter(100, "KXV3"), filter(300, "webui")}, all},
        {"app present, then type lacking", {filter(300, "webui"), filter(100, "KXV3")}, {}},
        {"machine code 5", {filter(200, "", 5)}, {"198.18.1.10", "198.18.1.12"}},
        {"application only some have", {filter(300, "ota")}, {"198.18.1.10", "198.18.1.12"}},
        {"one address", {filter(400, "198.18.1.11")}, {"198.18.1.11"}},
        {"one MAC address", {filter(500, "00:50:C2:52:01:0B")}, {"198.18.1.11"}},
        {"a MAC address in other letters", {filter(500, "00:50:c2:52:01:0b")}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DiscoveryDev_T> devices(10);
        int32_t found = -1;
        ASSERT_EQ(discover(devices, found, c.filters), 0);
        // found counts the kept cameras only.
        EXPECT_EQ(found, static_cast<int32_t>(c.kept.size()));
        EXPECT_EQ(ipsOf(devices, found), c.kept);
    }
}

class BrokenAnswerLab : public QuentixLab {
protected:
    // The camera answers last, so the test can check that the field error and the skip come after
    // the others are decoded.
    std::vector<std::string> camsimArgs() const override
    {
        // The third camera leaves out its NetBIOS name and answers last.
        return {"--cameras", "3", "--set", "3.omit_codes=12008", "--set", "3.delay_ms=400"};
    }
};

TEST_F(BrokenAnswerLab, AnswerWithoutNetbiosNameIsSkippedAndTheOthersAreListed)
{
    std::vector<DiscoveryDev_T> devices(10);
    int32_t found = -1;
    int32_t result = -1;
    const std::string out = captured([&] { result = discover(devices, found); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(found, 2);
    EXPECT_EQ(ipsOf(devices, found), (std::set<std::string>{"198.18.1.10", "198.18.1.11"}));
    // The decoder's error for the missing field must appear before the warning that drops that
    // answer.
    const size_t field = out.find("[ERROR] - ExtractDeviceDescription: Interpreter_GetString MV_DATA_CODE_NETBIOSNAME\n");
    const size_t skipped =
        out.find("[WARNING] - QuentixClient_Discovery: ExtractDeviceDescription failed (8), answer of 198.18.1.12:");
    EXPECT_NE(field, std::string::npos) << out;
    EXPECT_NE(skipped, std::string::npos) << out;
    // Checks the order of the two messages, not just that both are present.
    EXPECT_LT(field, skipped);
    EXPECT_NE(out.find("[INFO] - QuentixClient_Discovery: Found 2 devices\n"), std::string::npos) << out;
}

// The first camera's answers to the repeated probes differ (a counter), as a camera's clock or
// counters may; the camsim record shows that it answered more than one probe.
class CountingAnswerLab : public QuentixLab {
protected:
    std::vector<std::string> camsimArgs() const override
    {
        return {"--cameras", "2", "--set", "1.count_answers=1"};
    }
};

TEST_F(CountingAnswerLab, ACameraWhoseAnswersDifferIsListedOnce)
{
    std::vector<DiscoveryDev_T> devices(10);
    int32_t found = -1;
    captured([&] { EXPECT_EQ(discover(devices, found), 0); });
    ASSERT_EQ(found, 2);
    EXPECT_EQ(ipsOf(devices, found), (std::set<std::string>{"198.18.1.10", "198.18.1.11"}));
    EXPECT_GT(lab_->recordLinesWith({"cmd=0xAA00", "cam=198.18.1.10 "}).size(), 1u) << "probes repeated";
    // The answer kept carries the count, so the answers did differ.
    const DiscoveryDev_T &counting = std::string(devices[0].ip) == "198.18.1.10" ? devices[0] : devices[1];
    bool counted = false;
    // The counter is reported as an extra application entry named "answers".
    for (int32_t i = 0; i < counting.app_count; ++i)
        counted = counted || std::string(counting.apps[i].name) == "answers";
    EXPECT_TRUE(counted);
}

TEST_F(DiscoveryLab, SetInterfaceThroughMacHandleReachesOnlyThatCamera)
{
    const Expected target = expectedCamera(1);
    // A handle that addresses one camera by MAC, found over broadcast within the discovery window.
    QuentixClient_T *h = QuentixClient_OpenSingleMAC(lab_->pcIp().c_str(), kPort, target.mac.c_str(), kWindowMs);
    ASSERT_NE(h, nullptr);
    DeviceInterface_T wlan{};
    std::strcpy(wlan.name, "wlan0");
    // The interface's own MAC must not go on the wire; the record check below looks for its bytes.
    std::strcpy(wlan.mac, "never-sent");
    wlan.dhcp = 1;
    wlan.wifi = 1;
    std::strcpy(wlan.wifi_ssid, "yard");
    wlan.wifi_mode = 2;
    wlan.wifi_channel = 11;
    int32_t device_error = -1;
    EXPECT_EQ(QuentixClient_SetInterface(h, &wlan, &device_error), 0);
    EXPECT_EQ(device_error, 0);
    EXPECT_EQ(QuentixClient_Close(&h), 0);

    const auto recorded = lab_->recordLinesWith({"cmd=0xAA01"});
    // One set-interface request in the whole lab shows that exactly one camera received it.
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_NE(recorded[0].find("cam=" + target.ip + " "), std::string::npos) << recorded[0];
    EXPECT_NE(recorded[0].find("mac=" + target.mac), std::string::npos) << recorded[0];
    EXPECT_EQ(recorded[0].find("6e657665722d73656e74"), std::string::npos); // "never-sent"

    // Only that camera shows the new settings in its information.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QuentixClient_T *c = open(i);
        ASSERT_NE(c, nullptr);
        DiscoveryDev_T dev{};
        DeviceInfo_T info{};
        ASSERT_EQ(QuentixClient_GetDeviceInfo(c, &dev, &info, &device_error), 0);
        ASSERT_EQ(info.interface_count, 2);
        // The other cameras keep their default SSID, which equals their NetBIOS name, and channel
        // 6.
        EXPECT_STREQ(info.interfaces[1].wifi_ssid, i == 1 ? "yard" : expectedCamera(i).netbios.c_str());
        EXPECT_EQ(info.interfaces[1].wifi_channel, i == 1 ? 11 : 6);
        QuentixClient_Close(&c);
    }
}

// The set-interface request as bytes written from the field table: the name, then
// DHCP or the three addresses, then for WiFi the SSID, the passphrase only when not
// empty, the mode, and the channel only when not 0. camsim's record shows the bytes.
TEST_F(DiscoveryLab, SetInterfacePayloadBytes)
{
    const std::string eth0 = "01003000" "05000000" "6574683000000000";             // name "eth0"
    const std::string wlan0 = "01003000" "06000000" "776c616e30000000";            // name "wlan0"
    const std::string dhcp = "e72e0000" "04000000" "01000000";                     // 12007 = 1
    const std::string fixed = "e22e0000" "09000000" "31302e302e302e3200000000"     // 12002 "10.0.0.2"
                              "e32e0000" "0a000000" "3235352e302e302e30000000"     // 12003 "255.0.0.0"
                              "e42e0000" "09000000" "31302e302e302e3100000000";    // 12004 "10.0.0.1"
    const std::string ssid = "09003000" "05000000" "7961726400000000";             // "yard"
    // Each case pairs an interface record with the exact hex the camera must record for it.
    struct Case {
        const char *name;
        DeviceInterface_T record;
        std::string hex;
    } cases[] = {
        {"dhcp ignores the addresses", {}, eth0 + dhcp},
        {"fixed, wifi without passphrase or channel", {}, wlan0 + fixed + ssid + "0b003000" "04000000" "01000000"},
        {"dhcp, wifi with passphrase and channel", {},
         wlan0 + dhcp + ssid + "0a003000" "03000000" "70770000" // passphrase "pw"
             + "0b003000" "04000000" "02000000"                  // mode 2
             + "0c003000" "04000000" "06000000"},                // channel 6
    };
    // Case 0 also sets an address, which the expected bytes leave out because DHCP is on.
    std::strcpy(cases[0].record.name, "eth0");
    cases[0].record.dhcp = 1;
    std::strcpy(cases[0].record.ip, "10.0.0.2");
    // Both WiFi cases share the name and the SSID.
    for (Case *c : {&cases[1], &cases[2]}) {
        std::strcpy(c->record.name, "wlan0");
        c->record.wifi = 1;
        std::strcpy(c->record.wifi_ssid, "yard");
    }
    // Case 1 uses fixed addresses, mode 1, no passphrase and channel 0, so its bytes end with the
    // mode field.
    std::strcpy(cases[1].record.ip, "10.0.0.2");
    std::strcpy(cases[1].record.netmask, "255.0.0.0");
    std::strcpy(cases[1].record.gateway, "10.0.0.1");
    cases[1].record.wifi_mode = 1;
    cases[2].record.dhcp = 1;
    std::strcpy(cases[2].record.wifi_passphrase, "pw");
    cases[2].record.wifi_mode = 2;
    cases[2].record.wifi_channel = 6;

    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        QuentixClient_T *c = open(0);
        ASSERT_NE(c, nullptr);
        int32_t device_error = -1;
        // The result is ignored; only the recorded bytes are checked. Each case uses a fresh
        // connection.
        QuentixClient_SetInterface(c, &cases[i].record, &device_error);
        QuentixClient_Close(&c);
        const auto recorded = lab_->recordLinesWith({"cmd=0xAA01"});
        // The record builds up across cases, so case i is line i.
        ASSERT_EQ(recorded.size(), i + 1);
        // The whole payload and nothing behind it ends the line.
        const std::string tail = "size=" + std::to_string(cases[i].hex.size() / 2) + " payload=" + cases[i].hex;
        ASSERT_GE(recorded[i].size(), tail.size());
        // Matches the end of the line, so nothing may follow the payload.
        EXPECT_EQ(recorded[i].substr(recorded[i].size() - tail.size()), tail);
    }
}

// ------------------------------------------------------------------ one camera

class CameraLab : public QuentixLab {
protected:
    std::vector<std::string> camsimArgs() const override
    {
        // A single camera with a fixed clock, time zone, FPGA list and value_12025, so that
        // decoding can be checked field by field.
        return {"--cameras", "1", "--set", "gmt_time=2024-02-29 23:30:15.250", "--set", "tz_offset_min=60",
                "--set", "timezone=CET-1CEST", "--set", "fpga=0x00020104,0x00010003,77", "--set",
                "value_12025=12025"};
    }
    void SetUp() override
    {
        QuentixLab::SetUp();
        // An ASSERT in the base SetUp returns only from that function, so skip or failure has to
        // be checked here before opening a handle.
        if (IsSkipped() || HasFatalFailure())
            return;
        handle_ = open(0);
        ASSERT_NE(handle_, nullptr);
    }
    void TearDown() override
    {
        if (handle_ != nullptr) {
            EXPECT_EQ(QuentixClient_Close(&handle_), 0);
        }
        QuentixLab::TearDown();
    }
    QuentixClient_T *handle_ = nullptr;
    int32_t device_error_ = -1;
};

TEST_F(CameraLab, DeviceInformationIsDecodedWhole)
{
    DiscoveryDev_T dev{};
    DeviceInfo_T info;
    // The pattern shows any field the decoder leaves unwritten; fpga_versions[2] == 0 shows that
    // entries past the count are cleared.
    std::memset(&info, 0x5A, sizeof info);
    ASSERT_EQ(QuentixClient_GetDeviceInfo(handle_, &dev, &info, &device_error_), 0);
    EXPECT_EQ(device_error_, 0);
    EXPECT_STREQ(dev.ip, "198.18.1.10");
    EXPECT_STREQ(dev.netbios_name, "KORDEX-001");

    EXPECT_STREQ(info.boot_version, "1.4.2");
    EXPECT_STREQ(info.image_version, "2.6.0-r17");
    EXPECT_STREQ(info.kernel_version, "5.10.120");
    EXPECT_STREQ(info.filesystem_version, "2.6.0");
    EXPECT_STREQ(info.driver_version, "3.1.7");
    ASSERT_EQ(info.fpga_count, 2);
    EXPECT_EQ(info.fpga_versions[0], 0x00020104);
    EXPECT_EQ(info.fpga_versions[1], 0x00010003);
    EXPECT_EQ(info.fpga_versions[2], 0);
    const DeviceTime_T gmt = {29, 2, 2024, 23, 30, 15, 250};
    // The 60-minute offset carries the GMT time past midnight, so local_time changes in hour, day
    // and month.
    const DeviceTime_T local = {1, 3, 2024, 0, 30, 15, 250};
    EXPECT_EQ(std::memcmp(&info.gmt_time, &gmt, sizeof gmt), 0);
    EXPECT_EQ(std::memcmp(&info.local_time, &local, sizeof local), 0);
    EXPECT_STREQ(info.timezone, "CET-1CEST");
    EXPECT_EQ(info.value_12025, 12025);

    const FactoryParam_T &f = info.factory;
    EXPECT_EQ(f.value_3001, 1);
    EXPECT_STREQ(f.text_3002, "KX-FACT");
    EXPECT_EQ(f.value_3003, 3);
    EXPECT_EQ(f.value_3008, 8);
    ASSERT_EQ(f.head_count, 2);
    EXPECT_STREQ(f.heads[0].text_3021, "HEAD-A");
    EXPECT_EQ(f.heads[0].value_3022, 1);
    EXPECT_STREQ(f.heads[1].text_3021, "HEAD-B");
    EXPECT_EQ(f.heads[1].value_3029, 18);

    ASSERT_EQ(info.interface_count, 2);
    const DeviceInterface_T &eth0 = info.interfaces[0];
    EXPECT_STREQ(eth0.name, "eth0");
    EXPECT_EQ(eth0.dhcp, 0);
    EXPECT_STREQ(eth0.mac, "00:50:C2:52:01:0A");
    EXPECT_STREQ(eth0.ip, "198.18.1.10");
    EXPECT_STREQ(eth0.netmask, "255.254.0.0");
    EXPECT_STREQ(eth0.gateway, "198.18.0.1");
    EXPECT_EQ(eth0.wifi, 0);
    const DeviceInterface_T &wlan0 = info.interfaces[1];
    EXPECT_STREQ(wlan0.name, "wlan0");
    EXPECT_STREQ(wlan0.mac, "00:50:C2:AA:01:0A");
    EXPECT_STREQ(wlan0.ip, "10.42.0.1");
    EXPECT_EQ(wlan0.wifi, 1);
    EXPECT_STREQ(wlan0.wifi_ssid, "KORDEX-001");
    EXPECT_STREQ(wlan0.wifi_passphrase, "kordex-secret");
    EXPECT_EQ(wlan0.wifi_mode, 1);
    EXPECT_EQ(wlan0.wifi_channel, 6);
}

TEST_F(CameraLab, RebootSendsItsOptionsAsFields)
{
    EXPECT_EQ(QuentixClient_Reboot(handle_, 1, 1, &device_error_), 0);
    // The reboot closed the camera's connections; without options the command goes
    // out with no payload.
    QuentixClient_T *plain = open(0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(QuentixClient_Reboot(plain, 0, 0, &device_error_), 0);
    QuentixClient_Close(&plain);

    const auto recorded = lab_->recordLinesWith({"cmd=0xAA02"});
    ASSERT_EQ(recorded.size(), 2u);
    // (3145730, 4, 1) then (3145742, 4, 1), little-endian words.
    EXPECT_NE(recorded[0].find("size=24 payload=020030000400000001000000"
                               "0e0030000400000001000000"),
              std::string::npos)
        << recorded[0];
    // The record shows an empty payload as "-".
    EXPECT_NE(recorded[1].find("size=0 payload=-"), std::string::npos) << recorded[1];
}

TEST_F(CameraLab, FactoryBlockCodesAndExecution)
{
    FactoryParam_T written;
    // 0xFF in every byte makes each integer -1, and the camera reports -1 back for fields that
    // were never set.
    std::memset(&written, 0xFF, sizeof written); // every number not set
    std::memset(written.text_3002, 0, sizeof written.text_3002);
    std::strcpy(written.text_3002, "AB");
    written.value_3001 = 7;
    written.head_count = 1;
    std::memset(written.heads[0].text_3021, 0, sizeof written.heads[0].text_3021);
    std::strcpy(written.heads[0].text_3021, "H");
    written.heads[0].value_3022 = 5;
    ASSERT_EQ(QuentixClient_SetFactoryParameter(handle_, &written, &device_error_), 0);
    FactoryParam_T read{};
    ASSERT_EQ(QuentixClient_GetFactoryParameter(handle_, &read, &device_error_), 0);
    EXPECT_STREQ(read.text_3002, "AB");
    EXPECT_EQ(read.value_3001, 7);
    // value_3003 was left at -1, so it reads back as -1 rather than the camsim default.
    EXPECT_EQ(read.value_3003, -1);
    ASSERT_EQ(read.head_count, 1);
    EXPECT_STREQ(read.heads[0].text_3021, "H");
    EXPECT_EQ(read.heads[0].value_3022, 5);
    EXPECT_EQ(read.heads[0].value_3023, -1);

    char codes[32];
    ASSERT_EQ(QuentixClient_GetFactoryCodes(handle_, codes, sizeof codes, &device_error_), 0);
    EXPECT_STREQ(codes, "FC-0001-A");
    ASSERT_EQ(QuentixClient_SetFactoryCodes(handle_, "FC-0002-XYZ", &device_error_), 0);
    ASSERT_EQ(QuentixClient_GetFactoryCodes(handle_, codes, sizeof codes, &device_error_), 0);
    EXPECT_STREQ(codes, "FC-0002-XYZ");
    char small[8];
    // An 8-byte buffer cannot hold the 11 characters and the terminator; the call gives 10.
    EXPECT_EQ(QuentixClient_GetFactoryCodes(handle_, small, sizeof small, &device_error_), 10);

    // 55 characters fill the 64-byte payload exactly.
    EXPECT_EQ(QuentixClient_ExecuteAsync(handle_, std::string(55, 'x').c_str(), &device_error_), 0);
    // Exactly one async execute request in the record.
    const auto executed = lab_->recordLinesWith({"cmd=0xAB00"});
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_NE(executed[0].find("size=64 "), std::string::npos) << executed[0];

    // The requests byte for byte, from the field table: the command text under code
    // 0x300003, the factory codes under code 4000 (text, terminator, zero padding).
    std::string x55;
    // 55 pairs of hex digits, one for each character.
    for (int i = 0; i < 55; ++i)
        x55 += "78";
    // The expected payload ends with a single zero byte after the text.
    EXPECT_EQ(executed[0].substr(executed[0].find("payload=")), "payload=03003000" "38000000" + x55 + "00");
    const auto codesSent = lab_->recordLinesWith({"cmd=0xFA03"});
    ASSERT_EQ(codesSent.size(), 1u);
    // The code length 20 = 8 bytes of code and length plus 12 bytes of text with terminator.
    EXPECT_EQ(codesSent[0].substr(codesSent[0].find("size=")),
              "size=20 payload=a00f0000" "0c000000" "46432d303030322d58595a00"); // "FC-0002-XYZ"
}

// ------------------------------------------------------------------ refusals

class MisbehavingLab : public QuentixLab {
protected:
    // Camera indices in tests count from 0: open(0) is camsim camera 1 and open(1) is camera 2.
    std::vector<std::string> camsimArgs() const override
    {
        // Camera 1 leaves out code 12025 and the text of its update feedback;
        // camera 2 refuses every command with 5.
        return {"--cameras", "2", "--set", "1.omit_codes=12025,0x300A04", "--set", "2.refuse=5"};
    }
};

TEST_F(MisbehavingLab, RefusalsGive250WithTheCameraCode)
{
    QuentixClient_T *h = open(1);
    ASSERT_NE(h, nullptr);
    int32_t device_error = -1;
    DiscoveryDev_T dev{};
    DeviceInfo_T info{};
    // A refusal gives 250 with the camera's code in device_error and no log line naming the
    // function.
    const std::string out = captured([&] { EXPECT_EQ(QuentixClient_GetDeviceInfo(h, &dev, &info, &device_error), 250); });
    EXPECT_EQ(device_error, 5);
    EXPECT_EQ(out.find("QuentixClient_GetDeviceInfo"), std::string::npos) << out;
    device_error = -1;
    EXPECT_EQ(QuentixClient_SetFactoryCodes(h, "FC-X", &device_error), 250);
    EXPECT_EQ(device_error, 5);
    char codes[16];
    // Every command is refused the same way, not only the first one.
    EXPECT_EQ(QuentixClient_GetFactoryCodes(h, codes, sizeof codes, &device_error), 250);
    EXPECT_EQ(device_error, 5);
    EXPECT_EQ(QuentixClient_Close(&h), 0);

    h = open(0);
    ASSERT_NE(h, nullptr);
    // The camera that leaves out code 12025 makes device information fail with 8.
    EXPECT_EQ(QuentixClient_GetDeviceInfo(h, &dev, &info, &device_error), 8);
    EXPECT_EQ(QuentixClient_Close(&h), 0);
}

// ------------------------------------------------------------------ update

std::vector<uint8_t> updateFile(size_t size)
{
    // A repeatable pattern, byte i = (i * 7 + 3) mod 256: byte 0 is 3, byte 1 is 10 and byte 37 is
    // 6.
    std::vector<uint8_t> file(size);
    for (size_t i = 0; i < size; ++i)
        file[i] = static_cast<uint8_t>(i * 7 + 3);
    return file;
}

// Polls the update until `stop` says so or 20 s pass; gives the items and, in
// `results`, every result other than 0 and 53.
std::vector<UpdateProgress_T> poll(QuentixUpdate_T *update, std::vector<int32_t> &results,
                                   const std::function<bool(int32_t, const std::vector<UpdateProgress_T> &)> &stop)
{
    // The 20 s limit also ends the wait when stop never returns true.
    std::vector<UpdateProgress_T> items;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        UpdateProgress_T item;
        // 0 gives an item and 53 gives none; every other result goes to results.
        const int32_t result = QuentixClientUpdate_GetProgress(update, &item);
        if (result == 0)
            items.push_back(item);
        else if (result != 53)
            results.push_back(result);
        // stop sees every result, failures included, so a test can end on a particular code.
        if (stop(result, items))
            break;
        // Sleeps only while no item is waiting, so queued items are drained without delay.
        if (result == 53)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return items;
}

// Keeps the camera feedback and fault items in their order.
std::vector<UpdateProgress_T> withoutUpload(const std::vector<UpdateProgress_T> &items)
{
    std::vector<UpdateProgress_T> rest;
    for (const auto &item : items)
        if (item.kind != UPDATE_KIND_UPLOAD)
            rest.push_back(item);
    return rest;
}

class UpdateLab : public QuentixLab {
protected:
    std::vector<std::string> camsimArgs() const override
    {
        // Camera 1 sends six feedback entries, each with a code, a progress value and a text;
        // camera 2 sends feedback every 300 ms.
        return {"--cameras", "2", "--set",
                "1.update_feedback=16:0:init;64:40:copy;128:50:flash retry;512:100:rebooting;1024:100:;7:100:odd",
                "--set", "2.update_interval_ms=300"};
    }
    QuentixUpdate_T *start(int camera, const std::vector<uint8_t> &file)
    {
        // No option text; the image is passed from memory.
        return QuentixClientUpdate_Start(lab_->pcIp().c_str(), lab_->cameraIps().at(camera).c_str(), kPort, 5000,
                                         nullptr, file.data(), static_cast<int32_t>(file.size()));
    }
};

TEST_F(UpdateLab, FullFeedbackSequenceEndsWith51Once)
{
    const auto file = updateFile(1000);
    QuentixUpdate_T *update = start(0, file);
    ASSERT_NE(update, nullptr);
    std::vector<int32_t> results;
    // Polling stops on the first result of 51.
    const auto items = poll(update, results, [](int32_t r, const auto &) { return r == 51; });
    // 51 is the only result besides 0 and 53, and it comes once.
    ASSERT_EQ(results, std::vector<int32_t>{51});

    // Upload items first, the last one complete.
    ASSERT_FALSE(items.empty());
    ASSERT_EQ(items[0].kind, UPDATE_KIND_UPLOAD);
    size_t n = 0;
    // n counts the leading upload items and is at least 1, because items[0] has just been asserted
    // to be one.
    while (n < items.size() && items[n].kind == UPDATE_KIND_UPLOAD)
        ++n;
    // The last upload item has sent everything.
    EXPECT_EQ(items[n - 1].bytes_sent, items[n - 1].bytes_total);
    // The upload total is larger than the 1000-byte file.
    EXPECT_GE(items[n - 1].bytes_total, 12 + 1008);

    const struct {
        int32_t kind, progress;
        const char *message;
    } expected[] = {{4, 0, "init"}, {4, 40, "copy"}, {6, 50, "flash retry"}, {8, 100, "rebooting"}, {7, 100, ""},
                    {4, 100, "odd"}};
    // One item for each feedback entry, in the order the camera sent them.
    const auto feedback = withoutUpload(items);
    ASSERT_EQ(feedback.size(), std::size(expected));
    for (size_t i = 0; i < feedback.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(feedback[i].struct_size, 536);
        EXPECT_EQ(feedback[i].kind, expected[i].kind);
        EXPECT_EQ(feedback[i].progress, expected[i].progress);
        EXPECT_STREQ(feedback[i].message, expected[i].message);
    }
    UpdateProgress_T item;
    // After the final 51, only 53 comes back.
    EXPECT_EQ(QuentixClientUpdate_GetProgress(update, &item), 53);
    EXPECT_EQ(QuentixClientUpdate_Destroy(&update), 0);
    // Destroy clears the caller's handle.
    EXPECT_EQ(update, nullptr);

    // The camera received the payload of the documented layout: header field 10, then the file.
    const auto recorded = lab_->recordLinesWith({"cmd=0xADA7"});
    ASSERT_EQ(recorded.size(), 1u);
    // Only the start of the payload and its size are compared.
    EXPECT_NE(recorded[0].find("size=1020 payload=000a3000040000000a000000010a3000e8030000030a1118"), std::string::npos)
        << recorded[0].substr(0, 200);
}

// The image from memory and the image from its file put the same bytes on the wire,
// whatever its padding and with or without the option field behind it.
TEST_F(UpdateLab, BothStartsPutTheSameBytesOnTheWire)
{
    // The same path is overwritten for each case and removed at the end.
    const std::string path = testing::TempDir() + "quentix_update_image.bin";
    const struct {
        size_t size;
        const char *option;
    } cases[] = {{1, nullptr}, {2, "force"}, {3, nullptr}, {4, "force"}, {1001, "force=1;keep=cfg"}, {1000, nullptr}};
    auto upload = [&](QuentixUpdate_T *update) {
        ASSERT_NE(update, nullptr);
        std::vector<int32_t> results;
        // Stops at the first failure or at the first item after the upload, i.e. once the upload
        // is done.
        poll(update, results, [](int32_t r, const auto &items) {
            return (r != 0 && r != 53) || (!items.empty() && items.back().kind != UPDATE_KIND_UPLOAD);
        });
        EXPECT_EQ(QuentixClientUpdate_Destroy(&update), 0);
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].size);
        // Sizes 1 to 4 and 1000/1001, each with or without an option text.
        const auto image = updateFile(cases[i].size);
        upload(QuentixClientUpdate_Start(lab_->pcIp().c_str(), lab_->cameraIps().at(0).c_str(), kPort, 5000,
                                         cases[i].option, image.data(), static_cast<int32_t>(image.size())));
        FILE *out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(std::fwrite(image.data(), 1, image.size(), out), image.size());
        std::fclose(out);
        CrossFile_T *file = nullptr;
        int64_t length = 0;
        ASSERT_EQ(crossFile_Open(path.c_str(), &file, &length), 0);
        upload(QuentixClientUpdate_StartFile(lab_->pcIp().c_str(), lab_->cameraIps().at(0).c_str(), kPort, 5000,
                                             cases[i].option, &file, length));
        // StartFile takes the file and clears the caller's pointer.
        EXPECT_EQ(file, nullptr);

        // Everything from the command on: the sender's port differs between the two.
        const auto recorded = lab_->recordLinesWith({"cmd=0xADA7"});
        // Each case adds two records: memory first, then file.
        ASSERT_EQ(recorded.size(), 2 * (i + 1));
        // Cut at "cmd=", because the text before it includes the sender's port.
        const std::string memory = recorded[2 * i].substr(recorded[2 * i].find("cmd="));
        const std::string from_file = recorded[2 * i + 1].substr(recorded[2 * i + 1].find("cmd="));
        // "..." in the record would mean that the payload was cut short.
        EXPECT_EQ(memory.find("..."), std::string::npos) << memory; // the whole payload is recorded
        EXPECT_EQ(memory, from_file);
    }
    std::remove(path.c_str());
}

TEST_F(UpdateLab, DestroyDuringFeedbackStopsTheThread)
{
    const auto file = updateFile(4096);
    // Camera index 1 sends feedback every 300 ms, which leaves time to destroy the update while
    // feedback is still running.
    QuentixUpdate_T *update = start(1, file); // feedback every 300 ms
    ASSERT_NE(update, nullptr);
    std::vector<int32_t> results;
    // Stops once an in-progress item arrives, so the update is in its feedback phase.
    const auto items = poll(update, results, [](int32_t, const auto &items) {
        return !items.empty() && items.back().kind == UPDATE_KIND_IN_PROGRESS;
    });
    ASSERT_FALSE(withoutUpload(items).empty());
    // Raised so that the info line appears; QuentixLab's TearDown restores the default level.
    ntcp_printf_set_level(NTCP_SEVERITY_DEBUG);
    const std::string out = captured([&] { EXPECT_EQ(QuentixClientUpdate_Destroy(&update), 0); });
    EXPECT_NE(out.find("[INFO] - Update thread aborted\n"), std::string::npos) << out;
    EXPECT_EQ(update, nullptr);
}

TEST_F(UpdateLab, TwoUpdatesAtOnceReportTheirOwnUploads)
{
    // The large upload is still running when the small one starts.
    const auto large = updateFile(48u << 20);
    // 48 MiB against 1 MiB, so the large upload is still running when the small one begins.
    const auto small = updateFile(1u << 20);
    QuentixUpdate_T *a = start(0, large);
    QuentixUpdate_T *b = start(1, small);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::vector<int32_t> results_a, results_b;
    auto uploaded = [](int32_t, const std::vector<UpdateProgress_T> &items) {
        return !items.empty() && items.back().kind != UPDATE_KIND_UPLOAD;
    };
    // a is polled to the end first, and b's items queue up in the meantime.
    const auto items_a = poll(a, results_a, uploaded);
    const auto items_b = poll(b, results_b, uploaded);
    for (const auto *items : {&items_a, &items_b}) {
        std::set<int32_t> totals;
        int32_t last_sent = 0;
        // Within one update there is a single total and sent only grows, so uploads from the two
        // updates are not mixed.
        for (const auto &item : *items)
            if (item.kind == UPDATE_KIND_UPLOAD) {
                totals.insert(item.bytes_total);
                EXPECT_GE(item.bytes_sent, last_sent);
                last_sent = item.bytes_sent;
            }
        // Every upload item of one update has the same bytes_total.
        ASSERT_EQ(totals.size(), 1u);
        EXPECT_EQ(last_sent, *totals.begin());
    }
    // Each update reports the size of its own image.
    EXPECT_GT(items_a.front().bytes_total, items_b.front().bytes_total);
    EXPECT_EQ(QuentixClientUpdate_Destroy(&a), 0);
    EXPECT_EQ(QuentixClientUpdate_Destroy(&b), 0);
}

class UpdateDropLab : public QuentixLab {
protected:
    // The camera closes the connection after its first feedback message.
    std::vector<std::string> camsimArgs() const override
    {
        // The camera closes the connection after its first feedback message, without
        // the stream's end message.
        return {"--cameras", "1", "--set", "update_feedback=16:10:init;64:40:copy;1024:100:", "--set",
                "drop_stream_after=1"};
    }
};

TEST_F(UpdateDropLab, CameraGoneDuringFeedbackEndsTheUpdateOnAFault)
{
    const auto file = updateFile(1000);
    QuentixUpdate_T *update = QuentixClientUpdate_Start(lab_->pcIp().c_str(), lab_->cameraIps().at(0).c_str(), kPort,
                                                         5000, nullptr, file.data(), 1000);
    ASSERT_NE(update, nullptr);
    std::vector<int32_t> results;
    // Polls until a failure item arrives.
    const auto items = withoutUpload(poll(update, results, [](int32_t, const auto &items) {
        return !items.empty() && items.back().kind == UPDATE_KIND_FAILED;
    }));
    // Exactly three items: the feedback, the error for the closed stream, and the failure.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].kind, UPDATE_KIND_IN_PROGRESS);
    EXPECT_STREQ(items[0].message, "init");
    EXPECT_EQ(items[1].kind, UPDATE_KIND_GET_FEED_ERROR);
    // The closed connection is reported as a feedback error carrying NTCP_ERR_CLOSED.
    EXPECT_EQ(items[1].error, NTCP_ERR_CLOSED);
    EXPECT_EQ(items[2].kind, UPDATE_KIND_FAILED);
    EXPECT_EQ(items[2].progress, 100);
    EXPECT_EQ(QuentixClientUpdate_Destroy(&update), 0);
}

TEST_F(MisbehavingLab, RefusedUpdateEndsOnAFault)
{
    const auto file = updateFile(1000);
    // Camera index 1 refuses every command with 5, including the update.
    QuentixUpdate_T *update = QuentixClientUpdate_Start(lab_->pcIp().c_str(), lab_->cameraIps().at(1).c_str(), kPort,
                                                         5000, nullptr, file.data(), 1000);
    ASSERT_NE(update, nullptr);
    std::vector<int32_t> results;
    const auto items = withoutUpload(poll(update, results, [](int32_t, const auto &items) {
        return !items.empty() && items.back().kind == UPDATE_KIND_FAILED;
    }));
    // The refusal and the failure are the only items besides uploads.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind, UPDATE_KIND_UPLOAD_ERROR);
    EXPECT_EQ(items[0].error, 5);
    EXPECT_STREQ(items[0].error_text, "Update thread: Camera replied with error");
    EXPECT_EQ(items[1].kind, UPDATE_KIND_FAILED);
    EXPECT_EQ(items[1].progress, 100);
    EXPECT_STREQ(items[1].message, "");
    UpdateProgress_T item;
    // After the failure nothing else comes, checked over about 100 ms.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(QuentixClientUpdate_GetProgress(update, &item), 53);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(QuentixClientUpdate_Destroy(&update), 0);
}

TEST_F(MisbehavingLab, FeedbackWithoutTextGivesNoItem)
{
    const auto file = updateFile(1000);
    // Camera index 0 sends feedback without its text field.
    QuentixUpdate_T *update = QuentixClientUpdate_Start(lab_->pcIp().c_str(), lab_->cameraIps().at(0).c_str(), kPort,
                                                         5000, nullptr, file.data(), 1000);
    ASSERT_NE(update, nullptr);
    std::vector<int32_t> results;
    std::vector<UpdateProgress_T> items;
    const std::string out = captured([&] {
        // Feedback without text makes no item; polling runs until 51.
        items = withoutUpload(poll(update, results, [](int32_t r, const auto &) { return r == 51; }));
    });
    EXPECT_EQ(results, std::vector<int32_t>{51});
    EXPECT_TRUE(items.empty());
    // The missing field shows only as this log line.
    EXPECT_NE(out.find("[ERROR] - Update thread: Interpreter_Get failed 8\n"), std::string::npos) << out;
    EXPECT_EQ(QuentixClientUpdate_Destroy(&update), 0);
}

} // namespace
