// The KORDEX message transport: one UDP socket on the chosen interface that broadcasts
// requests to port 1003 and collects the cameras' answers. A window object that is never shown.
#pragma once

#include "kordex/UWendaroAnswer.h"
#include "kordex/UWendaroMsg.h"
#include "base/UTypes.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <vector>

class QUdpSocket;
class TUserInterface;

// Binds the socket to the interface address (empty: every interface) on any port. Throws
// std::runtime_error naming the address when it is no IPv4 address or cannot be bound.
void BindKordexSocket(QUdpSocket& socket, const QString& localAddress);
// Broadcasts the datagrams of one message to the cameras' port. Throws std::runtime_error
// when one cannot be sent whole.
void SendKordexDatagrams(QUdpSocket& socket, const std::vector<QByteArray>& datagrams);

class TFormWendaro final : public QObject {
  Q_OBJECT
 public:
  static constexpr quint16 KordexPort = 1003;
  static constexpr int WaitMs = 100;
  // No exchange outlasts this, counted from the request: a camera that keeps sending (pieces
  // or whole answers) must not hold the search or a command open.
  static constexpr int ExchangeLimitMs = 3000;

  explicit TFormWendaro(TUserInterface& ui, QObject* parent = nullptr);

  // Closes the socket and sets the address it binds to, so that the next send opens it on
  // that interface. An empty text binds to every interface.
  void SetLocalAddress(const QString& address);
  const QString& LocalAddress() const { return FLocalAddress; }

  // Sends the message to the camera of the MAC text (every camera when empty) and collects
  // answers until countDown waits of 100 ms in a row stay empty, or ExchangeLimitMs after the
  // request. False when no complete answer arrived; else the callback's result for the last one
  // (true without a callback). With fromAddress (an IPv4 address, not 0) only datagrams from that address whose
  // header names the target MAC are taken: the addressed camera's own. Throws
  // std::runtime_error when the socket cannot be bound or the request cannot be sent.
  bool ExchangeMessage(const QString& targetMac, const TReplyCallback& callback, int countDown,
                       const TWendaroMsg& message, quint32 fromAddress = 0);

  // The IPv4 address that sent the answer being handed to the callback.
  quint32 AnswerAddress() const { return quint32(FAnswer.Sender() >> 16); }

 private:
  void Send(const std::vector<QByteArray>& datagrams);
  // Waits up to 100 ms (never past the deadline) for a datagram that the answer buffer takes;
  // datagrams it drops, or that the filter refuses, do not end the wait, so stray traffic
  // cannot stretch an exchange.
  bool WaitForPiece(TWendaroAnswerBuffer::TFeed& feed, const QDeadlineTimer& exchangeEnd);

  TUserInterface& FUI;
  QUdpSocket* UDPClient1;
  QString FLocalAddress;
  TWendaroAnswerBuffer FAnswer;
  std::vector<char> FReceiveBuffer;
  bool FExchanging = false;
  // The sender filter of the exchange under way: address 0 takes every sender.
  quint32 FFromAddress = 0;
  QByteArray FFromTarget;
};
