// The device table as vistello-cli prints it: aligned text for people, CSV and JSON for
// scripts. Camera texts come from the network, so every format keeps them from breaking
// its own structure or the terminal.
#pragma once

#include "cli/UCliArgs.h"

#include <QList>
#include <QString>
#include <QStringList>

class TDeviceTableModel;

struct TCliTable final {
  QStringList Titles;
  QList<QStringList> Rows;  // one text per title
  QList<int> BooleanColumns;  // cells "yes" or "no"; JSON true or false
};

// Every column of the device table, hidden ones too, in the table's own column order.
TCliTable DeviceTableRows(const TDeviceTableModel& table);

QString FormatTable(const TCliTable& table, TCliFormat format);

// Text fit for a terminal line: each control character (C0, DEL, C1) becomes '?'.
QString TerminalText(const QString& text);
// A CSV field: control characters as in TerminalText, quoted where a comma or a quote needs it.
QString CSVField(const QString& text);
// A JSON string with every control character escaped.
QString JSONString(const QString& text);
