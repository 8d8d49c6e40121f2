// The checks of a new camera address: the table, the gateway's subnet, and what answers there.
#include "core/UAddressCheck.h"
#include "core/UDeviceTable.h"
#include "core/UPing.h"

#include "RecordingUserInterface.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

namespace {

// Camera 00:50:C2:00:00:01 at .10 moves; camera 02 holds .11; a hand-added camera .12.
class AddressCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    Table.StoreDevice(Camera(ANPR_KORDEX_V2, "00:50:C2:00:00:01", "192.168.1.10"));
    Table.StoreDevice(Camera(ANPR_KORDEX, "00-50-C2-00-00-02", "192.168.1.11"));
    Table.StoreDevice(Camera(ANPR_KIVO, "", "192.168.1.12"));
  }
  TDeviceTableModel Table;
};

TEST_F(AddressCheck, RefusesWhatWouldStrandTheCameraOrClashAndNamesIt) {
  const struct {
    const char *address, *netmask, *gateway;
    const char* answering;  // what the probe finds there; null: nothing
    const char* refusal;    // empty: the address may be taken
    bool echoNotSent = false;  // the probe could not look by ICMP echo
  } cases[] = {
      {"192.168.1.50", "255.255.255.0", "192.168.1.1", nullptr, ""},
      // The camera keeps its own address, or takes back one only its own row holds.
      {"192.168.1.10", "255.255.255.0", "192.168.1.1", nullptr, ""},
      {"192.168.1.11", "255.255.255.0", "192.168.1.1", nullptr,
       "the address 192.168.1.11 is held by the KORDEX camera 00:50:C2:00:00:02 in the table"},
      {"192.168.1.12", "255.255.255.0", "192.168.1.1", nullptr,
       "the address 192.168.1.12 is held by the KIVO camera without a MAC address in the table"},
      {"192.168.1.60", "255.255.255.0", "192.168.1.1", "TCP port 22 refused the connection",
       "a host answers at 192.168.1.60 (TCP port 22 refused the connection)"},
      // Nothing answered, but a host that answers only echoes could not be looked for.
      {"192.168.1.61", "255.255.255.0", "192.168.1.1", nullptr,
       "nothing answered at 192.168.1.61 over TCP, and no ICMP echo could be sent to look further (neither a ping "
       "socket nor the ping tool could send one)",
       true},
      {"192.168.1.62", "255.255.255.0", "192.168.1.1", "it answered an ICMP echo",
       "a host answers at 192.168.1.62 (it answered an ICMP echo)", true},
      {"192.168.2.50", "255.255.255.0", "192.168.1.1", nullptr,
       "the address 192.168.2.50 lies outside the subnet 192.168.1.0/24 of the gateway 192.168.1.1"},
      {"192.168.2.50", "255.255.254.0", "192.168.3.1", nullptr, ""},
      {"10.0.0.5", "255.0.0.0", "0.0.0.0", nullptr, ""},  // no gateway: nothing to compare
      {"192.168.1.1", "255.255.255.0", "192.168.1.1", nullptr, "the address 192.168.1.1 is the gateway's own"},
      {"192.168.1.0", "255.255.255.0", "192.168.1.1", nullptr,
       "the address 192.168.1.0 is the network address of its subnet"},
      {"192.168.1.255", "255.255.255.0", "192.168.1.1", nullptr,
       "the address 192.168.1.255 is the broadcast address of its subnet"},
      {"192.168.1.255", "255.255.255.254", "192.168.1.254", nullptr, ""},  // a point-to-point link
      // The smallest subnet that has a network and a broadcast address.
      {"192.168.1.4", "255.255.255.252", "192.168.1.5", nullptr,
       "the address 192.168.1.4 is the network address of its subnet"},
      {"192.168.1.7", "255.255.255.252", "192.168.1.5", nullptr,
       "the address 192.168.1.7 is the broadcast address of its subnet"},
      {"192.168.1.6", "255.255.255.252", "192.168.1.5", nullptr, ""},
      {"192.168.1.50", "255.0.255.0", "192.168.1.1", nullptr, "255.0.255.0 is no netmask"},
      {"192.168.1.", "255.255.255.0", "192.168.1.1", nullptr, "192.168.1. is no IPv4 address"},
      {"192.168.1.256", "255.255.255.0", "192.168.1.1", nullptr, "192.168.1.256 is no IPv4 address"},
      {"192.168.1.50", "255.255.255.0", "192.168.1.1.", nullptr, "the gateway 192.168.1.1. is no IPv4 address"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    QStringList probed;
    const THostProbe probe = [&](const QString& address) {
      probed << address;
      return THostFound{c.answering ? QString::fromLatin1(c.answering) : QString(), !c.echoNotSent};
    };
    const TAddressChange change{"00:50:C2:00:00:01", "192.168.1.10", c.address, c.netmask, c.gateway};
    EXPECT_EQ(AddressRefusal(change, Table, probe), QString::fromLatin1(c.refusal));
    // Only the address typed is ever probed, and never the camera's own.
    EXPECT_TRUE(probed.isEmpty() || probed == QStringList{c.address}) << probed.join(' ').toStdString();
    if (QString::fromLatin1(c.address) == "192.168.1.10") {
      EXPECT_TRUE(probed.isEmpty());
    }
  }
}

TEST(ParseIPv4, TakesFourDecimalPartsOnly) {
  EXPECT_EQ(ParseIPv4("198.18.0.1"), 0xC6120001u);
  EXPECT_EQ(ParseIPv4("0.0.0.0"), 0u);
  for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "1.2.3.x", "1.2.3.-1", "1.2.3.0256", "1..2.3", " 1.2.3.4"})
    EXPECT_FALSE(ParseIPv4(bad).has_value()) << bad;
}

// The probe counts a refused connection as a host, and nothing where nothing listens or
// answers: loopback refuses every port that is not listened on.
TEST(ProbeHost, ARefusedConnectionMeansAHostIsThere) {
  TestCoreApplication();
  EXPECT_EQ(ProbeHost("127.0.0.1", 500).Answer, "TCP port 80 refused the connection");
  EXPECT_EQ(ProbeHost("not an address", 500).Answer, "");
}

// The echo in a network namespace of the test's own, where the system's default refuses
// unprivileged ping sockets, as on a freshly installed PC: the ping tool sends it then. An
// adapter with nobody behind it (198.18.5.1/24) gives an address where nothing answers.
class Echo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TestCoreApplication();
    std::system("ip link add ping0 type veth peer name ping1 && ip addr add 198.18.5.1/24 dev ping0 && "
                "ip link set ping0 up && ip link set ping1 up");
  }
  void SetUp() override { ASSERT_TRUE(Folder.isValid()); }
  void TearDown() override { AllowPingSockets(false); }

  // Opens or closes unprivileged ping sockets to every group, for this namespace only.
  static bool AllowPingSockets(bool allow) {
    std::ofstream range("/proc/sys/net/ipv4/ping_group_range");
    range << (allow ? "0 2147483647" : "1 0") << std::endl;
    return bool(range);
  }
  // A ping tool of the test's: a shell script with the body given.
  QString Tool(const char* name, const char* body) {
    const QString path = Folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("#!/bin/sh\n") + body + "\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
  }

  QTemporaryDir Folder;
};

TEST_F(Echo, UsesWhatTheSystemAllowsAndSaysWhenNothingCouldSendIt) {
  ASSERT_FALSE(QStandardPaths::findExecutable("ping").isEmpty()) << "the system's ping tool (iputils-ping)";
  const QString none = Folder.filePath("no-such-ping");
  const struct {
    const char* what;
    bool socketsAllowed;
    const char* address;
    QString tool;  // empty: the system's
    TEcho expected;
  } cases[] = {
      {"sockets refused: the tool", false, "127.0.0.1", {}, TEcho::Answered},
      {"sockets refused: the tool, nobody there", false, "198.18.5.2", {}, TEcho::Silent},
      {"sockets refused and no tool", false, "127.0.0.1", none, TEcho::NotSent},
      {"a tool that cannot send", false, "127.0.0.1", Tool("fails", "echo 'ping: socket: Operation not permitted'; exit 2"),
       TEcho::NotSent},
      {"a tool that never ends is stopped", false, "127.0.0.1", Tool("hangs", "exec sleep 60"), TEcho::NotSent},
      {"sockets allowed: no tool needed", true, "127.0.0.1", none, TEcho::Answered},
      {"sockets allowed, nobody there", true, "198.18.5.2", none, TEcho::Silent},
      {"no address", false, "127.0.0.1; reboot", {}, TEcho::NotSent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(AllowPingSockets(c.socketsAllowed));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SendEcho(c.address, 400, c.tool), c.expected);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "bounded by its time-outs";
  }
}

// The tool gets one echo, its time-out and the address in its plain dotted form after "--", so
// that nothing typed can pass for an option; leading zeros, which ping would read as octal,
// are gone.
TEST_F(Echo, TheToolGetsTheAddressAsANumberNeverAsAnOption) {
  ASSERT_TRUE(AllowPingSockets(false));
  const QString args = Folder.filePath("args");
  const QString tool = Tool("records", ("printf '%s\\n' \"$@\" > " + args.toStdString()).c_str());
  for (const auto& [typed, sent] : {std::pair{"010.000.000.001", "10.0.0.1"}, std::pair{"198.18.5.2", "198.18.5.2"}}) {
    SCOPED_TRACE(typed);
    QFile::remove(args);
    EXPECT_EQ(SendEcho(typed, 1500, tool), TEcho::Answered);
    QFile file(args);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts),
              (QStringList{"-n", "-q", "-c", "1", "-W", "1.500", "--", sent}));
  }
  for (const char* bad : {"-f", "--help", "1.2.3.4 -c 1000", "1.2.3"}) {
    QFile::remove(args);
    EXPECT_EQ(SendEcho(bad, 100, tool), TEcho::NotSent) << bad;
    EXPECT_FALSE(QFile::exists(args)) << bad << ": the tool ran";
  }
}

// With neither way to send an echo, a host that answers nothing over TCP is "not found", but the
// probe says it could not look; the probe runs aside while the caller's events run.
TEST_F(Echo, AProbeThatCouldNotLookSaysSoAndRunsAside) {
  TRecordingUserInterface ui;
  const QString none = Folder.filePath("no-such-ping");
  Qt::HANDLE probedOn = nullptr;
  const THostFound found = ProbeAside(
      [&](const QString& address) {
        probedOn = QThread::currentThreadId();
        return ProbeHost(address, 300, none);
      },
      "198.18.5.2", ui);
  EXPECT_EQ(found.Answer, "");
  EXPECT_FALSE(found.EchoSent);
  EXPECT_NE(probedOn, QThread::currentThreadId());
  EXPECT_TRUE(ProbeHost("198.18.5.2", 300).EchoSent);
  EXPECT_THROW(ProbeAside([](const QString&) -> THostFound { throw std::runtime_error("probe failed"); }, "198.18.5.2", ui),
               std::runtime_error);
}

}  // namespace
