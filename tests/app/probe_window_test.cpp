// What the families' searches share: the probe times and the reading of waiting datagrams.
#include "RecordingUserInterface.h"
#include "base/UProbeWindow.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QUdpSocket>
#include <gtest/gtest.h>

TEST(ProbeSchedule, EachProbeIsDueOnceAtItsTime) {
  TProbeSchedule schedule;
  const struct {
    qint64 at;
    int due;
    int toNext;
  } steps[] = {
      {0, 1, 300},    // the first at the start
      {10, 0, 290},
      {299, 0, 1},
      {300, 1, 400},  // the second
      {300, 0, 400},  // asked again: nothing new
      {1200, 1, -1},  // a late look sends the third once, then none is left
      {5000, 0, -1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.at);
    EXPECT_EQ(schedule.TakeDue(step.at), step.due);
    EXPECT_EQ(schedule.MsToNext(step.at), step.toNext);
  }
  TProbeSchedule late;
  EXPECT_EQ(late.TakeDue(800), 3) << "every probe whose time has passed is due at once";
}

class DrainTest : public ::testing::Test {
 protected:
  DrainTest() {
    TestCoreApplication();
    for (QUdpSocket* s : {&Receiver, &Sender}) {
      s->setProxy(QNetworkProxy::NoProxy);
      EXPECT_TRUE(s->bind(QHostAddress::LocalHost, 0));
    }
    Receiver.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, AnswerReceiveBufferBytes);
  }
  // Sends count datagrams, each its number, and waits until the receiver has them all.
  void Send(int count) {
    for (int i = 0; i < count; ++i)
      Sender.writeDatagram(QByteArray::number(i), QHostAddress::LocalHost, Receiver.localPort());
    ASSERT_TRUE(Receiver.waitForReadyRead(1000));
  }
  QUdpSocket Receiver, Sender;
  std::vector<char> Buffer = std::vector<char>(64);
};

TEST_F(DrainTest, EveryWaitingDatagramIsTakenInOneCallInOrder) {
  Send(500);
  QStringList taken;
  quint16 fromPort = 0;
  const bool more = DrainDatagrams(Receiver, Buffer, 1000,
                                   [&](const char* data, qint64 size, const QHostAddress&, quint16 port) {
                                     taken << QString::fromLatin1(data, size);
                                     fromPort = port;
                                   });
  EXPECT_FALSE(more);
  ASSERT_EQ(taken.size(), 500);
  EXPECT_EQ(taken.front(), "0");
  EXPECT_EQ(taken.back(), "499");
  EXPECT_EQ(fromPort, Sender.localPort());
}

TEST_F(DrainTest, ASpentBudgetLeavesTheRestForTheNextCall) {
  Send(50);
  int taken = 0;
  const auto take = [&](const char*, qint64, const QHostAddress&, quint16) { ++taken; };
  EXPECT_TRUE(DrainDatagrams(Receiver, Buffer, 0, take)) << "a flood must not hold the thread";
  EXPECT_LT(taken, 50);
  EXPECT_FALSE(DrainDatagrams(Receiver, Buffer, 1000, take));
  EXPECT_EQ(taken, 50);
}
