#include "cli/UCliFormat.h"

#include "core/UDeviceTable.h"

#include <algorithm>

namespace {

const QString kYes = QStringLiteral("yes");
const QString kNo = QStringLiteral("no");

// The widest cell of the aligned table: every line is padded to the widest cell of each
// column, so one long camera text would otherwise widen every row.
constexpr qsizetype kTableCellWidth = 60;

// A cell cut to the table's width, marked as cut, never between the halves of a character.
QString TableCell(const QString& text) {
  if (text.size() <= kTableCellWidth) return text;
  qsizetype keep = kTableCellWidth - 3;
  if (text[keep - 1].isHighSurrogate()) --keep;
  return text.left(keep) + QStringLiteral("...");
}

QString AlignedTable(const TCliTable& table) {
  QList<qsizetype> widths;
  for (const QString& title : table.Titles) widths << title.size();
  QList<QStringList> lines{table.Titles};
  for (const QStringList& row : table.Rows) {
    QStringList cells;
    for (qsizetype c = 0; c < row.size(); ++c) {
      cells << TerminalText(TableCell(row[c]));
      widths[c] = std::max(widths[c], cells.last().size());
    }
    lines << cells;
  }
  QString out;
  for (const QStringList& cells : lines) {
    QString line;
    for (qsizetype c = 0; c < cells.size(); ++c) {
      if (c > 0) line += QStringLiteral("  ");
      line += cells[c].leftJustified(widths[c]);
    }
    while (line.endsWith(QLatin1Char(' '))) line.chop(1);
    out += line + QLatin1Char('\n');
  }
  return out;
}

QString CSV(const TCliTable& table) {
  auto line = [](const QStringList& cells) {
    QStringList fields;
    for (const QString& cell : cells) fields << CSVField(cell);
    return fields.join(QLatin1Char(',')) + QLatin1Char('\n');
  };
  QString out = line(table.Titles);
  for (const QStringList& row : table.Rows) out += line(row);
  return out;
}

QString JSON(const TCliTable& table) {
  if (table.Rows.isEmpty()) return QStringLiteral("[]\n");
  QString out = QStringLiteral("[\n");
  for (qsizetype r = 0; r < table.Rows.size(); ++r) {
    const QStringList& row = table.Rows[r];
    out += QStringLiteral("  {");
    for (qsizetype c = 0; c < row.size(); ++c) {
      if (c > 0) out += QStringLiteral(", ");
      out += JSONString(table.Titles[c]) + QStringLiteral(": ");
      if (table.BooleanColumns.contains(int(c)))
        out += row[c] == kYes ? QStringLiteral("true") : QStringLiteral("false");
      else
        out += JSONString(row[c]);
    }
    out += r + 1 < table.Rows.size() ? QStringLiteral("},\n") : QStringLiteral("}\n");
  }
  return out + QStringLiteral("]\n");
}

}  // namespace

TCliTable DeviceTableRows(const TDeviceTableModel& table) {
  TCliTable out;
  for (int c = 0; c < DeviceColumnCount; ++c)
    out.Titles << table.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
  out.BooleanColumns << colDHCP;
  for (int r = 0; r < table.rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < DeviceColumnCount; ++c)
      cells << (c == colDHCP ? (table.DHCPCell(r) ? kYes : kNo) : table.Cell(r, TDeviceColumn(c)));
    out.Rows << cells;
  }
  return out;
}

QString FormatTable(const TCliTable& table, TCliFormat format) {
  switch (format) {
    case TCliFormat::CSV: return CSV(table);
    case TCliFormat::JSON: return JSON(table);
    case TCliFormat::Table: break;
  }
  return AlignedTable(table);
}

QString TerminalText(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    if (c.category() == QChar::Other_Control) c = QLatin1Char('?');
  return out;
}

QString CSVField(const QString& text) {
  // Line ends too: quoted they are valid CSV, but on a terminal they would draw rows of their own.
  const QString field = TerminalText(text);
  static const QString special = QStringLiteral(",\"");
  if (std::none_of(field.begin(), field.end(), [](QChar c) { return special.contains(c); })) return field;
  QString quoted = field;
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString JSONString(const QString& text) {
  QString out = QStringLiteral("\"");
  for (QChar c : text) {
    switch (c.unicode()) {
      case '"': out += QStringLiteral("\\\""); break;
      case '\\': out += QStringLiteral("\\\\"); break;
      case '\b': out += QStringLiteral("\\b"); break;
      case '\f': out += QStringLiteral("\\f"); break;
      case '\n': out += QStringLiteral("\\n"); break;
      case '\r': out += QStringLiteral("\\r"); break;
      case '\t': out += QStringLiteral("\\t"); break;
      default:
        // Other control characters (C0, DEL and C1, which a terminal obeys too), and the two
        // separators that end a line in JavaScript.
        if (c.category() == QChar::Other_Control || c.unicode() == 0x2028 || c.unicode() == 0x2029)
          out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
          out += c;
    }
  }
  return out + QLatin1Char('"');
}
