#include "kordex/UKordexSearch.h"

#include "kordex/UKordexDevices.h"
#include "kordex/UWendaro.h"
#include "kordex/UWendaroMsg.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QUdpSocket>
#include <algorithm>
#include <stdexcept>

namespace {

constexpr int SilenceMs = TKordexDevices::DiscoverCountDown * TFormWendaro::WaitMs;
constexpr int ReadBudgetMs = 50;
constexpr qsizetype DatagramRoom = 65536;

std::vector<QByteArray> DiscoverDatagrams() {
  TWendaroMsg message;
  InitMessage(message, CMD_DISCOVER, 0);
  return BuildDatagrams(message, QString());
}

}  // namespace

TKordexSearch::TKordexSearch(const QString& localAddress, TAnswerTaker take, std::shared_ptr<void> held,
                             TWarning warn)
    : FSocket(new QUdpSocket(this)),
      FTake(std::move(take)),
      FHeld(std::move(held)),
      FWarn(std::move(warn)),
      FLocalAddress(localAddress),
      FBuffer(DatagramRoom) {
  FSocket->setProxy(QNetworkProxy::NoProxy);
  BindKordexSocket(*FSocket, localAddress);
  FSocket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, AnswerReceiveBufferBytes);
  // A waiting datagram wakes the thread's wait; Running() reads it, so that what the taker
  // raises reaches the caller and never crosses the event loop.
  FWake.setSingleShot(true);
  FClock.start();
  FProbes.TakeDue(0);
  Send();
  ArmWake();
}

TKordexSearch::~TKordexSearch() = default;

void TKordexSearch::Send() { SendKordexDatagrams(*FSocket, DiscoverDatagrams()); }

void TKordexSearch::SendAgain() {
  try {
    Send();
  } catch (const std::runtime_error& e) {
    // The first request went out: the cameras that heard it answer all the same.
    if (FWarned) return;
    FWarned = true;
    if (FWarn)
      FWarn(tr("Warning: the KORDEX request was not repeated from %1 (%2); the search goes on with "
               "the cameras that answer the first one.")
                .arg(FLocalAddress.isEmpty() ? tr("every interface") : FLocalAddress,
                     QString::fromLocal8Bit(e.what())));
  }
}

void TKordexSearch::ReadAnswers() {
  // Cameras answer at the same time: each one's pieces are joined apart from the others'.
  const bool more = DrainDatagrams(*FSocket, FBuffer, ReadBudgetMs,
                                   [this](const char* data, qint64 size, const QHostAddress& from, quint16 port) {
                                     const quint32 address = from.toIPv4Address();
                                     const auto* bytes = reinterpret_cast<const unsigned char*>(data);
                                     if (FAnswer.Feed(quint64(address) << 16 | port, bytes, size) !=
                                         TWendaroAnswerBuffer::TFeed::Complete)
                                       return;
                                     if (FTake && FTake(FAnswer.Data(), FAnswer.Length(), address))
                                       FLastAnswerMs = FClock.elapsed();
                                   });
  // What the budget left is read on the next turn of the event loop.
  if (more) FWake.start(0);
}

bool TKordexSearch::Running() {
  if (FOver) return false;
  ReadAnswers();
  const qint64 now = FClock.elapsed();
  if (FProbes.TakeDue(now) > 0) SendAgain();
  if (now - FLastAnswerMs >= SilenceMs || now >= TFormWendaro::ExchangeLimitMs) {
    End();
    return false;
  }
  ArmWake();
  return true;
}

void TKordexSearch::ArmWake() {
  if (FWake.isActive()) return;
  const qint64 now = FClock.elapsed();
  qint64 next = std::min<qint64>(FLastAnswerMs + SilenceMs, TFormWendaro::ExchangeLimitMs) - now;
  const int probe = FProbes.MsToNext(now);
  if (probe >= 0) next = std::min<qint64>(next, probe);
  FWake.start(int(std::max<qint64>(0, next)));
}

void TKordexSearch::Cancel() { End(); }

void TKordexSearch::End() {
  if (FOver) return;
  FOver = true;
  FWake.stop();
  FSocket->close();
  FHeld.reset();
}
