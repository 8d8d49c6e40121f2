// The device table as vistello-cli prints it: aligned text for people, CSV and JSON for
// scripts. Camera texts come from the network, so every format keeps them from breaking
// its own structure or the terminal.
#pragma once

#include "cli/UCliArgs.h"
#include "core/UTableExport.h"

#include <QList>
#include <QString>
#include <QStringList>

// The rows as the table's export gives them; aligned text and JSON are the command line's own.
using TCliTable = TTableRows;

QString FormatTable(const TCliTable& table, TCliFormat format);

// A JSON string with every control character and every other hidden control (see SafeText)
// escaped.
QString JSONString(const QString& text);
