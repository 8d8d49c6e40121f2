// The camera's "device.ini" as an in-memory ini document: read from the file's lines, keys
// written by section and name (both without regard to letter case), and written back as lines.
// Comments, empty lines and lines before the first section do not survive the round trip.
#pragma once

#include "shell/UTypes.h"

#include <QString>
#include <QStringList>
#include <vector>

class TDeviceIniDocument final {
 public:
  explicit TDeviceIniDocument(const QStringList& lines);

  // Replaces the section's key line in place, or appends it to the section; a section that is
  // missing is appended to the document. The key keeps the spelling given here.
  void WriteString(const QString& section, const QString& key, const QString& value);
  // Each section as "[name]", its lines, then an empty line.
  QStringList Lines() const;

 private:
  struct TSection {
    QString Name;
    QStringList Lines;
  };
  std::vector<TSection> FSections;
};

// The lines of the camera's device.ini with the network settings of the record written in:
// host name, address, netmask, gateway and DHCP flag.
QStringList RewriteDeviceIni(const QStringList& lines, const TNetWorkInfo& settings);
