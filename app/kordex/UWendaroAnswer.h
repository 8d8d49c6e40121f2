// The answer buffer of the KORDEX transport: puts the datagrams of answers together and says
// when an answer is complete. No sockets here, so the assembly is testable from byte vectors.
#pragma once

#include <QtGlobal>
#include <vector>

class TWendaroAnswerBuffer final {
 public:
  static constexpr int Capacity = 1048576;

  enum class TFeed {
    Dropped,   // not stored: too short, a PacketSize that does not fit, or an answer too big
    Piece,     // stored; more datagrams of the answer to come
    Complete,  // the last datagram of an answer: Data() and Length() hold it
  };

  TWendaroAnswerBuffer();

  // Forgets a half-assembled answer; called when an exchange starts.
  void Restart();
  TFeed Feed(const unsigned char* datagram, qsizetype received);

  // The most recent complete answer; valid until the next datagram is fed.
  const unsigned char* Data() const { return FBuffer.data(); }
  int Length() const { return FLength; }

 private:
  std::vector<unsigned char> FBuffer;
  int FFill = 0;
  int FLength = 0;
  bool FDiscarding = false;  // the answer under way outgrew the buffer: skip to its last datagram
};
