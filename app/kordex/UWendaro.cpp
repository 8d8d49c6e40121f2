#include "kordex/UWendaro.h"

#include "base/UUserInterface.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QUdpSocket>
#include <algorithm>
#include <stdexcept>

namespace {

constexpr int ReceiveBufferSize = 1048575;

}  // namespace

void BindKordexSocket(QUdpSocket& socket, const QString& localAddress) {
  const QHostAddress local = localAddress.isEmpty() ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(localAddress);
  // An address that does not parse must not quietly become every interface.
  if (local.protocol() != QAbstractSocket::IPv4Protocol)
    throw std::runtime_error(
        QCoreApplication::translate("Wendaro", "Cannot open the KORDEX socket on %1: not an IPv4 address").arg(localAddress).toStdString());
  if (!socket.bind(local, 0))
    throw std::runtime_error(QCoreApplication::translate("Wendaro", "Cannot open the KORDEX socket on %1: %2")
                                 .arg(local.toString(), socket.errorString())
                                 .toStdString());
}

void SendKordexDatagrams(QUdpSocket& socket, const std::vector<QByteArray>& datagrams) {
  for (const QByteArray& d : datagrams) {
    if (socket.writeDatagram(d, QHostAddress(QHostAddress::Broadcast), TFormWendaro::KordexPort) != d.size())
      throw std::runtime_error(
          QCoreApplication::translate("Wendaro", "Cannot send the KORDEX request: %1").arg(socket.errorString()).toStdString());
  }
}

TFormWendaro::TFormWendaro(TUserInterface& ui, QObject* parent)
    : QObject(parent), FUI(ui), UDPClient1(new QUdpSocket(this)), FReceiveBuffer(ReceiveBufferSize) {
  setObjectName(QStringLiteral("FormWendaro"));
  UDPClient1->setObjectName(QStringLiteral("UDPClient1"));
  // Datagrams on the camera network go straight out, never through a proxy the system
  // names; asking the system for one also starts a thread of Qt's that outlives the search.
  UDPClient1->setProxy(QNetworkProxy::NoProxy);
}

void TFormWendaro::SetLocalAddress(const QString& address) {
  UDPClient1->close();
  FLocalAddress = address;
}

void TFormWendaro::Send(const std::vector<QByteArray>& datagrams) {
  if (UDPClient1->state() != QAbstractSocket::BoundState) BindKordexSocket(*UDPClient1, FLocalAddress);
  SendKordexDatagrams(*UDPClient1, datagrams);
}

bool TFormWendaro::WaitForPiece(TWendaroAnswerBuffer::TFeed& feed, const QDeadlineTimer& exchangeEnd) {
  const QDeadlineTimer deadline = std::min(QDeadlineTimer(WaitMs), exchangeEnd);
  for (;;) {
    while (UDPClient1->hasPendingDatagrams()) {
      QHostAddress from;
      quint16 port = 0;
      const qint64 n = UDPClient1->readDatagram(FReceiveBuffer.data(), qint64(FReceiveBuffer.size()), &from, &port);
      if (n < 0) break;
      const auto* datagram = reinterpret_cast<const unsigned char*>(FReceiveBuffer.data());
      if (FFromAddress == 0 || DatagramFrom(from.toIPv4Address(), datagram, n, FFromAddress, FFromTarget)) {
        // Cameras answer at the same time: each one's pieces are joined apart from the others'.
        const quint64 sender = quint64(from.toIPv4Address()) << 16 | port;
        feed = FAnswer.Feed(sender, datagram, n);
        if (feed != TWendaroAnswerBuffer::TFeed::Dropped) return true;
      }
      // A stream of datagrams that count for nothing must not keep the wait from ending.
      if (deadline.hasExpired()) return false;
    }
    if (deadline.hasExpired()) return false;
    FUI.WaitForEvents(int(deadline.remainingTime()));
  }
}

bool TFormWendaro::ExchangeMessage(const QString& targetMac, const TReplyCallback& callback, int countDown,
                                   const TWendaroMsg& message, quint32 fromAddress) {
  // The socket and the answer buffer are shared: an exchange never starts inside another.
  if (FExchanging) return false;
  FExchanging = true;
  struct TEnd {
    bool& flag;
    ~TEnd() { flag = false; }
  } end{FExchanging};

  // Answers left over from an earlier exchange belong to nobody now.
  while (UDPClient1->state() == QAbstractSocket::BoundState && UDPClient1->hasPendingDatagrams())
    UDPClient1->readDatagram(nullptr, 0);
  FAnswer.Restart();
  FFromAddress = fromAddress;
  FFromTarget = TargetBytes(targetMac);
  Send(BuildDatagrams(message, targetMac));
  const QDeadlineTimer exchangeEnd(ExchangeLimitMs);

  bool result = false;
  for (int n = countDown; n > 0 && !exchangeEnd.hasExpired();) {
    TWendaroAnswerBuffer::TFeed feed;
    if (!WaitForPiece(feed, exchangeEnd)) {
      --n;
      continue;
    }
    if (feed == TWendaroAnswerBuffer::TFeed::Complete) {
      result = callback ? callback(FAnswer.Data(), FAnswer.Length()) : true;
      n = countDown - 1;
    }
    FUI.ProcessPendingEvents();
  }
  return result;
}
