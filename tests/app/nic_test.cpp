// Runs each case in a network namespace of its own, where the adapters below are the PC's.
#include "AppTestSupport.h"

#include <QComboBox>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

// Runs the command through the shell with its output discarded; a nonzero exit status fails the
// test and names the command. This is a fatal assertion inside a helper, so it returns only from
// this function and the caller goes on.
void Run(const std::string& command) {
  ASSERT_EQ(std::system((command + " >/dev/null").c_str()), 0) << command;
}

// An adapter with one address: one end of a veth pair of its own, so adapters added one after
// the other are reported in that order.
void AddAdapter(const std::string& name, const std::string& address, bool up = false) {
  // The peer is named after the adapter with a trailing p, so each name gives a pair of its own;
  // "brd +" makes ip derive the broadcast address from the prefix, which the broadcast checks
  // depend on.
  Run("ip link add " + name + " type veth peer name " + name + "p");
  Run("ip addr add " + address + " brd + dev " + name);
  // The adapter is left down unless asked, which shows that down adapters are listed too.
  if (up) Run("ip link set " + name + " up");
}

// Keeps the list's own order, so comparing the result also checks the order.
QStringList Addresses(const TNetworkInterfaceList& list) {
  QStringList out;
  for (const auto& nic : list) out << nic.IPAddress;
  return out;
}

QStringList Rows(const QComboBox* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
  return out;
}

class NICTest : public ::testing::Test, public TWindowFixture {};

TEST_F(NICTest, ListsEveryIPv4AdapterButLoopbackInSystemOrder) {
  AddAdapter("nt0", "192.168.1.10/24", true);
  AddAdapter("nt1", "10.0.0.2/8");
  TNetworkInterfaceList list;
  EXPECT_EQ(ListLocalInterfaces(list), 2);
  ASSERT_EQ(Addresses(list), (QStringList{"192.168.1.10", "10.0.0.2"}));
  const TNetworkInterface& up = list[0];
  EXPECT_EQ(up.NetMask, "255.255.255.0");
  EXPECT_EQ(up.NetworkAddress, "192.168.1.0");
  EXPECT_EQ(up.SubnetBroadcast, "192.168.1.255");
  EXPECT_EQ(up.BroadcastAddress, "192.168.1.255");
  EXPECT_TRUE(up.IsUp);
  EXPECT_TRUE(up.BroadcastSupported);
  EXPECT_FALSE(up.IsLoopback);
  EXPECT_FALSE(list[1].IsUp);  // down adapters are listed too
  EXPECT_EQ(list[1].SubnetBroadcast, "10.255.255.255");

  TFormDiscovery& w = Open();
  EXPECT_EQ(Rows(w.EditNICList), (QStringList{"192.168.1.10", "10.0.0.2", "99.99.99.99", "All networks"}));
  EXPECT_EQ(w.Core().Interfaces().size(), 3);
  EXPECT_EQ(w.EditNICList->currentIndex(), 0);
  EXPECT_EQ(w.Core().NetworkIF(), "192.168.1.10");
}

// With no adapter added the namespace holds only loopback, which is left out, so just the two
// fixed rows remain.
TEST_F(NICTest, OnlyLoopbackLeavesTheFixedEntryChosen) {
  TFormDiscovery& w = Open();
  EXPECT_EQ(Rows(w.EditNICList), (QStringList{"99.99.99.99", "All networks"}));
  EXPECT_EQ(w.Core().NetworkIF(), "99.99.99.99");
}

TEST_F(NICTest, StoredInterfaceIsChosenOrReplacedWhenGone) {
  AddAdapter("nt0", "192.168.1.10/24");
  AddAdapter("nt1", "10.0.0.2/8");
  const struct {
    const char* stored;
    const char* chosen;
    int row;
  } cases[] = {{"10.0.0.2", "10.0.0.2", 1}, {"172.16.5.5", "192.168.1.10", 0}, {"All networks", "All networks", 3}};
  for (const auto& c : cases) {
    WriteSettings(QByteArray("[options]\nnetwork_if=") + c.stored + "\n");
    TFormDiscovery& w = Open();
    EXPECT_EQ(w.EditNICList->currentIndex(), c.row) << c.stored;
    EXPECT_EQ(w.Core().NICIndex(), c.row) << c.stored;
    Close();
    // Closing writes the choice back, so a gone address is replaced in the file by the one taken
    // instead.
    EXPECT_TRUE(ReadSettings().contains(QByteArray("network_if=") + c.chosen)) << c.stored;
  }
}

TEST_F(NICTest, TwoAdaptersWithOneAddressGiveTwoRowsAndChoosingEitherSelectsTheFirst) {
  AddAdapter("nt0", "192.168.1.10/24");
  AddAdapter("nt1", "192.168.1.10/24");
  TFormDiscovery& w = Open();
  EXPECT_EQ(Rows(w.EditNICList), (QStringList{"192.168.1.10", "192.168.1.10", "99.99.99.99", "All networks"}));
  w.Core().SelectInterface(2);
  EXPECT_EQ(w.Core().NetworkIF(), "99.99.99.99");
  // Row 1 holds the same address as row 0, and the choice lands on row 0, the first row with that
  // address.
  w.Core().SelectInterface(1);
  EXPECT_EQ(w.EditNICList->currentIndex(), 0);
  EXPECT_EQ(w.Core().NICIndex(), 0);
  EXPECT_EQ(w.Core().NetworkIF(), "192.168.1.10");
  w.Core().SelectInterface(3);
  EXPECT_TRUE(w.Core().SearchesAllNetworks());
  EXPECT_EQ(w.EditNICList->currentIndex(), 3);
  w.Core().SelectInterface(4);  // no such row: the choice stays
  EXPECT_TRUE(w.Core().SearchesAllNetworks());
}

TEST_F(NICTest, EveryNetworkMeansEachAddressThatIsUpOnce) {
  AddAdapter("nt0", "192.168.1.10/24", true);
  AddAdapter("nt1", "10.0.0.2/8");  // down
  AddAdapter("nt2", "192.168.1.10/24", true);
  AddAdapter("nt3", "172.16.0.1/16", true);
  TNetworkInterfaceList list;
  ListLocalInterfaces(list);
  TNetworkInterface fixed;
  fixed.IPAddress = FixedNICAddress;
  fixed.IsUp = true;  // even so, it is no interface of the PC
  list.append(fixed);
  // nt1 is down, nt2 repeats nt0's address, and the fixed entry is dropped although it is marked
  // up. That leaves two addresses, in the order the adapters were added.
  EXPECT_EQ(UpAddresses(list), (QStringList{"192.168.1.10", "172.16.0.1"}));
}

TEST_F(NICTest, ListIsReadAgainBeforeEachSearchAndTheChoiceStays) {
  AddAdapter("nt0", "192.168.1.10/24");
  AddAdapter("nt1", "10.0.0.2/8");
  TFormDiscovery& w = Open();
  w.Core().SelectFamily(7);  // no family: the search sends nothing
  const struct {
    const char* chosen;
    const char* plugged;  // an adapter plugged in before the search
    const char* address;
  } cases[] = {{"10.0.0.2", "new0", "172.16.0.1/16"}, {"All networks", "new1", "172.17.0.1/16"}};
  for (const auto& c : cases) {
    w.Core().SelectNIC(c.chosen);
    AddAdapter(c.plugged, c.address);
    // Each search reads the adapters again: the newly plugged one gets a row before the fixed
    // entries, and the chosen text keeps its row.
    w.Core().Search();
    EXPECT_EQ(w.Core().NetworkIF(), c.chosen);
    EXPECT_EQ(w.EditNICList->currentText(), c.chosen);
  }
  EXPECT_EQ(Rows(w.EditNICList),
            (QStringList{"192.168.1.10", "10.0.0.2", "172.16.0.1", "172.17.0.1", "99.99.99.99", "All networks"}));
}

TEST_F(NICTest, MoreThanThirteenAdaptersAreAllListed) {
  for (int i = 0; i < 16; ++i) AddAdapter("m" + std::to_string(i), "10.1." + std::to_string(i) + ".1/24");
  TNetworkInterfaceList list;
  EXPECT_EQ(ListLocalInterfaces(list), 16);
  TFormDiscovery& w = Open();
  // Sixteen adapters plus the fixed entry and All networks make 18 rows; row 15 is the last
  // adapter and row 16 the fixed entry.
  EXPECT_EQ(w.EditNICList->count(), 18);
  EXPECT_EQ(w.EditNICList->itemText(15), "10.1.15.1");
  EXPECT_EQ(w.EditNICList->itemText(16), "99.99.99.99");
}

}  // namespace
