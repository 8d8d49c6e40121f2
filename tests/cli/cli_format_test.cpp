// The device table as vistello-cli prints it. Camera texts come from the network: a quote, a
// comma, a line break or an escape sequence in a host name must not break a CSV line, a JSON
// document or the terminal.
#include "RecordingUserInterface.h"
#include "base/UText.h"
#include "cli/UCliFormat.h"
#include "core/UDeviceTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

const QStringList kTitles{"SN", "ANPR type", "Hostname", "DHCP", "IP address", "Netmask", "Gateway", "MAC address",
                          "Description", "Network", "Firmware"};

// Host names as a camera might send them.
const QString kNasty[] = {
    QStringLiteral("say \"cheese\""),
    QStringLiteral("back\\slash"),
    QStringLiteral("a,b"),
    QStringLiteral("two\r\nlines"),
    QStringLiteral("bell\a esc\x1b[31m tab\t nul") + QChar(0) + QStringLiteral("end"),
    QStringLiteral("Kamera Nord \u00e4\u00f6\u00fc \u6771 \U0001F4F7"),
    QStringLiteral("line\u2028sep"),
    QStringLiteral("csi\u009b2J next\u0085line"),  // C1 controls, which terminals obey too
    QStringLiteral("=HYPERLINK(\"http://198.18.0.9/\",\"gate\")"),  // formulas of a spreadsheet
    QStringLiteral("-2+3"),
    QStringLiteral("\u202Egate\u2066 \u200F\u061C para\u2029graph"),  // bidi controls and separators
    QString(),
};

TDeviceTableModel& TableWith(TDeviceTableModel& table) {
  int serial = 100;
  for (const QString& host : kNasty) {
    TNetWorkInfo info = Camera(ANPR_KORDEX_V2, QStringLiteral("00:11:22:33:44:%1").arg(serial - 90, 2, 10, QChar('0')),
                               QStringLiteral("198.18.0.%1").arg(serial - 80), host, host, serial);
    info.DHCP = serial % 2 == 1;
    table.StoreDevice(info);
    ++serial;
  }
  return table;
}

TEST(CliFormatTest, EveryColumnHiddenOnesTooUnderTheWindowsTitles) {
  TDeviceTableModel model;
  TNetWorkInfo camera = Camera(ANPR_KIVO, "aa-bb-cc-dd-ee-ff", "198.18.0.9", "", "KIVO 2", 77);
  camera.Network = "198.18.0.1";
  model.StoreDevice(camera);
  const TCliTable table = DeviceTableRows(model);
  EXPECT_EQ(table.Titles, kTitles);
  ASSERT_EQ(table.Rows.size(), 1);
  EXPECT_EQ(table.Rows[0], (QStringList{"77", "KIVO", "", "no", "198.18.0.9", "255.255.255.0", "192.168.1.1",
                                        "aa:bb:cc:dd:ee:ff", "KIVO 2", "198.18.0.1", ""}));
}

TEST(CliFormatTest, EmptyTableIsTheHeaderOrAnEmptyArray) {
  TDeviceTableModel model;
  const TCliTable table = DeviceTableRows(model);
  EXPECT_EQ(FormatTable(table, TCliFormat::Table),
            "SN  ANPR type  Hostname  DHCP  IP address  Netmask  Gateway  MAC address  Description  Network  Firmware\n");
  EXPECT_EQ(FormatTable(table, TCliFormat::CSV),
            "SN,ANPR type,Hostname,DHCP,IP address,Netmask,Gateway,MAC address,Description,Network,Firmware\n");
  EXPECT_EQ(FormatTable(table, TCliFormat::JSON), "[]\n");
}

// Hidden controls show as escapes; a cell that a spreadsheet would run as a formula gets a
// quote in front and stands in quotes, whatever else it holds.
TEST(CliFormatTest, CSVQuotesOnlyWhereNeededAndDisarmsFormulas) {
  const struct {
    QString In, Out;
  } cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "two\\u000Alines"},
      {"cr\ronly", "cr\\u000Donly"},
      {"a,\x1b[2J", "\"a,\\u001B[2J\""},
      {QStringLiteral("csi\u009b2J"), "csi\\u009B2J"},
      {QStringLiteral("\u202Eevil\u2028"), "\\u202Eevil\\u2028"},
      {" padded ", " padded "},
      {"\u00e4\u00f6\u00fc", "\u00e4\u00f6\u00fc"},
      {"=1+1", "\"'=1+1\""},
      {"+49 30 1234", "\"'+49 30 1234\""},
      {"-1", "\"'-1\""},
      {"@SUM(A1:A9)", "\"'@SUM(A1:A9)\""},
      {"=HYPERLINK(\"http://198.18.0.9/\",\"x\")", "\"'=HYPERLINK(\"\"http://198.18.0.9/\"\",\"\"x\"\")\""},
      {"\t=1+1", "\\u0009=1+1"},  // a tab or a carriage return in front is an escape already
      {"\r=1+1", "\\u000D=1+1"},
      {"a=b-c", "a=b-c"},  // only the first character counts
      {"00:50:C2:52:01:0A", "00:50:C2:52:01:0A"},
  };
  for (const auto& c : cases) EXPECT_EQ(CSVField(c.In), c.Out) << c.In.toStdString();
}

TEST(CliFormatTest, CSVOfNastyHostNamesReadsBackAsTheSameCells) {
  TDeviceTableModel model;
  const TCliTable table = DeviceTableRows(TableWith(model));
  const QString csv = FormatTable(table, TCliFormat::CSV);
  // A small reader after the usual rules: quoted fields may hold commas, quotes and line ends.
  QList<QStringList> records{{}};
  QString field;
  bool quoted = false, wasQuoted = false;
  for (qsizetype i = 0; i < csv.size(); ++i) {
    const QChar c = csv[i];
    if (quoted) {
      if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') field += c, ++i;
      else if (c == '"') quoted = false;
      else field += c;
    } else if (c == '"' && field.isEmpty() && !wasQuoted) {
      quoted = wasQuoted = true;
    } else if (c == ',') {
      records.last() << field, field.clear(), wasQuoted = false;
    } else if (c == '\n') {
      records.last() << field, field.clear(), wasQuoted = false;
      records << QStringList{};
    } else {
      field += c;
    }
  }
  ASSERT_TRUE(records.last().isEmpty());
  records.removeLast();
  ASSERT_EQ(records.size(), table.Rows.size() + 1);
  EXPECT_EQ(records[0], kTitles);
  // The same cells, with their hidden controls as escapes (none may reach a terminal) and a
  // quote in front of a formula.
  for (qsizetype r = 0; r < table.Rows.size(); ++r) {
    QStringList expected;
    for (const QString& cell : table.Rows[r]) {
      const QString safe = SafeText(cell);
      expected << (QStringLiteral("=+-@").contains(safe.left(1)) && !safe.isEmpty() ? "'" + safe : safe);
    }
    EXPECT_EQ(records[r + 1], expected) << r;
  }
  EXPECT_TRUE(records[9].contains("'=HYPERLINK(\"http://198.18.0.9/\",\"gate\")")) << records[9].join(',').toStdString();
  for (QChar c : csv) EXPECT_TRUE(c == '\n' || !IsHiddenControl(c)) << int(c.unicode());
}

TEST(CliFormatTest, JSONOfNastyHostNamesParsesBackToTheSameTexts) {
  TDeviceTableModel model;
  const TCliTable table = DeviceTableRows(TableWith(model));
  const QString json = FormatTable(table, TCliFormat::JSON);
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << json.toStdString();
  ASSERT_TRUE(doc.isArray());
  const QJsonArray rows = doc.array();
  ASSERT_EQ(rows.size(), std::size(kNasty));
  for (qsizetype r = 0; r < rows.size(); ++r) {
    const QJsonObject row = rows[r].toObject();
    EXPECT_EQ(row.keys().size(), kTitles.size());
    EXPECT_EQ(row["Hostname"].toString(), kNasty[r]) << r;
    EXPECT_EQ(row["Description"].toString(), kNasty[r]) << r;
    EXPECT_EQ(row["SN"].toString(), QString::number(100 + r));
    EXPECT_EQ(row["ANPR type"].toString(), "KORDEX V2");
    ASSERT_TRUE(row["DHCP"].isBool());
    EXPECT_EQ(row["DHCP"].toBool(), r % 2 == 1);
  }
  // No raw control character, bidi control or line separator reaches the document.
  for (QChar c : json) EXPECT_TRUE(c == '\n' || !IsHiddenControl(c)) << int(c.unicode());
}

TEST(CliFormatTest, JSONStringEscapes) {
  EXPECT_EQ(JSONString("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(JSONString(QString("\b\f\n\r\t")), "\"\\b\\f\\n\\r\\t\"");
  EXPECT_EQ(JSONString(QString(QChar(0)) + QChar(0x1b) + QChar(0x7f)), "\"\\u0000\\u001b\\u007f\"");
  EXPECT_EQ(JSONString(QString(QChar(0x80)) + QChar(0x9b) + QChar(0x9f) + QChar(0xa0)), "\"\\u0080\\u009b\\u009f\u00a0\"");
  EXPECT_EQ(JSONString("\u00e4/\u6771"), "\"\u00e4/\u6771\"");  // UTF-8 as it is; '/' needs nothing
  EXPECT_EQ(JSONString(QStringLiteral("\u202E\u2066\u200F\u061C\u2028\u2029")),
            "\"\\u202e\\u2066\\u200f\\u061c\\u2028\\u2029\"");
}

TEST(CliFormatTest, TableAlignsColumnsAndKeepsEscapesFromTheTerminal) {
  TCliTable table;
  table.Titles = {"SN", "Hostname", "Description"};
  table.Rows = {{"7", "gate-north", "\x1b]0;owned\a"}, {"12345", "\u00e4", QStringLiteral("\u202Eon\u2028off\n")}};
  EXPECT_EQ(FormatTable(table, TCliFormat::Table),
            "SN     Hostname    Description\n"
            "7      gate-north  \\u001B]0;owned\\u0007\n"
            "12345  \u00e4           \\u202Eon\\u2028off\\u000A\n");
}

}  // namespace

// The aligned table cuts long cells, so one huge camera text cannot widen every line; the other
// formats keep whole texts.
TEST(CliFormatTest, TableCutsLongCellsAndTheOtherFormatsKeepThem) {
  TCliTable table;
  table.Titles = {"SN", "Description"};
  const QString camera = QStringLiteral("\U0001F4F7");  // two UTF-16 units
  table.Rows = {{"1", QString(56, 'x') + camera + "tail"}, {"2", QString(60, 'y')}, {"3", QString(61, 'z')}};
  EXPECT_EQ(FormatTable(table, TCliFormat::Table),
            "SN  Description\n"
            "1   " + QString(56, 'x') + "...\n"
            "2   " + QString(60, 'y') + "\n"
            "3   " + QString(57, 'z') + "...\n");
  EXPECT_TRUE(FormatTable(table, TCliFormat::CSV).contains(table.Rows[0][1]));
  EXPECT_TRUE(FormatTable(table, TCliFormat::JSON).contains(table.Rows[2][1]));
}

TEST(CliFormatTest, TableBesideAHugeDescriptionStaysNarrow) {
  TCliTable table;
  table.Titles = kTitles;
  // Few rows: without the cut each line would carry the whole description.
  for (int r = 0; r < 100; ++r)
    table.Rows << QStringList{QString::number(r), "KIVO", "host", "no", "198.18.1.1", "", "", "", "lab"};
  table.Rows[50][8] = QString(1000000, 'D');
  QElapsedTimer clock;
  clock.start();
  const QString out = FormatTable(table, TCliFormat::Table);
  std::printf("[ timing   ] table of 100 rows beside a 1000000-character description: %lld ms\n",
              static_cast<long long>(clock.elapsed()));
  const QStringList lines = out.split('\n');
  EXPECT_EQ(lines.size(), 102);
  for (const QString& line : lines) ASSERT_LE(line.size(), 9 * 62) << line.left(80).toStdString();
}
