// Decoding of KORDEX answers: the tagged items of device information and the contents of a
// read file. Pure functions over the answer's bytes; every read stays inside the bytes given.
#pragma once

#include "base/UTypes.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// The header words of an answer; Valid is false when fewer than 24 bytes arrived.
struct TKordexAnswerHeader final {
  bool Valid = false;
  std::uint32_t HeaderSize = 0, Command = 0, Reserved = 0, Param = 0, ErrorCode = 0, PayloadSize = 0;
};

// An answer as the program reads it: its header (and with it the camera's error code), and
// what its payload holds for the program.
struct TKordexAnswer final {
  TKordexAnswerHeader Header;
  // False for an answer shorter than its header and payload sizes say, and for a file answer
  // that does not hold its whole file.
  bool Whole = false;
  // The camera a discovery answer without an error code describes.
  std::optional<TNetWorkInfo> Device;
  // The lines of a file answer without an error code that holds its whole file.
  std::optional<QStringList> File;
};
TKordexAnswer DecodeKordexAnswer(const unsigned char* answer, int length);

// Applies the items of a payload of size bytes to the device record; keys it does not know
// are skipped by their length, and an item that runs past the payload ends the walk there.
void DecodeKordexItems(const unsigned char* payload, std::uint32_t size, TNetWorkInfo& device);

// The lines of a file answer's payload: the length word, then that many bytes of text. Nothing
// when the length word runs past the payload or a zero byte comes before the text's end: a file
// cut short must never pass for the whole file, since it is written back. Lines end at CR, LF
// or CR LF. The bytes are taken one to one as characters, so that writing the lines back
// gives the camera the bytes it sent.
std::optional<QStringList> DecodeKordexFile(const unsigned char* payload, std::uint32_t size);

// "00-11-22-33-44-55" from a MAC value stored least significant byte first.
QString KordexMacText(const unsigned char* value, std::uint32_t length);
// Dotted decimal of an address word whose first octet is the most significant byte.
QString KordexIPv4Text(std::uint32_t word);
// The UTF-8 text up to the first zero byte or the end of the bytes given.
QString KordexText(const unsigned char* value, std::uint32_t available);
// Drops " Mirovant" and the 15 characters after it, then names the product ANPR.
QString CleanKordexDescription(QString text);
