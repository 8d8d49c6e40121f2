// KIVO cameras: discovery by one multicast greeting, and the firmware update over SSH.
// A window object that is never shown; it lives for the whole run.
#pragma once

#include "kivo/UPutty.h"
#include "base/UTypes.h"
#include "base/UUserInterface.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUdpSocket>

class TFormKIVO final : public QObject {
  Q_OBJECT
 public:
  explicit TFormKIVO(TUserInterface& ui, QObject* parent = nullptr);

  // Sends the greeting from the interface address (empty: any) and opens the answer window
  // for windowMs; every answer in it reaches the callback. A socket that cannot be bound or
  // a greeting that cannot be sent throws std::runtime_error, and no window is open then.
  void StartSearch(const QString& address, int windowMs, TDeviceCallback callback);
  bool IsSearching() const;
  void StopSearch();
  void OnTimeout();
  // One answer datagram and its sender; an empty datagram is no answer.
  void UDPRXUDPRead(QByteArrayView datagram, const QHostAddress& sender);

  // Logs in, copies the update script to the camera, stops its ANPR service when it runs,
  // runs the script and starts the service again; the outcome is shown in a message box.
  // The password reaches the tools through a file in a private folder, removed at the end.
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
  void ReadAnswers();

  TUserInterface& FUI;
  TUserInterface* FUpdateUI = nullptr;  // while an update runs: what shows it
  QUdpSocket UDPRX;
  QTimer Timer1;
  TDeviceCallback FDeviceCallback;
  TNetWorkInfo FAnswer;  // reused for every answer; the callee copies what it keeps
};

// One answer as a camera record: family KIVO, the sender's address, and the serial number,
// MAC address and model from their lines (a one-line answer is the description as it is).
TNetWorkInfo ParseKIVOAnswer(QByteArrayView datagram, const QString& senderAddress);
