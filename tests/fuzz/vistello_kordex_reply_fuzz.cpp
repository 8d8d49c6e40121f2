// Fuzzes what the program reads from KORDEX cameras: the datagrams that make up answers,
// the answer handler with its item and file decoding. Every read must stay inside the bytes
// received, and an answer never grows past the answer buffer nor differs from its announced size.
#include "../app/RecordingUserInterface.h"
#include "kordex/UKordexDevices.h"
#include "kordex/UKordexReply.h"
#include "kordex/UWendaro.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

struct Program {
  Program() { TestCoreApplication(); }
  TRecordingUserInterface UI;
  TFormWendaro Wendaro{UI};
  int Found = 0;
  TKordexDevices Devices{Wendaro, UI, [this](const TNetWorkInfo& info) {
                           if (info.ANPRType != ANPR_KORDEX) std::abort();
                           ++Found;
                         }};
};

bool Handle(Program& program, const unsigned char* bytes, std::size_t size) {
  // An exact-size copy: a read past the answer is caught.
  std::vector<unsigned char> answer(bytes, bytes + size);
  const TKordexAnswer decoded = program.Devices.HandleKordexReply(answer.data(), int(answer.size()));
  // A file comes only whole, and a camera only from a whole answer.
  if ((decoded.File || decoded.Device) && !decoded.Whole) std::abort();
  // The same bytes as a discovery answer: a camera exactly when the answer holds one.
  const std::optional<TNetWorkInfo> camera =
      program.Devices.TakeDiscoveryAnswer(answer.data(), int(answer.size()), size % 3);
  if (camera.has_value() != decoded.Device.has_value()) std::abort();
  return decoded.Whole;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Program* program = new Program;

  // The whole input as one answer, and its payload as items and as a file.
  Handle(*program, data, size);
  {
    std::vector<unsigned char> payload(data, data + size);
    TNetWorkInfo device;
    DecodeKordexItems(payload.data(), std::uint32_t(payload.size()), device);
    (void)DecodeKordexFile(payload.data(), std::uint32_t(payload.size()));
  }

  // The input as a run of datagrams: a length byte, a sender byte, then the datagram.
  static TWendaroAnswerBuffer* buffer = new TWendaroAnswerBuffer;
  buffer->Restart();
  std::size_t at = 0;
  while (at + 2 <= size) {
    const std::size_t length = std::size_t(data[at]) * 8;
    // Four addresses, two ports each: answers are kept apart by sender and weighed by address.
    const quint64 sender = quint64(data[at + 1] % 4) << 16 | (data[at + 1] >> 2) % 2;
    at += 2;
    const std::size_t n = length < size - at ? length : size - at;
    std::vector<unsigned char> datagram(data + at, data + at + n);
    at += n;
    if (buffer->Feed(sender, datagram.data(), qsizetype(datagram.size())) ==
        TWendaroAnswerBuffer::TFeed::Complete) {
      if (buffer->Length() < 0 || buffer->Length() > TWendaroAnswerBuffer::Capacity) std::abort();
      // A complete answer is exactly as long as its datagrams announced.
      if (std::uint32_t(buffer->Length()) != ReadWendaroWord(datagram.data() + 12)) std::abort();
      Handle(*program, buffer->Data(), std::size_t(buffer->Length()));
    }
  }
  return 0;
}
