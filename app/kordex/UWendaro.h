// The KORDEX message transport: one UDP socket on the chosen interface that broadcasts
// requests to port 1003 and collects the cameras' answers. A window object that is never shown.
#pragma once

#include "kordex/UWendaroAnswer.h"
#include "kordex/UWendaroMsg.h"
#include "shell/UTypes.h"

#include <QObject>
#include <vector>

class QUdpSocket;
class TUserInterface;

// The answer buffer as ExchangeMessage hands it out: the most recent complete answer.
struct TWendaroAnswer final {
  const unsigned char* Data = nullptr;
  int Length = 0;
};

class TFormWendaro final : public QObject {
  Q_OBJECT
 public:
  static constexpr quint16 KordexPort = 1003;
  static constexpr int WaitMs = 100;

  explicit TFormWendaro(TUserInterface& ui, QObject* parent = nullptr);

  // Closes the socket and sets the address it binds to, so that the next send opens it on
  // that interface. An empty text binds to every interface.
  void SetLocalAddress(const QString& address);

  // Sends the message to the camera of the MAC text (every camera when empty) and collects
  // answers until countDown waits of 100 ms in a row stay empty. False when no complete answer
  // arrived; else the callback's result for the last one (true without a callback). answer
  // (when given) receives the answer buffer once an answer is complete. Throws
  // std::runtime_error when the socket cannot be bound or the request cannot be sent.
  bool ExchangeMessage(const QString& targetMac, const TReplyCallback& callback, int countDown,
                       TWendaroAnswer* answer, const TWendaroMsg& message);

 private:
  void Send(const std::vector<QByteArray>& datagrams);
  // Waits up to 100 ms for a datagram that the answer buffer takes; datagrams it drops do not
  // end the wait, so stray traffic cannot stretch an exchange.
  bool WaitForPiece(TWendaroAnswerBuffer::TFeed& feed);

  TUserInterface& FUI;
  QUdpSocket* UDPClient1;
  QString FLocalAddress;
  TWendaroAnswerBuffer FAnswer;
  std::vector<char> FReceiveBuffer;
  bool FExchanging = false;
};
