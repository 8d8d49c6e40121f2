// KIVO cameras: discovery by one multicast greeting, and the firmware update over SSH.
// A window object that is never shown; it lives for the whole run.
#pragma once

#include "kivo/UPutty.h"
#include "base/UProbeWindow.h"
#include "base/UTypes.h"
#include "base/UUserInterface.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUdpSocket>
#include <memory>
#include <vector>

// One KIVO search from one interface: a socket of its own sends the greeting at the probe
// times and takes the answers until the window ends, so that searches on several interfaces
// run side by side on the events of the thread that started them.
class TKIVOSearch final : public QObject {
  Q_OBJECT
 public:
  // Sends the greeting from the interface address (empty: any) and opens the answer window
  // for windowMs. A socket that cannot be bound or a greeting that cannot be sent throws
  // std::runtime_error.
  TKIVOSearch(const QString& address, int windowMs, TDeviceCallback callback);

  // Reads the answers waiting (each reaches the callback), sends a greeting that is due and
  // ends the window when its time has come; false once it has ended.
  bool Running();
  void Cancel();
  // One answer datagram and its sender; an empty datagram is no answer, and one that its
  // sender gave before in this search (an answer to a repeated greeting) is no new answer.
  void Take(QByteArrayView datagram, const QHostAddress& sender);

 private:
  void Send();
  void ArmWake();

  int FWindowMs;
  TDeviceCallback FCallback;
  QUdpSocket FSocket;
  std::vector<char> FBuffer;
  TProbeSchedule FProbes;
  QElapsedTimer FClock;
  QTimer FWake;
  bool FOver = false;
  // Sender and hash of the bytes of each answer taken: small, also when a sender floods.
  QSet<QPair<quint32, size_t>> FTaken;
  TNetWorkInfo FAnswer;  // reused for every answer; the callee copies what it keeps
};

class TFormKIVO final : public QObject {
  Q_OBJECT
 public:
  explicit TFormKIVO(TUserInterface& ui, QObject* parent = nullptr);

  // Sends the greeting from the interface address (empty: any) and opens the answer window
  // for windowMs; every answer in it reaches the callback while the caller waits for events
  // and asks IsSearching. A socket that cannot be bound or a greeting that cannot be sent
  // throws std::runtime_error, and no window is open then.
  void StartSearch(const QString& address, int windowMs, TDeviceCallback callback);
  // Also reads the answers waiting and sends a greeting that is due.
  bool IsSearching();
  void StopSearch();
  // One answer datagram and its sender, taken by the search under way (TKIVOSearch::Take).
  void UDPRXUDPRead(QByteArrayView datagram, const QHostAddress& sender);

  // Logs in, copies the update script to the camera, stops its ANPR service when it runs,
  // runs the script and starts the service again; the outcome is shown in a message box.
  // The password reaches the tools through a file in a private folder, removed at the end.
  // An update stopped by the user (TProcessesStopped) after it stopped the service starts it
  // again, within a few seconds, before the stop goes on to the caller.
  // The camera is held to the host key recorded for it; on first contact the key it shows is
  // recorded. A changed key is refused before the password is sent, unless the user accepts it.
  // A missing tool file throws std::runtime_error "Cannot find file <path>" after the busy
  // window has closed.
  // `ui`, when given, shows this update instead of the object's own (the update's log).
  bool UpdateDevice(TPuttyInfo info, QString updateFile, TUserInterface* ui = nullptr);
  // One progress line of the busy window from a tool's new output, then pending events.
  void AppendProgress(const QString& output, const QString& errorOutput);

  // Where the cameras' SSH host keys are recorded; empty: none is recorded or held to.
  QString HostKeyFile;

 private:
  TUserInterface& FUI;
  TUserInterface* FUpdateUI = nullptr;  // while an update runs: what shows it
  std::unique_ptr<TKIVOSearch> FSearch;
};

// One answer as a camera record: family KIVO, the sender's address, and the serial number,
// MAC address and model from their lines (a one-line answer is the description as it is).
TNetWorkInfo ParseKIVOAnswer(QByteArrayView datagram, const QString& senderAddress);
