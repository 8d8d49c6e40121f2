// The checks of a new camera address: the table, the gateway's subnet, and what answers there.
#include "core/UAddressCheck.h"
#include "core/UDeviceTable.h"

#include "RecordingUserInterface.h"

#include <gtest/gtest.h>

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
      return c.answering ? QString::fromLatin1(c.answering) : QString();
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
  EXPECT_EQ(ProbeHost("127.0.0.1", 500), "TCP port 80 refused the connection");
  EXPECT_EQ(ProbeHost("not an address", 500), "");
}

}  // namespace
