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

// A title line and one line per row. Camera texts come from the network: no hidden control
// and no formula of a spreadsheet reaches the file.
QString TableCSV(const TTableRows& table);

// A CSV field: hidden controls as SafeText shows them, quoted where a comma or a quote needs it.
// A cell that a spreadsheet would take for a formula (its first character '=', '+', '-' or '@')
// gets a single quote in front and stands in quotes, as guidance against CSV injection advises,
// so that the spreadsheet shows it as text.
QString CSVField(const QString& text);
