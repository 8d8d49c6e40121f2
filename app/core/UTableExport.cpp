#include "core/UTableExport.h"

#include "base/UText.h"
#include "core/UDeviceTable.h"

#include <algorithm>

TTableRows DeviceTableRows(const TDeviceTableModel& table) {
  static const QString yes = QStringLiteral("yes");
  static const QString no = QStringLiteral("no");
  // The cameras' columns, so a column added to them comes along; a batch's states stay behind.
  const int columns = DeviceColumnCount;
  TTableRows out;
  for (int c = 0; c < columns; ++c) out.Titles << table.headerData(c, Qt::Horizontal, TDeviceTableModel::TitleRole).toString();
  out.BooleanColumns << colDHCP;
  for (int r = 0; r < table.rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < columns; ++c)
      cells << (c == colDHCP ? (table.DHCPCell(r) ? yes : no) : table.Cell(r, TDeviceColumn(c)));
    out.Rows << cells;
  }
  return out;
}

QString TableCSV(const TTableRows& table) {
  auto line = [](const QStringList& cells) {
    QStringList fields;
    for (const QString& cell : cells) fields << CSVField(cell);
    return fields.join(QLatin1Char(',')) + QLatin1Char('\n');
  };
  QString out = line(table.Titles);
  for (const QStringList& row : table.Rows) out += line(row);
  return out;
}

QString CSVField(const QString& text) {
  // Line ends too: quoted they are valid CSV, but on a terminal they would draw rows of their own.
  const QString field = SafeText(text);
  // Tab and carriage return, which the guidance names too, are escapes by now.
  static const QString formula = QStringLiteral("=+-@");
  const bool neutralised = !field.isEmpty() && formula.contains(field.front());
  static const QString special = QStringLiteral(",\"");
  if (!neutralised && std::none_of(field.begin(), field.end(), [](QChar c) { return special.contains(c); }))
    return field;
  QString quoted = neutralised ? QLatin1Char('\'') + field : field;
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}
