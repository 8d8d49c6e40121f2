// The camera's "device.ini" as an in-memory ini document: read from the file's lines, keys
// written by section and name (both without regard to letter case), and written back as lines.
// Comments, empty lines and lines before the first section do not survive the round trip.
#pragma once

#include "base/UTypes.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class TDeviceIniDocument final {
 public:
  explicit TDeviceIniDocument(const QStringList& lines);

  // The value of the section's key line; nothing when the section or the key is missing.
  std::optional<QString> ReadString(const QString& section, const QString& key) const;
  // Replaces every line of the key in place, in every section of that name, and appends it to
  // the first such section when that one lacks it; a section that is missing is appended to the
  // document. The key keeps the spelling given here.
  void WriteString(const QString& section, const QString& key, const QString& value);
  // Each section as "[name]", its lines, then an empty line.
  QStringList Lines() const;

 private:
  struct TSection {
    QString Name;
    QStringList Lines;
  };
  // The index of the key's first line in the section (without regard to letter case), or -1.
  static qsizetype FindKey(const TSection& section, const QString& key);
  static bool IsKeyLine(const QString& line, const QString& key);
  std::vector<TSection> FSections;
};

// The lines of the camera's device.ini with the network settings of the record written in:
// host name, address, netmask, gateway and DHCP flag. The lines hold the file's bytes one to
// one as characters; the host name is written as UTF-8, the encoding the search reads it in,
// and a host name equal to what the file holds keeps the file's own bytes.
QStringList RewriteDeviceIni(const QStringList& lines, const TNetWorkInfo& settings);

// Where the camera answers once it rebooted with the file's network settings: its address, or
// empty when it takes one from DHCP; nothing when the file names no valid address.
std::optional<QString> DeviceIniAddress(const QStringList& lines);
