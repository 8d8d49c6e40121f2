// The answer buffer of the KORDEX transport: puts the datagrams of answers together and says
// when an answer is complete. No sockets here, so the assembly is testable from byte vectors.
#pragma once

#include <QtGlobal>
#include <map>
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

  // Forgets half-assembled answers; called when an exchange starts.
  void Restart();
  // Takes one datagram from the sender (its address and port as one number). Each sender's
  // pieces are joined in arrival order; pieces of all answers under way together never take
  // more than Capacity bytes.
  TFeed Feed(quint64 sender, const unsigned char* datagram, qsizetype received);

  // The most recent complete answer; valid until the next answer completes.
  const unsigned char* Data() const { return FBuffer.data(); }
  int Length() const { return FLength; }

 private:
  struct TPartial {
    std::vector<unsigned char> Bytes;
    bool Discarding = false;  // the answer outgrew the buffer: skip to its last datagram
  };
  void Forget(std::map<quint64, TPartial>::iterator it);

  std::vector<unsigned char> FBuffer;
  int FLength = 0;
  std::map<quint64, TPartial> FPartials;
  qsizetype FPartialBytes = 0;
};
