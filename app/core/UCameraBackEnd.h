// One shape for every camera family: what the core asks of a family's back-end, and the table
// of which family offers which command. The control rules, the core and the command line all
// read that table, so a family's commands are written down once.
#pragma once

#include "base/UTypes.h"
#include "kivo/UPutty.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// What a family offers. A family that is not known (a row of value ANPR_ANY) offers nothing.
struct TFamilyCapabilities final {
  TANPRType Family = ANPR_ANY;
  bool NetworkSettings = false;    // its network settings are applied from the settings panel
  bool HostName = false;           // the host name is among them
  bool RebootAfterSettings = false;  // new settings take effect after a reboot the user is offered
  bool WebPageSettings = false;    // its network settings are changed on its web page instead
  bool Update = false;             // its firmware is updated from a file
  bool UpdateNeedsLogin = false;   // the update logs in with the SSH user and password
  bool WebPageUpdate = false;      // its firmware is updated on its web page instead
  bool Reboot = false;             // it reboots on request
  // Asked before the update starts; in the user's language through UpdateQuestionText().
  const char* UpdateQuestion = "";
  QString UpdateQuestionText() const;
  // How long the camera is followed after it went away (an update or a reboot) before it
  // counts as not back: the documented reboot time, else the update's own time-out.
  int FollowTimeoutMs = 0;
};

// The row of the family value; the empty row for ANPR_ANY and any value that is no family.
const TFamilyCapabilities& CapabilitiesOf(std::int32_t family);
// The families, in the order in which a search of every family runs them.
const std::vector<TANPRType>& SearchOrder();
// The families that offer the capability, in search order.
std::vector<TANPRType> FamiliesWith(bool TFamilyCapabilities::*capability);

// A step of a back-end: done, or failed with the error text the user is shown. A step that
// shows its own outcome (the KORDEX reboot, the KIVO update) leaves the text empty.
struct TStepResult final {
  bool Done = false;
  QString Error;
  static TStepResult Ok() { return {true, {}}; }
  static TStepResult Failed(const QString& error = {}) { return {false, error}; }
};

class TUserInterface;

// Asked between the waits of a search: true ends it early.
using TCancelled = std::function<bool()>;

// A search under way. Its answer window runs on the events of the thread that started it:
// the caller waits for events (TUserInterface::WaitForEvents) and asks Running() between the
// waits, so that several searches, of several families and interfaces, run side by side.
class TSearchRun {
 public:
  virtual ~TSearchRun() = default;
  // Does the work that is due (reading answers, a resent probe, the end of the window); false
  // once the window has ended, after which no camera reaches the sink.
  virtual bool Running() = 0;
  // Ends the window early.
  virtual void Cancel() = 0;
};

class TCameraBackEnd {
 public:
  virtual ~TCameraBackEnd() = default;
  virtual TANPRType Family() const = 0;

  // Searches from the local interface address; every camera that answers reaches the sink on
  // this thread, until the family's answer window ends or cancelled() says so. A search that
  // cannot start throws std::runtime_error with the text for the user.
  virtual void Search(const QString& localAddress, const TDeviceCallback& sink, const TCancelled& cancelled) = 0;
  // Starts a search from the local interface address and returns at once; cameras reach the
  // sink on this thread while the caller waits for events. A search that cannot start throws
  // std::runtime_error. By default the whole search runs here and the run is already over.
  virtual std::unique_ptr<TSearchRun> StartSearch(const QString& localAddress, const TDeviceCallback& sink);
  // One round of a follow: the cameras that answer reach the sink, as in a search, until the
  // family's answer window ends or cancelled() says so. A family may ask for the camera alone
  // and must leave what the last search learnt of the others. By default a search.
  virtual void FollowRound(const QString& localAddress, const TNetWorkInfo& camera, const TDeviceCallback& sink,
                           const TCancelled& cancelled);
  // The capabilities say which of these a family offers; the others fail.
  virtual TStepResult ApplyNetworkSettings(const QString& localAddress, const QString& mac,
                                           const TNetWorkInfo& settings);
  virtual TStepResult Reboot(const QString& localAddress, const QString& mac);
  // The firmware version the camera reports now; by default what its search answer carried.
  virtual QString ReadFirmware(const QString& localAddress, const TNetWorkInfo& camera);
  // Where the camera will answer after its next reboot, asked before it reboots: a fixed
  // address, or empty for one that takes its address from DHCP and may come back anywhere.
  // By default where the search found it; a family that keeps settings written for the next
  // reboot says where those put it.
  virtual QString AddressAfterReboot(const QString& localAddress, const TNetWorkInfo& camera);
  // Sends the file to the camera; login is used by a family whose update needs one. What the
  // update shows goes to `shownBy` (the update's log).
  virtual TStepResult Update(const QString& localAddress, const TNetWorkInfo& camera, const QString& file,
                             const TPuttyInfo& login, TUserInterface& shownBy);
};

class TNolmakLibrary;

// The three families' back-ends, wrapping each family's own operations.
std::unique_ptr<TCameraBackEnd> MakeKordexBackEnd(TUserInterface& ui);
// The KORDEX V2 update of one camera: true on success.
using TKordexV2UpdateRunner = std::function<bool(const QString& mac, const QString& file)>;
// The library is asked for at each use: it is bound after start-up. The update runs the
// library's update thread unless a runner stands in for it.
std::unique_ptr<TCameraBackEnd> MakeKordexV2BackEnd(TUserInterface& ui,
                                                    std::function<const TNolmakLibrary&()> library,
                                                    TKordexV2UpdateRunner update = {});
// The cameras' SSH host keys are recorded in, and held to, hostKeyFile (empty: none).
std::unique_ptr<TCameraBackEnd> MakeKIVOBackEnd(TUserInterface& ui, const QString& hostKeyFile = {});
