// A KORDEX V2 camera whose texts are made to hurt whoever shows them: a spreadsheet formula and
// a right-to-left override in its host name, a line separator and a line break in its
// application's name (the table's description), and in its image version a line break that
// would forge a line of the follow's message.
#pragma once

#include <QString>
#include <string>
#include <vector>

namespace hostile {

inline const std::vector<std::string> kCamsimArgs{
    "--cameras", "1",
    "--set", "1.netbios==HYPERLINK(\"http://198.18.0.9/\",\"gate\")\\xE2\\x80\\xAEexe.gpj",
    "--set", "1.apps=@SUM(1+1)\\xE2\\x80\\xA8second\\nthird:12",
    "--set", "1.image_version=2.6\\nThe camera 00:50:C2:52:01:0A is back at 198.18.9.9."};

inline const char* const kMAC = "00:50:C2:52:01:0A";

// The texts as the camera sends them.
inline const QString kHostName = QStringLiteral("=HYPERLINK(\"http://198.18.0.9/\",\"gate\")\u202Eexe.gpj");
inline const QString kDescription = QStringLiteral("@SUM(1+1)\u2028second\nthird");
inline const QString kFirmware = QStringLiteral("2.6\nThe camera 00:50:C2:52:01:0A is back at 198.18.9.9.");

// As a table, a terminal or a file shows them.
inline const QString kShownHostName = QStringLiteral("=HYPERLINK(\"http://198.18.0.9/\",\"gate\")\\u202Eexe.gpj");
inline const QString kShownDescription = QStringLiteral("@SUM(1+1)\\u2028second\\u000Athird");
inline const QString kShownFirmware = QStringLiteral("2.6\\u000AThe camera 00:50:C2:52:01:0A is back at 198.18.9.9.");

// The same as CSV fields: a formula is text to a spreadsheet.
inline const QString kCSVHostName =
    QStringLiteral("\"'=HYPERLINK(\"\"http://198.18.0.9/\"\",\"\"gate\"\")\\u202Eexe.gpj\"");
inline const QString kCSVDescription = QStringLiteral("\"'@SUM(1+1)\\u2028second\\u000Athird\"");

// A character that no output may carry raw.
inline bool IsRawHazard(QChar c) {
  return (c.category() == QChar::Other_Control && c != u'\n') || c == u'\u202E' || c == u'\u2028';
}

}  // namespace hostile
