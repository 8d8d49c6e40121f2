/*
 * Implements the back-ends of the three camera families over each family's own device classes, the
 * capability table that says which commands each family offers, and the base class's defaults,
 * which fail or fall back to a search. Each family's search object is wrapped in TRunOf so that
 * the core sees one TSearchRun, and the blocking Search starts such a run and waits it out on the
 * ui's events. The Make functions build the back-ends. KORDEX V2 asks its library getter at every
 * call, while KORDEX and KIVO carry out commands through hidden forms they own.
 */
#include "core/UCameraBackEnd.h"

#include "base/UProbeWindow.h"
#include "base/UUserInterface.h"
#include "kivo/UKIVO.h"
#include "kordex/UKordexDevices.h"
#include "kordex/UKordexSearch.h"
#include "kordex/UWendaro.h"
#include "kordexv2/UWendaroV2.h"

#include <QCoreApplication>
#include <array>

namespace {

// A family's own search as the core's run.
template <class TSearch>
class TRunOf final : public TSearchRun {
 public:
  // The run owns the family's search, so destroying the run destroys the search.
  explicit TRunOf(std::unique_ptr<TSearch> search) : FSearch(std::move(search)) {}
  bool Running() override { return FSearch->Running(); }
  void Cancel() override { FSearch->Cancel(); }

 private:
  std::unique_ptr<TSearch> FSearch;
};

template <class TSearch>
std::unique_ptr<TSearchRun> RunOf(std::unique_ptr<TSearch> search) {
  return std::make_unique<TRunOf<TSearch>>(std::move(search));
}

// The blocking search: the same run, waited for on this thread's events.
void RunToEnd(TSearchRun& run, TUserInterface& ui, const TCancelled& cancelled) {
  // Running serves as the condition that keeps the wait going, and Cancel is what cuts the run
  // short when cancelled() says so.
  WaitUntilOver(ui, [&] { return run.Running(); }, [&] { run.Cancel(); }, cancelled);
}

const std::array<TFamilyCapabilities, 4>& Table() {
  // Built once, on the first call. The rows are indexed by the family values, so each of the four
  // values must lie below 4. The ANPR_ANY row keeps every default and so offers nothing.
  static const std::array<TFamilyCapabilities, 4> table = [] {
    std::array<TFamilyCapabilities, 4> t;
    t[ANPR_ANY].Family = ANPR_ANY;

    TFamilyCapabilities& kordex = t[ANPR_KORDEX];
    kordex.Family = ANPR_KORDEX;
    kordex.NetworkSettings = true;
    kordex.HostName = true;
    kordex.RebootAfterSettings = true;
    kordex.WebPageUpdate = true;
    kordex.Reboot = true;
    kordex.FollowTimeoutMs = 110000;  // "may take up to 110 seconds"

    TFamilyCapabilities& v2 = t[ANPR_KORDEX_V2];
    v2.Family = ANPR_KORDEX_V2;
    v2.NetworkSettings = true;
    v2.Update = true;
    v2.Reboot = true;
    // QT_TRANSLATE_NOOP only marks the literal for translation and stores it untranslated;
    // UpdateQuestionText translates it at use under the same "CameraBackEnd" context.
    v2.UpdateQuestion = QT_TRANSLATE_NOOP("CameraBackEnd", "Update will take a few minutes. Update now?");
    v2.FollowTimeoutMs = 120000;  // the update job's time-out

    TFamilyCapabilities& kivo = t[ANPR_KIVO];
    kivo.Family = ANPR_KIVO;
    kivo.WebPageSettings = true;
    kivo.Update = true;
    kivo.UpdateNeedsLogin = true;
    kivo.UpdateQuestion = QT_TRANSLATE_NOOP("CameraBackEnd", "Update will take several minutes. Update now?");
    kivo.FollowTimeoutMs = 3600000;  // the time-out of each tool run of the update
    return t;
  }();
  return table;
}

// KORDEX: the commands' message transport bound to the interface at each use; every search
// has a transport of its own, so that searches on several interfaces run side by side. The
// back-end outlives its runs.
class TKordexBackEnd final : public TCameraBackEnd {
 public:
  // FKordex is built on FWendaro, so FWendaro must stay declared before FKordex for it to exist at
  // that point.
  explicit TKordexBackEnd(TUserInterface& ui) : FUI(ui), FWendaro(ui), FKordex(FWendaro, ui, {}) {}

  TANPRType Family() const override { return ANPR_KORDEX; }

  void Search(const QString& localAddress, const TDeviceCallback& sink, const TCancelled& cancelled) override {
    // The temporary run lives to the end of this statement, which covers the whole wait.
    RunToEnd(*StartSearch(localAddress, sink), FUI, cancelled);
  }

  std::unique_ptr<TSearchRun> StartSearch(const QString& localAddress, const TDeviceCallback& sink) override {
    return RunOf(FKordex.StartSearch(localAddress, sink));
  }

  // A search would forget the address of every camera that the round, cut short once the
  // followed camera answers, did not hear again, and commands to those would fail.
  void FollowRound(const QString& localAddress, const TNetWorkInfo& camera, const TDeviceCallback& sink,
                   const TCancelled& cancelled) override {
    RunToEnd(*RunOf(FKordex.StartFollowRound(localAddress, camera.MACAddress, sink)), FUI, cancelled);
  }

  TStepResult ApplyNetworkSettings(const QString& localAddress, const QString& mac,
                                   const TNetWorkInfo& settings) override {
    // One back-end serves several interfaces, so every command first points the transport at the
    // interface it is given.
    FWendaro.SetLocalAddress(localAddress);
    if (FKordex.WriteKordexNetworkSettings(mac, settings)) return TStepResult::Ok();
    return TStepResult::Failed(QCoreApplication::translate("CameraBackEnd", "Error: failed to write network settings"));
  }

  // Settings written with the reboot declined wait in device.ini: the reboot applies them.
  QString AddressAfterReboot(const QString& localAddress, const TNetWorkInfo& camera) override {
    FWendaro.SetLocalAddress(localAddress);
    if (const std::optional<QString> address = FKordex.AddressAfterReboot(camera.MACAddress)) return *address;
    // Without settings waiting for the reboot, this falls back to the base rule: empty for DHCP,
    // else the current address.
    return TCameraBackEnd::AddressAfterReboot(localAddress, camera);
  }

  TStepResult Reboot(const QString& localAddress, const QString& mac) override {
    FWendaro.SetLocalAddress(localAddress);
    // The family shows the reboot notice or the camera's error itself.
    return FKordex.RebootKordexDevice(mac) ? TStepResult::Ok() : TStepResult::Failed();
  }

 private:
  TUserInterface& FUI;
  TFormWendaro FWendaro;  // never shown
  TKordexDevices FKordex;
};

class TKordexV2BackEnd final : public TCameraBackEnd {
 public:
  TKordexV2BackEnd(TUserInterface& ui, std::function<const TNolmakLibrary&()> library, TKordexV2UpdateRunner update)
      : FUI(ui), FLibrary(std::move(library)), FUpdate(std::move(update)) {}

  TANPRType Family() const override { return ANPR_KORDEX_V2; }

  // The discovery thread's window is fixed; a cancelled run hands over nothing more.
  void Search(const QString& localAddress, const TDeviceCallback& sink, const TCancelled& cancelled) override {
    RunToEnd(*StartSearch(localAddress, sink), FUI, cancelled);
  }

  std::unique_ptr<TSearchRun> StartSearch(const QString& localAddress, const TDeviceCallback& sink) override {
    return RunOf(std::make_unique<TKordexV2Search>(FLibrary(), localAddress, sink));
  }

  TStepResult ApplyNetworkSettings(const QString& localAddress, const QString& mac,
                                   const TNetWorkInfo& settings) override {
    // The host name is not passed, which matches the V2 row's HostName being false.
    if (SetKordexV2NetworkSettings(FLibrary(), localAddress, mac, settings.DHCP, settings.IPAddress,
                                   settings.NetMask, settings.Gateway))
      return TStepResult::Ok();
    return TStepResult::Failed(QCoreApplication::translate("CameraBackEnd", "Error: failed to set network settings"));
  }

  TStepResult Reboot(const QString& localAddress, const QString& mac) override {
    if (RebootKordexV2Device(FLibrary(), localAddress, mac)) return TStepResult::Ok();
    return TStepResult::Failed(QCoreApplication::translate("CameraBackEnd", "Error: failed to reboot device"));
  }

  QString ReadFirmware(const QString& localAddress, const TNetWorkInfo& camera) override {
    // The image version is read at the camera's IP address, whereas the other commands go by MAC.
    return ReadKordexV2ImageVersion(FLibrary(), localAddress, camera.IPAddress);
  }

  TStepResult Update(const QString& localAddress, const TNetWorkInfo& camera, const QString& file,
                     const TPuttyInfo&, TUserInterface& shownBy) override {
    shownBy.ShowBusy(QCoreApplication::translate("CameraBackEnd", "Update busy. This will take few minutes"));
    bool ok = false;
    try {
      // An injected runner takes precedence and receives only the MAC and the file.
      ok = FUpdate ? FUpdate(camera.MACAddress, file)
                   : RunKordexV2Update(FLibrary(), shownBy, localAddress, camera.MACAddress, file);
    } catch (const std::exception&) {
      ok = false;  // whatever went wrong, the update did not happen: the user is told so
    }
    shownBy.HideBusy();
    return ok ? TStepResult::Ok() : TStepResult::Failed(QCoreApplication::translate("CameraBackEnd", "Error: failed to update OS"));
  }

 private:
  TUserInterface& FUI;
  std::function<const TNolmakLibrary&()> FLibrary;
  TKordexV2UpdateRunner FUpdate;
};

class TKIVOBackEnd final : public TCameraBackEnd {
 public:
  // The host key file is set on the form after it has been constructed.
  TKIVOBackEnd(TUserInterface& ui, const QString& hostKeyFile) : FUI(ui), FKIVO(ui) { FKIVO.HostKeyFile = hostKeyFile; }

  TANPRType Family() const override { return ANPR_KIVO; }

  void Search(const QString& localAddress, const TDeviceCallback& sink, const TCancelled& cancelled) override {
    RunToEnd(*StartSearch(localAddress, sink), FUI, cancelled);
  }

  std::unique_ptr<TSearchRun> StartSearch(const QString& localAddress, const TDeviceCallback& sink) override {
    // Each search gets a TKIVOSearch of its own, which listens for answers for AnswerWindowMs (1.5
    // s).
    return RunOf(std::make_unique<TKIVOSearch>(localAddress, AnswerWindowMs, sink));
  }

  TStepResult Update(const QString&, const TNetWorkInfo& camera, const QString& file,
                     const TPuttyInfo& login, TUserInterface& shownBy) override {
    // The login is copied so that the caller's copy stays untouched, and its host is replaced by
    // where the camera answers now.
    TPuttyInfo info = login;
    info.Host = camera.IPAddress;
    info.MACAddress = camera.MACAddress;  // the host key is pinned to the camera, not its address
    // The family shows its outcome itself.
    return FKIVO.UpdateDevice(info, file, &shownBy) ? TStepResult::Ok() : TStepResult::Failed();
  }

 private:
  static constexpr int AnswerWindowMs = 1500;
  TUserInterface& FUI;
  TFormKIVO FKIVO;  // never shown
};

}  // namespace

QString TFamilyCapabilities::UpdateQuestionText() const {
  // An empty UpdateQuestion, as in the KORDEX and ANPR_ANY rows, translates to empty text.
  return QCoreApplication::translate("CameraBackEnd", UpdateQuestion);
}

const TFamilyCapabilities& CapabilitiesOf(std::int32_t family) {
  const auto& table = Table();
  // A negative value or a value of 4 or more gets the ANPR_ANY row; for example, 7 gives the empty
  // row. The cast to size_t happens only after the check that the value is not negative.
  return family >= 0 && std::size_t(family) < table.size() ? table[std::size_t(family)] : table[ANPR_ANY];
}

const std::vector<TANPRType>& SearchOrder() {
  // ANPR_ANY is left out, since its row offers nothing.
  static const std::vector<TANPRType> order{ANPR_KORDEX, ANPR_KORDEX_V2, ANPR_KIVO};
  return order;
}

// The pointer to member picks one flag: FamiliesWith(&TFamilyCapabilities::Update) gives KORDEX
// V2, then KIVO.
std::vector<TANPRType> FamiliesWith(bool TFamilyCapabilities::*capability) {
  std::vector<TANPRType> families;
  for (TANPRType family : SearchOrder())
    if (CapabilitiesOf(family).*capability) families.push_back(family);
  return families;
}

namespace {
// Stands for a run that has already ended, which the default StartSearch returns.
class TFinishedRun final : public TSearchRun {
 public:
  bool Running() override { return false; }
  void Cancel() override {}
};
}  // namespace

// The default blocks: Search runs here to its end with an empty cancel test, so the caller's first
// Running() already says false.
std::unique_ptr<TSearchRun> TCameraBackEnd::StartSearch(const QString& localAddress, const TDeviceCallback& sink) {
  Search(localAddress, sink, {});
  return std::make_unique<TFinishedRun>();
}

TStepResult TCameraBackEnd::ApplyNetworkSettings(const QString&, const QString&, const TNetWorkInfo&) {
  // The default steps fail with no error text.
  return TStepResult::Failed();
}

TStepResult TCameraBackEnd::Reboot(const QString&, const QString&) { return TStepResult::Failed(); }

// Gives the firmware version that the camera's search answer carried.
QString TCameraBackEnd::ReadFirmware(const QString&, const TNetWorkInfo& camera) { return camera.Firmware; }

void TCameraBackEnd::FollowRound(const QString& localAddress, const TNetWorkInfo&, const TDeviceCallback& sink,
                                 const TCancelled& cancelled) {
  // By default a follow round is a whole search.
  Search(localAddress, sink, cancelled);
}

QString TCameraBackEnd::AddressAfterReboot(const QString&, const TNetWorkInfo& camera) {
  // A DHCP camera may come back anywhere, so no address is given for it.
  return camera.DHCP ? QString() : camera.IPAddress;
}

TStepResult TCameraBackEnd::Update(const QString&, const TNetWorkInfo&, const QString&, const TPuttyInfo&,
                                   TUserInterface&) {
  return TStepResult::Failed();
}

// Each back-end keeps a reference to ui, so ui must outlive it.
std::unique_ptr<TCameraBackEnd> MakeKordexBackEnd(TUserInterface& ui) { return std::make_unique<TKordexBackEnd>(ui); }

std::unique_ptr<TCameraBackEnd> MakeKordexV2BackEnd(TUserInterface& ui,
                                                    std::function<const TNolmakLibrary&()> library,
                                                    TKordexV2UpdateRunner update) {
  return std::make_unique<TKordexV2BackEnd>(ui, std::move(library), std::move(update));
}

std::unique_ptr<TCameraBackEnd> MakeKIVOBackEnd(TUserInterface& ui, const QString& hostKeyFile) {
  return std::make_unique<TKIVOBackEnd>(ui, hostKeyFile);
}
