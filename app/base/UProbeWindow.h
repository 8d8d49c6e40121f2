// What every family's search shares: when its probe goes out within the answer window, how
// its socket's waiting answers are read, and the wait of a search that blocks until it ends.
#pragma once

#include <QtGlobal>
#include <array>
#include <functional>
#include <vector>

class QHostAddress;
class QUdpSocket;
class TUserInterface;

// A probe goes at the start of the window and again 300 ms and 700 ms later: a datagram lost
// on the way (a full queue, a port that was still coming up) costs a camera nothing as long as
// one copy gets through, and the last copy still leaves 300 ms of the shortest window for the
// answers.
inline constexpr std::array<int, 3> ProbeTimesMs{0, 300, 700};

class TProbeSchedule final {
 public:
  // How many probes are due at elapsedMs that have not gone yet; they count as sent from now.
  int TakeDue(qint64 elapsedMs);
  // Milliseconds from elapsedMs to the next probe; -1 when every probe has gone.
  int MsToNext(qint64 elapsedMs) const;

 private:
  std::size_t FSent = 0;
};

// The socket option's value: room for about a thousand answers that arrive between two reads.
inline constexpr int AnswerReceiveBufferBytes = 4 * 1024 * 1024;

using TDatagramTaker = std::function<void(const char* data, qint64 size, const QHostAddress& from, quint16 port)>;

// Reads every datagram waiting on the socket into buffer and hands each to take, but for no
// longer than budgetMs: a sender that floods the socket cannot hold the thread, the rest is
// read at the next call. True when datagrams are still waiting.
bool DrainDatagrams(QUdpSocket& socket, std::vector<char>& buffer, int budgetMs, const TDatagramTaker& take);

// Waits on the thread's events until running() says the search is over; cancel() is called
// once when cancelled() says so. A search arms its own timers, the slice only bounds a
// missed wake.
void WaitUntilOver(TUserInterface& ui, const std::function<bool()>& running, const std::function<void()>& cancel,
                   const std::function<bool()>& cancelled);
