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
    Dropped,   // not stored: too short, a PacketSize that does not fit, out of order, or too big
    Piece,     // stored; more datagrams of the answer to come
    Complete,  // the last datagram of an answer: Data() and Length() hold it
  };

  TWendaroAnswerBuffer();

  // Forgets half-assembled answers; called when an exchange starts.
  void Restart();
  // Takes one datagram from the sender (its IPv4 address in the upper bits, its port in the
  // lower 16). A piece is joined only in order: its index is the number of pieces the sender
  // has delivered of this answer, and its count and message size are those of the answer's
  // first piece; anything else spoils the sender's answer, and a piece with index 0 starts a
  // new one. An answer is complete when its last piece brings it to exactly the announced
  // message size. Pieces of all answers under way never take more than Capacity bytes; when
  // they would, the address holding the most loses its unfinished answers, so that one sender
  // cannot crowd out the others.
  TFeed Feed(quint64 sender, const unsigned char* datagram, qsizetype received);

  // The most recent complete answer; valid until the next answer completes.
  const unsigned char* Data() const { return FBuffer.data(); }
  int Length() const { return FLength; }
  // Who sent the most recent complete answer, as given to Feed.
  quint64 Sender() const { return FSender; }

 private:
  struct TPartial {
    std::uint32_t Count = 0;
    std::uint32_t MessageSize = 0;
    std::vector<unsigned char> Bytes;
    std::uint32_t Pieces = 0;
  };
  void Forget(std::map<quint64, TPartial>::iterator it);
  // Frees room for pieceSize more bytes of the sender's answer; false when the sender is the
  // one that has to go.
  bool MakeRoom(quint64 sender, qsizetype pieceSize);

  std::vector<unsigned char> FBuffer;
  int FLength = 0;
  quint64 FSender = 0;
  std::map<quint64, TPartial> FPartials;
  qsizetype FPartialBytes = 0;
};
