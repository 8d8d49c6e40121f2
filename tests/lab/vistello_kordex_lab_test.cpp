// The program's KORDEX back-end against camsim's KORDEX cameras across a lab, driven
// through the recording seam without a window.
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "RecordingUserInterface.h"
#include "base/UProbeWindow.h"
#include "kordex/UKordexDevices.h"
#include "kordex/UWendaro.h"
#include "lab_fixture.h"
#include "core/UDeviceTable.h"

namespace {

// A settings file that lives as long as the test process.
class TempFile final {
public:
    // The file is created under a unique name and its descriptor closed at once, then reopened and
    // written by path. Binary mode keeps "\r\n" line ends byte for byte, as the command lab's
    // device file needs. Each caller holds the object in a function static, so the file stays
    // until the process exits, when the destructor unlinks it.
    explicit TempFile(const std::string &text)
    {
        char path[] = "/tmp/camsim-kordex-XXXXXX";
        // mkstemp replaces the six X's in the array with a unique suffix and creates the file.
        // path_ is taken from the array afterwards so that it holds the real name.
        const int fd = mkstemp(path);
        if (fd >= 0)
            close(fd);
        path_ = path;
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~TempFile() { unlink(path_.c_str()); }
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

// The program's KORDEX side on the PC host: created after the lab moved the test
// thread there, so that its socket lives on the PC host.
struct Program {
    // The body runs after every member is built, so the local address is set on Wendaro only after
    // Devices already holds it.
    explicit Program(const std::string &pcIp)
    {
        TestCoreApplication();
        Wendaro.SetLocalAddress(QString::fromStdString(pcIp));
    }
    // Members are built in declaration order. UI must come before Wendaro, and both before
    // Devices, which is given references to them.
    TRecordingUserInterface UI;
    TFormWendaro Wendaro{UI};
    // Found and FoundAtMs grow together, one entry per callback, so index i in each describes the
    // same camera. Tests clear Found between searches but not FoundAtMs.
    std::vector<TNetWorkInfo> Found;
    std::vector<qint64> FoundAtMs;
    // Only the timing tests start the clock; the other tests never read FoundAtMs.
    QElapsedTimer Clock;
    std::function<void()> OnFound; // after each camera found
    // The callback records the camera and its arrival time, then runs OnFound. Tests use OnFound
    // to act in the middle of a search, such as adding the firewall rule.
    TKordexDevices Devices{Wendaro, UI, [this](const TNetWorkInfo &info) {
                               Found.push_back(info);
                               FoundAtMs.push_back(Clock.elapsed());
                               if (OnFound)
                                   OnFound();
                           }};
};

// The bytes of a record line's payload.
std::vector<uint8_t> recordPayload(const std::string &line)
{
    // The payload is read as pairs of hex digits after "payload=" and stops at the first non-hex
    // character or at a lone last digit. For example "payload=0a1B cam=x" gives {0x0a, 0x1b}. A
    // line without the marker gives an empty vector.
    const auto at = line.find("payload=");
    std::vector<uint8_t> bytes;
    if (at == std::string::npos)
        return bytes;
    for (size_t i = at + 8; i + 1 < line.size() && std::isxdigit(static_cast<unsigned char>(line[i])); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(line.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Reads four bytes little-endian: b = {0x9C, 0x00, 0x00, 0x00} gives 156. The cast on the top byte
// makes the shift by 24 unsigned, so a byte of 0x80 or more cannot land in an int's sign bit.
uint32_t wordAt(const std::vector<uint8_t> &b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

const QString Camera1Mac = QStringLiteral("00:50:C2:52:01:0A");

// ------------------------------------------------------------------ search

class KordexSearchLab : public lab::LabTest {
protected:
    // Camera 1 gets a long description, and camera 2 a host name with markup that must come
    // through as text. Cameras 2 and 3 split their answers into datagrams, and camera 3 also sends
    // stray datagrams first.
    std::vector<std::string> camsimArgs() const override
    {
        static const TempFile config("[camsim]\n"
                                     "cameras = 3\n"
                                     "[camera]\n"
                                     "family = kordex\n"
                                     "[camera 1]\n"
                                     "description = zuna Mirovant GmbH 2019 rev. A 5 cam\n"
                                     "[camera 2]\n"
                                     "split_bytes = 4\n"
                                     "netbios = <b>GATE</b>\n"
                                     "[camera 3]\n"
                                     "split_bytes = 80\n"
                                     "garbage = 4\n");
        return {"--config", config.path()};
    }
};

TEST_F(KordexSearchLab, EveryCameraReachesTheCallbackOnceAndMergesByMac)
{
    Program program(lab_->pcIp());
    TDeviceTableModel table;
    // Two searches into the same table check that cameras found again are merged by MAC address:
    // six callbacks must end as three rows.
    for (int search = 0; search < 2; ++search) {
        program.Found.clear();
        program.Devices.SearchKordexDevices();
        // camera 2 answers in 47 datagrams, camera 3 in 3 behind 4 stray ones
        std::string found;
        for (const TNetWorkInfo &d : program.Found)
            found += d.MACAddress.toStdString() + " ";
        // Each search must report each camera exactly once despite the split and stray datagrams.
        // The MAC list in the failure message shows which camera was missed or doubled.
        ASSERT_EQ(program.Found.size(), 3u) << "search " << search << " found " << found;
        for (const TNetWorkInfo &d : program.Found)
            table.StoreDevice(d);
    }
    EXPECT_TRUE(program.UI.Errors.isEmpty() && program.UI.Messages.isEmpty());
    ASSERT_EQ(table.rowCount(), 3);
    // Sorting by address fixes the row order, so row i can be compared with expected[i] whatever
    // order the answers came in.
    table.sort(colIPADDR, Qt::AscendingOrder);
    const struct {
        const char *ip, *mac, *host, *serial, *description;
    } expected[] = {
        {"198.18.1.10", "00:50:C2:52:01:0A", "KORDEX-001", "24050001", "ANPR A 5 cam"},
        {"198.18.1.11", "00:50:C2:52:01:0B", "<b>GATE</b>", "24050002", "ANPR KORDEX camera"},
        {"198.18.1.12", "00:50:C2:52:01:0C", "KORDEX-003", "24050003", "ANPR KORDEX camera"},
    };
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(expected[row].ip);
        EXPECT_EQ(table.Cell(row, colIPADDR), QLatin1String(expected[row].ip));
        EXPECT_EQ(table.Cell(row, colMACADDR), QLatin1String(expected[row].mac));
        EXPECT_EQ(table.Cell(row, colHOSTNAME), QLatin1String(expected[row].host));
        EXPECT_EQ(table.Cell(row, colSN), QLatin1String(expected[row].serial));
        EXPECT_EQ(table.Cell(row, colDESCRIPTION), QLatin1String(expected[row].description));
        EXPECT_EQ(table.Cell(row, colTYP), QStringLiteral("KORDEX"));
        // No camera sets these two values, yet every row must show them.
        EXPECT_EQ(table.Cell(row, colNETMASK), QStringLiteral("255.254.0.0"));
        EXPECT_EQ(table.Cell(row, colGATEWAY), QStringLiteral("198.18.0.1"));
    }
    // Each search sends its request at every probe time.
    EXPECT_EQ(lab_->recordLinesWith({"via=kordex", "cmd=0x1000", "mac=all"}).size(), 2 * 3 * ProbeTimesMs.size());
}

class KordexTimingLab : public lab::LabTest {
protected:
    std::vector<std::string> camsimArgs() const override
    {
        // Camera 2 answers 500 ms after camera 1, which is the gap the test then measures.
        return {"--cameras", "2", "--set", "family=kordex", "--set", "2.delay_ms=500"};
    }
};

TEST_F(KordexTimingLab, AnswersHalfASecondApartBothArriveAndTheSearchEndsAfterASecondOfSilence)
{
    Program program(lab_->pcIp());
    program.Clock.start();
    program.Devices.SearchKordexDevices();
    const qint64 end = program.Clock.elapsed();
    ASSERT_EQ(program.Found.size(), 2u);
    // gap is the time between the two answers; silence is the time from the last answer until the
    // search returned.
    const qint64 gap = program.FoundAtMs[1] - program.FoundAtMs[0];
    const qint64 silence = end - program.FoundAtMs[1];
    // About 500 ms apart and about 900 ms of silence after the last; wide margins for a loaded host.
    EXPECT_GE(gap, 400) << gap;
    EXPECT_GE(silence, 800) << silence;
    EXPECT_LE(silence, 2500) << silence;
}

// The first request goes out, and then the PC host refuses every datagram to the KORDEX port
// (a firewall rule added as the first camera answers): the repeated requests cannot be sent.
// That is told once, and the search goes on: the second camera, which answers the first
// request half a second late, is still found.
TEST_F(KordexTimingLab, ARepeatedRequestThatCannotBeSentIsToldAndTheSearchGoesOn)
{
    Program program(lab_->pcIp());
    // The nft ruleset is fed through a here-document inside the PC namespace. It drops every
    // outgoing UDP datagram to the KORDEX port, so later requests fail at send time, not at the
    // camera.
    const std::string refuse = "ip netns exec " + lab_->value("LAB_PC_NS") +
                               " nft -f - <<EOF\n"
                               "table inet no_kordex {\n"
                               "  chain out {\n"
                               "    type filter hook output priority 0;\n"
                               "    udp dport " + std::to_string(TFormWendaro::KordexPort) + " drop\n"
                               "  }\n"
                               "}\n"
                               "EOF";
    int refused = -1;
    // The guard makes the first found camera add the rule once; later callbacks leave refused
    // alone. A refused value of 0 means the shell command succeeded.
    program.OnFound = [&] {
        if (refused < 0)
            refused = std::system(refuse.c_str());
    };
    program.Clock.start();
    // A failed repeat must neither throw nor end the search. The delayed second camera, answering
    // the first request, must still be found.
    EXPECT_NO_THROW(program.Devices.SearchKordexDevices());
    ASSERT_EQ(refused, 0);
    EXPECT_EQ(program.Found.size(), 2u);
    // Told once, naming the interface; the socket's own words for the refusal are the system's.
    ASSERT_EQ(program.UI.Progress.size(), 1) << program.UI.Progress.join('\n').toStdString();
    const QString warning = program.UI.Progress[0];
    // Only the start and end of the warning are fixed. The middle carries the socket's own error
    // text, which varies by system.
    EXPECT_TRUE(warning.startsWith("Warning: the KORDEX request was not repeated from " +
                                   QString::fromStdString(lab_->pcIp()) + " (Cannot send the KORDEX request: "))
        << warning.toStdString();
    EXPECT_TRUE(warning.endsWith("); the search goes on with the cameras that answer the first one."))
        << warning.toStdString();
    EXPECT_TRUE(program.UI.Errors.isEmpty());
    // Only the first request reached the cameras.
    EXPECT_EQ(lab_->recordLinesWith({"via=kordex", "cmd=0x1000", "mac=all", "cam=198.18.1.10 "}).size(), 1u);
}

// ------------------------------------------------------------------ commands

class KordexCommandLab : public lab::LabTest {
protected:
    std::vector<std::string> camsimArgs() const override
    {
        // The camera's starting device file uses CRLF line ends, a lowercase key with spaces, and
        // no gateway. The written file must come out normalised.
        static const TempFile ini("; camera settings\r\n"
                                  "[Network ETH_IMX_0]\r\n"
                                  "ip = 198.18.1.10\r\n"
                                  "NetMask=255.254.0.0\r\n");
        // Some numbers here are command codes in decimal: 4098 is 0x1002, 4100 is 0x1004 and 4120
        // is 0x1018. Camera 2 refuses 0x1002 with code 9, camera 3 never answers, camera 4 answers
        // 0x1002 short, and camera 5 refuses 0x1004 with code 5.
        static const TempFile config("[camsim]\n"
                                     "cameras = 5\n"
                                     "[camera]\n"
                                     "family = kordex\n"
                                     "[camera 1]\n"
                                     "device_ini_file = " + ini.path() + "\n"
                                     "[camera 2]\n"
                                     "refuse = 9\n"
                                     "refuse_commands = 4098\n"
                                     "[camera 3]\n"
                                     "silent = 1\n"
                                     "[camera 4]\n"
                                     "short_answer = 1\n"
                                     "short_commands = 4098\n"
                                     "[camera 5]\n"
                                     "refuse = 5\n"
                                     "refuse_commands = 4100\n");
        // One address more than cameras: the one camera 1 moves to.
        return {"--config", config.path(), "--addresses", "6"};
    }
};

TEST_F(KordexCommandLab, NetworkSettingsAreWrittenIntoDeviceIniAndTakeEffectAtReboot)
{
    Program program(lab_->pcIp());
    program.Devices.SearchKordexDevices();
    TNetWorkInfo settings;
    settings.HostName = QStringLiteral("GATE-7");
    settings.IPAddress = QStringLiteral("198.18.1.15");
    settings.NetMask = QStringLiteral("255.254.0.0");
    settings.Gateway = QStringLiteral("198.18.0.1");
    ASSERT_TRUE(program.Devices.WriteKordexNetworkSettings(Camera1Mac, settings));

    const auto writes = lab_->recordLinesWith({"cmd=0x1018", "mac=00:50:C2:52:01:0A"});
    ASSERT_EQ(writes.size(), 1u);
    // The write payload is laid out as a 12-byte zero-padded file name, then a 4-byte
    // little-endian length at offset 12, then the file text from offset 16.
    const std::vector<uint8_t> payload = recordPayload(writes[0]);
    ASSERT_GE(payload.size(), 16u);
    EXPECT_EQ(std::string(payload.begin(), payload.begin() + 12), std::string("device.ini\0\0", 12));
    const std::string written = "[Network ETH_IMX_0]\r\n"
                                "IP=198.18.1.15\r\n"
                                "NetMask=255.254.0.0\r\n"
                                "Gateway=198.18.0.1\r\n"
                                "DHCP=0\r\n"
                                "\r\n"
                                "[Device Parameters]\r\n"
                                "NetBiosName=GATE-7\r\n"
                                "\r\n";
    // The length is the byte count of the text including every CR and LF. The text ends in a blank
    // line.
    EXPECT_EQ(wordAt(payload, 12), written.size());
    ASSERT_GE(payload.size(), 16 + written.size());
    EXPECT_EQ(std::string(payload.begin() + 16, payload.begin() + 16 + static_cast<long>(written.size())), written);
    EXPECT_TRUE(lab_->recordLinesWith({"cmd=0x1018", "cam=198.18.1.11"}).empty());

    // The camera keeps what was written.
    const std::optional<QStringList> kept = program.Devices.ReadKordexFile(Camera1Mac, QStringLiteral("device.ini"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->join(QLatin1Char('|')),
              QStringLiteral("[Network ETH_IMX_0]|IP=198.18.1.15|NetMask=255.254.0.0|Gateway=198.18.0.1|DHCP=0|"
                             "|[Device Parameters]|NetBiosName=GATE-7|"));

    // The new settings only take effect after the reboot. The search that follows must find camera
    // 1 at .15 under its new host name.
    ASSERT_TRUE(program.Devices.RebootKordexDevice(Camera1Mac));
    program.Found.clear();
    program.Devices.SearchKordexDevices();
    const auto moved = std::find_if(program.Found.begin(), program.Found.end(),
                                    [](const TNetWorkInfo &d) { return d.MACAddress == "00-50-C2-52-01-0A"; });
    ASSERT_NE(moved, program.Found.end());
    EXPECT_EQ(moved->IPAddress, QStringLiteral("198.18.1.15"));
    EXPECT_EQ(moved->HostName, QStringLiteral("GATE-7"));
    EXPECT_FALSE(moved->DHCP);
    // It answers from its new address.
    EXPECT_EQ(lab_->recordLinesWith({"cam=198.18.1.15 ", "cmd=0x1000"}).size(), ProbeTimesMs.size());
}

TEST_F(KordexCommandLab, ARefusedReadSendsNoWrite)
{
    Program program(lab_->pcIp());
    program.Devices.SearchKordexDevices();
    TNetWorkInfo settings;
    settings.IPAddress = QStringLiteral("198.18.1.20");
    // The MAC ending 0E is camera 5 at .14, which refuses the read of the file. Its one read must
    // not be followed by any write.
    EXPECT_FALSE(program.Devices.WriteKordexNetworkSettings(QStringLiteral("00:50:C2:52:01:0E"), settings));
    EXPECT_EQ(lab_->recordLinesWith({"cam=198.18.1.14 ", "cmd=0x1004"}).size(), 1u);
    EXPECT_TRUE(lab_->recordLinesWith({"cmd=0x1018"}).empty());
    // A silent camera is no better.
    EXPECT_FALSE(program.Devices.WriteKordexNetworkSettings(QStringLiteral("00:50:C2:52:01:0C"), settings));
    EXPECT_TRUE(lab_->recordLinesWith({"cmd=0x1018"}).empty());
}

TEST_F(KordexCommandLab, RebootTellsTheUserHowItWent)
{
    Program program(lab_->pcIp());
    program.Devices.SearchKordexDevices();
    // The expected outcomes line up with the camsim settings. Camera 1 succeeds with one
    // information; camera 2 fails with its refusal code 9; camera 3 fails with no answer; camera
    // 4's short answer fails with code 0.
    const struct {
        const char *mac;
        bool result;
        const char *information, *message;
    } cases[] = {
        {"00:50:C2:52:01:0A", true,
         "Reboot requested: This may take up to 110 seconds. During this time the ANPR will shutdown running "
         "services. The reboot is performed afterwards.",
         nullptr},
        {"00:50:C2:52:01:0B", false, nullptr, "Error: failed to reboot device (errcode=9)"},
        {"00:50:C2:52:01:0C", false, nullptr, "Error: failed to reboot device (no answer)"},
        {"00:50:C2:52:01:0D", false, nullptr, "Error: failed to reboot device (errcode=0)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mac);
        // Both lists are cleared per case, so each case checks only what its own reboot told.
        program.UI.Informations.clear();
        program.UI.Messages.clear();
        EXPECT_EQ(program.Devices.RebootKordexDevice(QString::fromLatin1(c.mac)), c.result);
        EXPECT_EQ(program.UI.Informations, c.information ? QStringList{QString::fromLatin1(c.information)} : QStringList{});
        EXPECT_EQ(program.UI.Messages, c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList{});
    }
    EXPECT_TRUE(program.UI.Errors.isEmpty());
}

TEST_F(KordexCommandLab, ACameraTheSearchDidNotFindGetsNoCommand)
{
    Program program(lab_->pcIp());
    program.Devices.SearchKordexDevices();
    TNetWorkInfo settings;
    settings.IPAddress = QStringLiteral("198.18.1.20");
    // The MAC ending 0F belongs to none of the five cameras. Both commands must fail without
    // sending anything that names it.
    EXPECT_FALSE(program.Devices.WriteKordexNetworkSettings(QStringLiteral("00:50:C2:52:01:0F"), settings));
    EXPECT_FALSE(program.Devices.RebootKordexDevice(QStringLiteral("00:50:C2:52:01:0F")));
    EXPECT_TRUE(lab_->recordLinesWith({"mac=00:50:C2:52:01:0F"}).empty());
}

// ------------------------------------------------------------ cameras that lie

class KordexHostileLab : public lab::LabTest {
protected:
    std::vector<std::string> camsimArgs() const override
    {
        static const TempFile config("[camsim]\n"
                                     "cameras = 4\n"
                                     "[camera]\n"
                                     "family = kordex\n"
                                     "[camera 1]\n"
                                     // the discovery answer takes datagrams 0 and 1, the file
                                     // answer 0 to 3: a middle piece of the file comes twice
                                     "split_bytes = 100\n"
                                     "duplicate_datagram = 2\n"
                                     "[camera 2]\n"
                                     "file_length_extra = 64\n"
                                     "[camera 3]\n"
                                     "silent_commands = 4120,4098\n"
                                     "[camera 4]\n"
                                     "answer_as = 00:50:C2:52:01:0C\n");
        // Four addresses for four cameras, so camera 4 at .13 shares no address while it answers
        // in camera 3's name.
        return {"--config", config.path(), "--addresses", "4"};
    }
};

TEST_F(KordexHostileLab, AFileAnswerThatIsNotWholeFailsTheReadAndNothingIsWritten)
{
    Program program(lab_->pcIp());
    program.Devices.SearchKordexDevices();
    ASSERT_EQ(program.Found.size(), 4u);
    TNetWorkInfo settings;
    settings.HostName = QStringLiteral("GATE-7");
    settings.IPAddress = QStringLiteral("198.18.1.15");
    // Camera 1's file answer repeats a middle piece, and camera 2's announces 64 more bytes than
    // it sends. Each is read once, both reads fail, and no write follows.
    for (const char *mac : {"00:50:C2:52:01:0A", "00:50:C2:52:01:0B"}) {
        SCOPED_TRACE(mac);
        EXPECT_FALSE(program.Devices.WriteKordexNetworkSettings(QString::fromLatin1(mac), settings));
        EXPECT_EQ(lab_->recordLinesWith({"cmd=0x1004", std::string("mac=") + mac}).size(), 1u);
    }
    EXPECT_TRUE(lab_->recordLinesWith({"cmd=0x1018"}).empty());
}

TEST_F(KordexHostileLab, OnlyTheAddressedCameraCanAcknowledgeAWriteOrAReboot)
{
    Program program(lab_->pcIp());
    program.Devices.SearchKordexDevices();
    ASSERT_EQ(program.Found.size(), 4u);
    const QString addressed = QStringLiteral("00:50:C2:52:01:0C");
    TNetWorkInfo settings;
    settings.HostName = QStringLiteral("GATE-7");
    settings.IPAddress = QStringLiteral("198.18.1.12");
    // Camera 3 sends its file but acknowledges nothing; camera 4 acknowledges in its name.
    EXPECT_FALSE(program.Devices.WriteKordexNetworkSettings(addressed, settings));
    EXPECT_FALSE(program.Devices.RebootKordexDevice(addressed));
    // Only the reboot reports to the user here; the failed write adds no message.
    EXPECT_EQ(program.UI.Messages, QStringList{QStringLiteral("Error: failed to reboot device (no answer)")});
    EXPECT_TRUE(program.UI.Informations.isEmpty());
    // The impostor did answer both.
    EXPECT_EQ(lab_->recordLinesWith({"cam=198.18.1.13 ", "cmd=0x1018", "mac=00:50:C2:52:01:0C"}).size(), 1u);
    EXPECT_EQ(lab_->recordLinesWith({"cam=198.18.1.13 ", "cmd=0x1002", "mac=00:50:C2:52:01:0C"}).size(), 1u);
}

class KordexCrowdLab : public lab::LabTest {
protected:
    std::vector<std::string> camsimArgs() const override
    {
        // Camera 1 answers with an unfinished answer of just under the buffer's size; camera 2
        // answers half a second later in pieces.
        return {"--cameras", "2", "--set", "family=kordex", "--set", "1.unfinished_bytes=1048560",
                "--set", "2.delay_ms=500", "--set", "2.split_bytes=80"};
    }
};

TEST_F(KordexCrowdLab, AnUnfinishedAnswerDoesNotCrowdOutALaterCamera)
{
    Program program(lab_->pcIp());
    program.Devices.SearchKordexDevices();
    // Camera 1's unfinished answer is never counted. Only camera 2 (0B) is found, even though it
    // arrives in pieces after the large one.
    ASSERT_EQ(program.Found.size(), 1u);
    EXPECT_EQ(program.Found[0].MACAddress, QStringLiteral("00-50-C2-52-01-0B"));
}

class KordexChattyLab : public lab::LabTest {
protected:
    std::vector<std::string> camsimArgs() const override
    {
        // Camera 2 sends an unfinished piece every 80 ms, camera 3 its whole answer every 0.5 s,
        // both for 20 s.
        return {"--cameras", "3", "--set", "family=kordex",
                "--set", "2.unfinished_bytes=100", "--set", "2.flood=250", "--set", "2.flood_interval_ms=80",
                "--set", "3.flood=40", "--set", "3.flood_interval_ms=500"};
    }
};

TEST_F(KordexChattyLab, CamerasThatKeepSendingDoNotKeepTheSearchOpen)
{
    Program program(lab_->pcIp());
    program.Clock.start();
    // Camera 2 never finishes an answer and camera 3 repeats the same one. The search must still
    // end on its own and well before the floods stop.
    program.Devices.SearchKordexDevices();
    const qint64 took = program.Clock.elapsed();
    // A repeated whole answer brings no new camera and a piece that never completes is no
    // answer: the search ends about a second after the last new camera, before the 3 s bound
    // that holds whatever keeps arriving; margin for a loaded host.
    EXPECT_GE(took, 900) << took;
    EXPECT_LE(took, 2900) << took;
    // A set compares the cameras found regardless of order and of any camera reported twice. It
    // must hold 0A and 0C but not camera 2's 0B.
    std::set<QString> macs;
    for (const TNetWorkInfo &d : program.Found)
        macs.insert(d.MACAddress);
    EXPECT_EQ(macs, (std::set<QString>{QStringLiteral("00-50-C2-52-01-0A"), QStringLiteral("00-50-C2-52-01-0C")}));
}

} // namespace
