// One KORDEX discovery from one interface: a socket and an answer buffer of its own, so that
// searches on several interfaces run side by side, on the events of the thread that started
// them. The request goes at the probe times; answers are taken until about one second passes
// without a new one, and never longer than the transport's exchange limit.
#pragma once

#include "base/UProbeWindow.h"
#include "kordex/UWendaroAnswer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class QUdpSocket;

class TKordexSearch final : public QObject {
  Q_OBJECT
 public:
  // One complete answer and the IPv4 address it came from; true when it brought news (a
  // camera not seen before in this search). Only news keeps the window open: a camera that
  // answers the repeated request again does not.
  using TAnswerTaker = std::function<bool(const unsigned char* answer, int length, quint32 from)>;

  // One line for the user about the search, which goes on.
  using TWarning = std::function<void(const QString& line)>;

  // Binds to the interface address (empty: every interface) and sends the first request.
  // Throws std::runtime_error when the socket cannot be bound or the first request not sent;
  // a repeated request that cannot be sent is told to warn, once, and the search goes on with
  // the answers to the requests that went out. held is kept until the search ends.
  TKordexSearch(const QString& localAddress, TAnswerTaker take, std::shared_ptr<void> held = {},
                TWarning warn = {});
  ~TKordexSearch() override;

  // Reads the answers waiting, sends a request that is due and ends the window when its
  // time has come; false once it has ended.
  bool Running();
  void Cancel();

 private:
  void ReadAnswers();
  void Send();
  void SendAgain();
  void End();
  void ArmWake();

  QUdpSocket* FSocket;
  TAnswerTaker FTake;
  std::shared_ptr<void> FHeld;
  TWarning FWarn;
  QString FLocalAddress;
  bool FWarned = false;
  TWendaroAnswerBuffer FAnswer;
  std::vector<char> FBuffer;
  TProbeSchedule FProbes;
  QElapsedTimer FClock;
  qint64 FLastAnswerMs = 0;  // the window's silence is counted from here: the last news
  QTimer FWake;
  bool FOver = false;
};
