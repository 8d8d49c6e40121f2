// The KORDEX V2 back-end without a network: binding libnolmak by name, turning the SDK's
// records into rows, and the worker threads and commands over a scripted stand-in for the
// library, whose calls each test then checks.
#include "kordexv2/UInfoRequests.h"
#include "kordexv2/UKordexV2Record.h"
#include "kordexv2/UNolmakLibrary.h"
#include "kordexv2/UThreadState.h"
#include "kordexv2/UUpdateThread.h"
#include "kordexv2/UWendaroV2.h"
#include "KordexV2Row.h"
#include "RecordingUserInterface.h"
#include "test_path.h"

#include <QThread>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// ------------------------------------------------------------------ binding by name

TEST(NolmakLibraryTest, BindsTheEightFunctionsOfTheBuiltLibrary) {
  // Load takes no path and must find the built libnolmak.so.1 itself; the error text is printed
  // only when binding fails.
  TestCoreApplication();
  TNolmakLibrary library;
  QString error;
  ASSERT_TRUE(library.Load(error)) << error.toStdString();
  EXPECT_TRUE(library.IsLoaded());
  EXPECT_TRUE(library.Path().endsWith(QStringLiteral("libnolmak.so.1"))) << library.Path().toStdString();
  // The bound functions work: a new handle has no cameras yet.
  void* handle = library.Create();
  ASSERT_NE(handle, nullptr);
  int32_t count = -1;
  // A fresh handle reports an empty list as a null pointer with the count set to zero, so callers
  // must check the count and the pointer apart.
  EXPECT_EQ(library.LastFoundDevices(handle, &count), nullptr);
  EXPECT_EQ(count, 0);
  // Destroy answers 1 for a handle that Create made.
  EXPECT_EQ(library.Destroy(handle), 1);
}

TEST(NolmakLibraryTest, ALibraryWithoutOneFunctionIsRefusedNamingThatFunction) {
  TNolmakLibrary library;
  QString error;
  // The stub file lacks some functions; loading it must fail as a whole rather than bind the
  // functions it does have.
  EXPECT_FALSE(library.LoadFile(QString::fromUtf8(NOLMAK_STUB_LIBRARY), error));
  EXPECT_FALSE(library.IsLoaded());
  EXPECT_EQ(library.Create, nullptr);  // nothing half bound
  // The message must name every function that is missing, here both nolmak_get_info and
  // nolmak_update_gpg_progress, together with the file's path, and must not name a function the
  // file does provide.
  EXPECT_TRUE(error.contains(QStringLiteral("nolmak_get_info"))) << error.toStdString();
  // A library older than the update with readings is refused by name too.
  EXPECT_TRUE(error.contains(QStringLiteral("nolmak_update_gpg_progress"))) << error.toStdString();
  EXPECT_TRUE(error.contains(QString::fromUtf8(NOLMAK_STUB_LIBRARY))) << error.toStdString();
  EXPECT_FALSE(error.contains(QStringLiteral("nolmak_create"))) << error.toStdString();
}

TEST(NolmakLibraryTest, AMissingLibraryIsNamed) {
  TNolmakLibrary library;
  QString error;
  const QString path = QStringLiteral("/nonexistent/libnolmak.so.1");
  // A path that does not exist fails the same way, and the message must carry that path.
  EXPECT_FALSE(library.LoadFile(path, error));
  EXPECT_FALSE(library.IsLoaded());
  EXPECT_TRUE(error.contains(path)) << error.toStdString();
}

// ------------------------------------------------------------------ records into rows

template <std::size_t Size>
void Put(char (&field)[Size], const std::string& text) {
  // Zeroing first means a shorter text leaves the rest of the field as NUL bytes.
  std::memset(field, 0, Size);
  // At most Size bytes are copied, so a text as long as the field leaves no terminating NUL; the
  // test of full fields relies on exactly that.
  std::memcpy(field, text.data(), std::min(text.size(), Size));
}

DiscoveryDev_T Device(const std::string& ip, const std::string& mac, int32_t serial, const std::string& name,
                      std::vector<std::string> apps) {
  DiscoveryDev_T d{};
  // struct_size is set to the record's own size, as a real SDK list would carry it.
  d.struct_size = sizeof d;
  Put(d.ip, ip);
  Put(d.mac, mac);
  Put(d.netbios_name, name);
  Put(d.device_type, "KXV2-200");
  d.serial_number = serial;
  // Each application is written at the current app_count, which then counts it, so app_count
  // always equals the number of names given.
  for (const auto& app : apps) Put(d.apps[d.app_count++].name, app);
  return d;
}

DeviceInfo_T Details(int32_t interfaceCount, int32_t dhcp = 0, const std::string& netmask = "255.255.0.0",
                     const std::string& gateway = "10.1.0.1") {
  DeviceInfo_T info{};
  info.interface_count = interfaceCount;
  Put(info.interfaces[0].name, "eth0");
  info.interfaces[0].dhcp = dhcp;
  Put(info.interfaces[0].netmask, netmask);
  Put(info.interfaces[0].gateway, gateway);
  // The second interface gets a netmask unlike the first, so a reader that took it instead of
  // interfaces[0] would be caught.
  Put(info.interfaces[1].netmask, "255.255.255.0");  // never looked at
  return info;
}

TEST(KordexV2RecordTest, DiscoveryFieldsAndTheFirstApplication) {
  const struct {
    const char* what;
    DiscoveryDev_T device;
    const char* description;
  } cases[] = {
      {"two applications", Device("10.1.2.3", "00:50:C2:52:01:0A", 24050001, "GATE", {"anpr", "webui"}), "anpr"},
      {"no application", Device("10.1.2.3", "00:50:C2:52:01:0A", 24050001, "GATE", {}), ""},
      {"negative count", [] {
         DiscoveryDev_T d = Device("10.1.2.3", "00:50:C2:52:01:0A", 24050001, "GATE", {"anpr"});
         // A negative count must give an empty description rather than reading apps[0] or beyond.
         d.app_count = -1;
         return d;
       }(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TNetWorkInfo row;
    // Stale values are placed in the row before filling, so the test shows FillKordexV2Device
    // overwrites them all, down to DHCP turning false.
    row.Description = QStringLiteral("left over");
    row.NetMask = QStringLiteral("255.0.0.0");
    row.DHCP = true;
    FillKordexV2Device(row, c.device);
    EXPECT_EQ(row, (TKordexV2Row{"10.1.2.3", "00:50:C2:52:01:0A", 24050001, "GATE", c.description, false}.Info()));
  }
}

TEST(KordexV2RecordTest, TextsFilledToTheLastByteStayWithinTheirField) {
  DiscoveryDev_T d = Device("", "", 1, "", {});
  std::memset(d.ip, '1', sizeof d.ip);
  std::memset(d.mac, 'A', sizeof d.mac);
  std::memset(d.netbios_name, 'N', sizeof d.netbios_name);
  TNetWorkInfo row;
  FillKordexV2Device(row, d);
  // Each text is as long as its whole field (16, 18 and 128 bytes here), so reading must stop at
  // the field's end even though no NUL follows.
  EXPECT_EQ(row.IPAddress, QString(16, QLatin1Char('1')));
  EXPECT_EQ(row.MACAddress, QString(18, QLatin1Char('A')));
  EXPECT_EQ(row.HostName, QString(128, QLatin1Char('N')));
}

TEST(KordexV2RecordTest, NetworkFromTheFirstInterfaceOnly) {
  const struct {
    const char* what;
    DeviceInfo_T details;
    bool dhcp;
    const char *netmask, *gateway;
  } cases[] = {
      {"static", Details(2, 0), false, "255.255.0.0", "10.1.0.1"},
      {"dhcp", Details(1, 1), true, "255.255.0.0", "10.1.0.1"},
      {"dhcp above 1", Details(1, 2), true, "255.255.0.0", "10.1.0.1"},
      {"negative dhcp", Details(1, -1), false, "255.255.0.0", "10.1.0.1"},
      {"no interface", Details(0, 1), false, "0.0.0.0", "0.0.0.0"},
      {"negative count", Details(-3, 1), false, "0.0.0.0", "0.0.0.0"},
      {"empty texts", Details(1, 0, "", ""), false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TNetWorkInfo row;
    // HostName is set beforehand to show that filling the network part touches only DHCP, netmask
    // and gateway.
    row.HostName = QStringLiteral("kept");
    FillKordexV2Network(row, c.details);
    EXPECT_EQ(row.DHCP, c.dhcp);
    EXPECT_EQ(row.NetMask, QString::fromLatin1(c.netmask));
    EXPECT_EQ(row.Gateway, QString::fromLatin1(c.gateway));
    EXPECT_EQ(row.HostName, QStringLiteral("kept"));
  }
}

// ------------------------------------------------------------------ a scripted library

// What the stand-in answers and what it was asked. The worker threads call it; the test reads
// it once the thread is done, and waits for the handle's release, which comes after that.
struct TFakeSdk {
  // One mutex guards the counters, lists and call record, because the search's worker threads and
  // the test's thread both reach them.
  std::mutex Lock;
  std::condition_variable Released;
  // Handles counts the handles Create has made and Destroyed counts the releases; the two are
  // equal once everything has been released.
  int Handles = 0, Destroyed = 0;
  bool CreateFails = false;
  std::vector<DiscoveryDev_T> Devices;
  bool NoList = false;
  std::map<std::string, DeviceInfo_T> Details;
  // Result is what set_network_params and both update calls return, so each case can choose
  // success, failure or odd values such as 0x100.
  int32_t Result = 1;
  std::vector<std::string> Calls;
  // What the update hands to its progress callback: kind, bytes sent and total, stage, percent.
  struct TReading {
    int32_t kind;
    int64_t sent, total;
    const char* stage;
    int32_t percent;
  };
  std::vector<TReading> Readings;
  // The information requests: a camera listed here keeps its answer back until the condition
  // holds (tested under the lock), or for a second at most, which counts as held too long.
  std::map<std::string, std::function<bool()>> HoldUntil;
  std::condition_variable InfoChanged;
  // Asked counts information requests begun, InFlight those under way now, MostInFlight the peak
  // of InFlight, and Answered those finished.
  int Asked = 0, InFlight = 0, MostInFlight = 0, Answered = 0;
  bool HeldTooLong = false;

  void Reset() {
    std::lock_guard guard(Lock);
    Handles = Destroyed = 0;
    CreateFails = NoList = false;
    Devices.clear();
    Details.clear();
    Result = 1;
    Calls.clear();
    Readings.clear();
    HoldUntil.clear();
    Asked = InFlight = MostInFlight = Answered = 0;
    HeldTooLong = false;
  }
  void Call(const std::string& call) {
    std::lock_guard guard(Lock);
    Calls.push_back(call);
  }
  // Waits until every handle made has been released.
  bool AllReleased() {
    std::unique_lock lock(Lock);
    // The predicate is checked under the lock, and the wait gives up after ten seconds, returning
    // false if releases are still outstanding.
    return Released.wait_for(lock, std::chrono::seconds(10), [this] { return Destroyed == Handles; });
  }
};

// The library's lambdas capture nothing, so the state they share lives here at namespace scope and
// is cleared before each test by Reset.
TFakeSdk Sdk;
// Only this object's address is ever handed out as a handle, so Destroy counts a release only when
// given that address.
int HandleObject;

// A null argument is recorded as "(null)", which keeps it visible in the call record and lets the
// Details lookup go ahead.
std::string Text(const char* text) { return text == nullptr ? "(null)" : text; }

TNolmakLibrary FakeLibrary() {
  TNolmakLibrary library;
  library.Create = [] () -> void* {
    std::lock_guard guard(Sdk.Lock);
    if (Sdk.CreateFails) return nullptr;
    ++Sdk.Handles;
    return &HandleObject;
  };
  library.Destroy = [](void* handle) -> int32_t {
    std::lock_guard guard(Sdk.Lock);
    if (handle == &HandleObject) ++Sdk.Destroyed;
    Sdk.Released.notify_all();
    return 1;
  };
  library.SetLocalIP = [](void*, const char* ip) -> int32_t {
    Sdk.Call("set_local_ip " + Text(ip));
    return 1;
  };
  library.DiscoverAllDevices = [](void*, int32_t timeoutMs, int32_t max, int32_t report) -> int32_t {
    Sdk.Call("discover " + std::to_string(timeoutMs) + " " + std::to_string(max) + " " + std::to_string(report));
    return 1;
  };
  library.LastFoundDevices = [](void*, int32_t* count) -> DiscoveryDev_T* {
    *count = static_cast<int32_t>(Sdk.Devices.size());
    return Sdk.NoList ? nullptr : Sdk.Devices.data();
  };
  library.GetInfo = [](void*, const char* remote, DeviceInfo_T* info, int32_t report) -> int32_t {
    // The call is recorded before the lock below is taken, because Call locks the same mutex
    // itself.
    Sdk.Call("get_info " + Text(remote) + " " + std::to_string(report));
    {
      std::unique_lock lock(Sdk.Lock);
      ++Sdk.Asked;
      // InFlight is raised before any hold, so MostInFlight captures how many requests overlap
      // while some are kept waiting.
      Sdk.MostInFlight = std::max(Sdk.MostInFlight, ++Sdk.InFlight);
      Sdk.InfoChanged.notify_all();
      if (const auto held = Sdk.HoldUntil.find(Text(remote)); held != Sdk.HoldUntil.end())
        if (!Sdk.InfoChanged.wait_for(lock, std::chrono::seconds(1), held->second)) Sdk.HeldTooLong = true;
      --Sdk.InFlight;
      ++Sdk.Answered;
      Sdk.InfoChanged.notify_all();
    }
    const auto found = Sdk.Details.find(Text(remote));
    if (found == Sdk.Details.end()) return 0;  // not reached: the record stays as given
    *info = found->second;
    return 1;
  };
  library.SetNetworkParams = [](void*, const char* remote, const char* iface, const char* ip, const char* netmask,
                                const char* gateway) -> int32_t {
    Sdk.Call("set_network_params " + Text(remote) + " " + Text(iface) + " [" + Text(ip) + "] [" + Text(netmask) +
             "] [" + Text(gateway) + "]");
    return Sdk.Result;
  };
  library.UpdateGPG = [](void*, const char* remote, int32_t port, int32_t timeoutMs, const char* path) -> int32_t {
    Sdk.Call("update_gpg " + Text(remote) + " " + std::to_string(port) + " " + std::to_string(timeoutMs) + " " +
             Text(path));
    return Sdk.Result;
  };
  library.UpdateGPGProgress = [](void*, const char* remote, int32_t port, int32_t timeoutMs, const char* path,
                                 nolmak_update_progress_fn progress, void* user) -> int32_t {
    Sdk.Call("update_gpg " + Text(remote) + " " + std::to_string(port) + " " + std::to_string(timeoutMs) + " " +
             Text(path));
    for (const auto& r : Sdk.Readings)
      if (progress != nullptr) progress(user, r.kind, r.sent, r.total, r.stage, r.percent, 0);
    return Sdk.Result;
  };
  return library;
}

class KordexV2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    TestCoreApplication();
    Sdk.Reset();
  }
  // Every test ends by waiting until each handle the worker threads made has been released.
  void TearDown() override { EXPECT_TRUE(Sdk.AllReleased()) << "a handle was never released"; }

  // Searches through the stand-in, recording each row and whether it came on this thread.
  void Search(const TDeviceCallback& extra = {}) {
    SearchKordexV2Devices(Library, UI, QStringLiteral("198.18.0.1"), [this, extra](const TNetWorkInfo& row) {
      Rows.push_back(row);
      // OnThisThread stays true only if every row arrives on the application's main thread and not
      // on a worker thread.
      OnThisThread = OnThisThread && QThread::currentThread() == QCoreApplication::instance()->thread();
      if (extra) extra(row);
    });
  }

  // Each fixture builds its library from the fake, so its functions are all bound to the lambdas
  // above.
  const TNolmakLibrary Library = FakeLibrary();
  TRecordingUserInterface UI;
  std::vector<TNetWorkInfo> Rows;
  bool OnThisThread = true;
};

TEST_F(KordexV2Test, SearchHandsEveryCameraInTheSdksOrderEachRowAfresh) {
  Sdk.Devices = {Device("10.1.0.9", "00:50:C2:52:00:09", 9, "NINE", {"anpr", "webui"}),
                 Device("10.1.0.3", "00:50:C2:52:00:03", 3, "THREE", {})};
  Sdk.Details["10.1.0.9"] = Details(2, 1, "255.255.0.0", "10.1.0.1");
  // The second camera's information cannot be read: nothing of the first may remain.
  Search();
  ASSERT_EQ(Rows.size(), 2u);
  EXPECT_TRUE(OnThisThread);
  EXPECT_EQ(Rows[0], (TKordexV2Row{"10.1.0.9", "00:50:C2:52:00:09", 9, "NINE", "anpr", true, "255.255.0.0",
                                    "10.1.0.1"}.Info()));
  EXPECT_EQ(Rows[1], (TKordexV2Row{"10.1.0.3", "00:50:C2:52:00:03", 3, "THREE", "", false, "0.0.0.0",
                                    "0.0.0.0"}.Info()));
  // The discovery's handle, then one per information request under way, each bound to the
  // chosen interface; every camera asked once.
  ASSERT_GE(Sdk.Calls.size(), 2u);
  // discover is called with a 1000 ms timeout, at most 4096 devices, and report 0.
  EXPECT_EQ(std::vector<std::string>(Sdk.Calls.begin(), Sdk.Calls.begin() + 2),
            (std::vector<std::string>{"set_local_ip 198.18.0.1", "discover 1000 4096 0"}));
  std::vector<std::string> requests(Sdk.Calls.begin() + 2, Sdk.Calls.end());
  // The information requests run on several threads, so their calls are sorted before being
  // compared.
  std::sort(requests.begin(), requests.end());
  EXPECT_EQ(requests, (std::vector<std::string>{"get_info 10.1.0.3 0", "get_info 10.1.0.9 0",
                                                "set_local_ip 198.18.0.1", "set_local_ip 198.18.0.1"}));
  EXPECT_TRUE(UI.Errors.isEmpty());
}

// The cameras' information is asked of several at once: a camera that keeps its answer back
// holds up no other camera's request, only the rows after its own, which still come in the
// SDK's order; no more requests run at once than the bound.
TEST_F(KordexV2Test, SearchAsksSeveralCamerasAtOnceAndKeepsTheSdksOrder) {
  const struct {
    const char* what;
    int cameras;
    std::function<void(int cameras)> hold;
    int mostAtOnce;  // 0: not looked at
  } cases[] = {
      {"the first camera answers after all the others", 10,
       [](int cameras) { Sdk.HoldUntil["10.1.0.1"] = [cameras] { return Sdk.Answered == cameras - 1; }; }, 0},
      {"every camera waits until the most allowed ask at once", 12,
       [](int cameras) {
         for (int i = 1; i <= cameras; ++i)
           Sdk.HoldUntil["10.1.0." + std::to_string(i)] = [cameras] {
             // Each camera waits until the peak reaches MaxAtOnce or all have been asked, which
             // pushes the overlap right up to the bound; MostInFlight must then equal the bound
             // exactly and never go past it.
             return Sdk.MostInFlight == int(TInfoRequests::MaxAtOnce) || Sdk.Asked == cameras;
           };
       },
       int(TInfoRequests::MaxAtOnce)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset and clearing the rows keep each case separate, since the fixture itself is shared by
    // both cases.
    Sdk.Reset();
    Rows.clear();
    for (int i = 1; i <= c.cameras; ++i) {
      const std::string ip = "10.1.0." + std::to_string(i);
      // The MAC adds a leading zero only for cameras 1 to 9, so each one stays two digits.
      const std::string mac = std::string(i < 10 ? "00:50:C2:52:00:0" : "00:50:C2:52:00:") + std::to_string(i);
      Sdk.Devices.push_back(Device(ip, mac, i, "CAM", {}));
      // Each camera's gateway is its own address, so a row that got another camera's details would
      // fail the check below.
      Sdk.Details[ip] = Details(1, 0, "255.255.0.0", ip);
    }
    c.hold(c.cameras);
    Search();
    EXPECT_FALSE(Sdk.HeldTooLong) << "a camera's answer held up the requests to the others";
    ASSERT_EQ(Rows.size(), std::size_t(c.cameras));
    for (int i = 0; i < c.cameras; ++i) {
      EXPECT_EQ(Rows[i].IPAddress.toStdString(), "10.1.0." + std::to_string(i + 1));
      EXPECT_EQ(Rows[i].Gateway, Rows[i].IPAddress) << "each row with its own camera's information";
    }
    if (c.mostAtOnce > 0) {
      EXPECT_EQ(Sdk.MostInFlight, c.mostAtOnce);
    }
    EXPECT_TRUE(Sdk.AllReleased());
  }
}

TEST_F(KordexV2Test, SearchWithoutCamerasOrWithoutAHandleAddsNoRow) {
  const struct {
    const char* what;
    bool noList, createFails;
  } cases[] = {{"empty list", false, false}, {"no list", true, false}, {"no handle", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sdk.Reset();
    Sdk.NoList = c.noList;
    Sdk.CreateFails = c.createFails;
    Search();
    EXPECT_TRUE(Rows.empty());
    EXPECT_TRUE(Sdk.AllReleased());
  }
}

TEST_F(KordexV2Test, AnErrorOfTheCallbackEndsTheSearchAndReachesTheCaller) {
  Sdk.Devices = {Device("10.1.0.1", "00:50:C2:52:00:01", 1, "ONE", {}),
                 Device("10.1.0.2", "00:50:C2:52:00:02", 2, "TWO", {})};
  // The callback throws on the first row; the exception must travel out of Search to the test.
  EXPECT_THROW(Search([](const TNetWorkInfo&) { throw std::runtime_error("table full"); }), std::runtime_error);
  // Only the row that threw was recorded, so the search stopped before handing over the second
  // camera.
  EXPECT_EQ(Rows.size(), 1u);  // the second camera is not handed over
}

TEST_F(KordexV2Test, UpdateGivesTheSdksResult) {
  const struct {
    int32_t sdk;
    bool createFails, result;
  } cases[] = {{1, false, true}, {0, false, false}, {0x100, false, true}, {1, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sdk);
    Sdk.Reset();
    Sdk.Result = c.sdk;
    Sdk.CreateFails = c.createFails;
    // The path contains a non-ASCII letter and must reach the library exactly as written,
    // alongside port 42000 and a 120000 ms timeout.
    EXPECT_EQ(RunKordexV2Update(Library, UI, QStringLiteral("198.18.0.1"), QStringLiteral("00:50:C2:52:00:01"),
                                QStringLiteral("/tmp/fw é.gpg")),
              c.result);
    if (!c.createFails) {
      EXPECT_EQ(Sdk.Calls, (std::vector<std::string>{"set_local_ip 198.18.0.1",
                                                     "update_gpg 00:50:C2:52:00:01 42000 120000 /tmp/fw é.gpg"}));
    }
    EXPECT_TRUE(Sdk.AllReleased());
  }
}

// Every reading of the library's update reaches the user-interface seam, on its thread, in
// order: the upload's as bytes, the camera's as its stage, an error as what failed.
TEST_F(KordexV2Test, UpdateShowsEachReadingOfTheLibrary) {
  // The percent follows from the bytes: 52 of 1072 is 4.85, shown as 4 %, and 1072 bytes appear as
  // 1.0 KiB.
  Sdk.Readings = {{NOLMAK_UPDATE_UPLOAD, 52, 1072, "", 0},
                  {NOLMAK_UPDATE_UPLOAD, 1072, 1072, "", 0},
                  {NOLMAK_UPDATE_IN_PROGRESS, 0, 0, "flash", 60},
                  {NOLMAK_UPDATE_GET_FEED_ERROR, 0, 0, "Update thread: NTCP_client_stream_get failed", 0},
                  {NOLMAK_UPDATE_FAILED, 0, 0, "", 100}};
  // The update still returns true despite the error and failed readings, because its result comes
  // from the SDK's return value (here 1), not from the readings.
  EXPECT_TRUE(RunKordexV2Update(Library, UI, QStringLiteral("198.18.0.1"), QStringLiteral("00:50:C2:52:00:01"),
                                QStringLiteral("/tmp/fw.gpg")));
  ASSERT_EQ(UI.Readings.size(), 5) << UI.Readings.join('|').toStdString();
  EXPECT_TRUE(UI.Readings[0].startsWith("Uploading 4 % (52 B of 1.0 KiB")) << UI.Readings[0].toStdString();
  EXPECT_TRUE(UI.Readings[1].startsWith("Uploading 100 % (1.0 KiB of 1.0 KiB")) << UI.Readings[1].toStdString();
  // A feedback error is shown as "no feedback:" followed by its text; a failed reading with an
  // empty stage shows "failed" with its percent.
  EXPECT_EQ(UI.Readings.mid(2), (QStringList{"Camera: flash 60 %",
                                             "Camera: no feedback: Update thread: NTCP_client_stream_get failed",
                                             "Camera: failed 100 %"}));
}

TEST_F(KordexV2Test, DoneAndResultStayReadableAfterTheThreadHasFreedItself) {
  std::shared_ptr<const TThreadState> state =
      TUpdateThread::Execute(Library, QStringLiteral("198.18.0.1"), QStringLiteral("00:50:C2:52:00:01"),
                             QStringLiteral("/tmp/fw.gpg"), nullptr);
  ASSERT_TRUE(Sdk.AllReleased());
  // The thread's own reference goes with its object, the last thing it frees.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (state.use_count() > 1 && std::chrono::steady_clock::now() < deadline) QThread::msleep(5);
  ASSERT_EQ(state.use_count(), 1);
  bool result = false;
  EXPECT_TRUE(state->IsDone());
  // GetUpdateResult reports that a result exists and writes it into result, here true from the
  // SDK's 1.
  EXPECT_TRUE(state->GetUpdateResult(result));
  EXPECT_TRUE(result);
}

TEST_F(KordexV2Test, NetworkSettingsSendDhcpOrTheAddressesAndReleaseTheHandle) {
  const struct {
    bool dhcp;
    int32_t sdk;
    bool result;
    const char* call;
  } cases[] = {
      {true, 1, true, "set_network_params 00:50:C2:52:00:01 eth0 [dhcp] [] []"},
      {false, 1, true, "set_network_params 00:50:C2:52:00:01 eth0 [10.0..7] [255.255.0.0] [10.0.0.1]"},
      {false, 0, false, "set_network_params 00:50:C2:52:00:01 eth0 [10.0..7] [255.255.0.0] [10.0.0.1]"},
      {false, 0x100, false, "set_network_params 00:50:C2:52:00:01 eth0 [10.0..7] [255.255.0.0] [10.0.0.1]"},
      {false, 0x101, true, "set_network_params 00:50:C2:52:00:01 eth0 [10.0..7] [255.255.0.0] [10.0.0.1]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    Sdk.Reset();
    Sdk.Result = c.sdk;
    EXPECT_EQ(SetKordexV2NetworkSettings(Library, QStringLiteral("198.18.0.1"), QStringLiteral("00:50:C2:52:00:01"), c.dhcp,
                                         QStringLiteral("10.0..7"), QStringLiteral("255.255.0.0"),
                                         QStringLiteral("10.0.0.1")),
              c.result);
    EXPECT_EQ(Sdk.Calls, (std::vector<std::string>{"set_local_ip 198.18.0.1", c.call}));
    // Each case releases its one handle before returning, whether the SDK reported success or not.
    EXPECT_EQ(Sdk.Destroyed, 1);
  }
  Sdk.Reset();
  Sdk.CreateFails = true;
  EXPECT_FALSE(SetKordexV2NetworkSettings(Library, QStringLiteral("198.18.0.1"), QStringLiteral("00:50:C2:52:00:01"),
                                          true, {}, {}, {}));
  // When Create fails nothing is called, not even set_local_ip.
  EXPECT_TRUE(Sdk.Calls.empty());
}

TEST_F(KordexV2Test, NothingIsCalledThroughALibraryThatIsNotBound) {
  // A default library has no functions bound; every command must notice this before making any
  // call.
  const TNolmakLibrary unbound;
  EXPECT_FALSE(SetKordexV2NetworkSettings(unbound, QStringLiteral("198.18.0.1"), QStringLiteral("00:50:C2:52:00:01"),
                                          true, {}, {}, {}));
  EXPECT_FALSE(RunKordexV2Update(unbound, UI, QStringLiteral("198.18.0.1"), QStringLiteral("00:50:C2:52:00:01"),
                                 QStringLiteral("/tmp/fw.gpg")));
  // A search through an unbound library still returns true but adds no row and makes no call.
  EXPECT_TRUE(SearchKordexV2Devices(unbound, UI, QStringLiteral("198.18.0.1"), [this](const TNetWorkInfo& row) {
    Rows.push_back(row);
  }));
  EXPECT_TRUE(Rows.empty());
  EXPECT_TRUE(Sdk.Calls.empty());
}

}  // namespace
