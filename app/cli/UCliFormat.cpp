#include "cli/UCliFormat.h"

#include "base/UText.h"

#include <algorithm>

namespace {

const QString kYes = QStringLiteral("yes");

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
      cells << TableCell(SafeText(row[c]));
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

QString FormatTable(const TCliTable& table, TCliFormat format) {
  switch (format) {
    case TCliFormat::CSV: return TableCSV(table);
    case TCliFormat::JSON: return JSON(table);
    case TCliFormat::Table: break;
  }
  return AlignedTable(table);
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
        // The other hidden controls, as escapes that a reader turns back into the same text.
        if (IsHiddenControl(c))
          out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
          out += c;
    }
  }
  return out + QLatin1Char('"');
}
