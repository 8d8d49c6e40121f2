// The device table as rows of texts, and as the CSV that both vistello-cli and the window's
// export write, so the two files are the same for the same table.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TDeviceTableModel;

struct TTableRows final {
  QStringList Titles;
  QList<QStringList> Rows;  // one text per title
  QList<int> BooleanColumns;  // cells "yes" or "no"
};

// Every column of the device table, hidden ones too, in the table's own column order.
TTableRows DeviceTableRows(const TDeviceTableModel& table);

// A title line and one line per row. Camera texts come from the network: control
// characters never reach the file.
QString TableCSV(const TTableRows& table);

// Text fit for a terminal line or a file: each control character (C0, DEL, C1) becomes '?'.
QString TerminalText(const QString& text);
// A CSV field: control characters as in TerminalText, quoted where a comma or a quote needs it.
QString CSVField(const QString& text);
