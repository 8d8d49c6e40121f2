#include "kordex/UDeviceIni.h"

#include "base/UText.h"

#include <algorithm>
#include <iterator>

namespace {

// Where the camera keeps its name and its wired interface's settings.
const QString& DeviceSection() {
  static const QString name = QStringLiteral("Device Parameters");
  return name;
}
const QString& NetworkSection() {
  static const QString name = QStringLiteral("Network ETH_IMX_0");
  return name;
}

// A line break inside a value would end the line and start a forged key of its own.
QString OneLine(QString value) {
  value.replace(QLatin1Char('\r'), QLatin1Char(' '));
  value.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return value;
}

}  // namespace

TDeviceIniDocument::TDeviceIniDocument(const QStringList& lines) {
  for (const QString& raw : lines) {
    const QString line = TrimControl(raw);
    if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')) && line.size() >= 2) {
      FSections.push_back({TrimControl(line.mid(1, line.size() - 2)), {}});
      continue;
    }
    if (FSections.empty()) continue;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    FSections.back().Lines << (eq < 0 ? line
                                      : TrimControl(line.left(eq)) + QLatin1Char('=') + TrimControl(line.mid(eq + 1)));
  }
}

bool TDeviceIniDocument::IsKeyLine(const QString& line, const QString& key) {
  const qsizetype eq = line.indexOf(QLatin1Char('='));
  return eq >= 0 && line.left(eq).compare(key, Qt::CaseInsensitive) == 0;
}

qsizetype TDeviceIniDocument::FindKey(const TSection& section, const QString& key) {
  for (qsizetype i = 0; i < section.Lines.size(); ++i)
    if (IsKeyLine(section.Lines[i], key)) return i;
  return -1;
}

std::optional<QString> TDeviceIniDocument::ReadString(const QString& section, const QString& key) const {
  for (const TSection& s : FSections) {
    if (s.Name.compare(section, Qt::CaseInsensitive) != 0) continue;
    const qsizetype at = FindKey(s, key);
    if (at < 0) return std::nullopt;
    const QString& line = s.Lines[at];
    return line.mid(line.indexOf(QLatin1Char('=')) + 1);
  }
  return std::nullopt;
}

void TDeviceIniDocument::WriteString(const QString& section, const QString& key, const QString& value) {
  auto it = std::find_if(FSections.begin(), FSections.end(), [&](const TSection& s) {
    return s.Name.compare(section, Qt::CaseInsensitive) == 0;
  });
  if (it == FSections.end()) {
    FSections.push_back({section, {}});
    it = std::prev(FSections.end());
  }
  const QString line = key + QLatin1Char('=') + OneLine(value);
  // Which of a repeated key the camera reads is not known: every one of them, in every section
  // of that name, gets the value, so none is left to undo the change; the first such section
  // always holds the key.
  if (FindKey(*it, key) < 0) it->Lines << line;
  for (auto s = it; s != FSections.end(); ++s) {
    if (s->Name.compare(section, Qt::CaseInsensitive) != 0) continue;
    for (QString& existing : s->Lines)
      if (IsKeyLine(existing, key)) existing = line;
  }
}

QStringList TDeviceIniDocument::Lines() const {
  QStringList lines;
  for (const TSection& s : FSections) {
    lines << QLatin1Char('[') + s.Name + QLatin1Char(']');
    lines << s.Lines;
    lines << QString();
  }
  return lines;
}

QStringList RewriteDeviceIni(const QStringList& lines, const TNetWorkInfo& settings) {
  TDeviceIniDocument ini(lines);
  const QString& device = DeviceSection();
  const QString& network = NetworkSection();
  const QString netBiosName = QStringLiteral("NetBiosName");
  // The search shows the name decoded from UTF-8; the file holds bytes. Writing the name in
  // any other encoding would change a name the user left alone.
  const std::optional<QString> held = ini.ReadString(device, netBiosName);
  const bool unchanged = held && QString::fromUtf8(held->toLatin1()) == settings.HostName;
  ini.WriteString(device, netBiosName, unchanged ? *held : QString::fromLatin1(settings.HostName.toUtf8()));
  ini.WriteString(network, QStringLiteral("IP"), settings.IPAddress);
  ini.WriteString(network, QStringLiteral("NetMask"), settings.NetMask);
  ini.WriteString(network, QStringLiteral("Gateway"), settings.Gateway);
  ini.WriteString(network, QStringLiteral("DHCP"), settings.DHCP ? QStringLiteral("1") : QStringLiteral("0"));
  return ini.Lines();
}

std::optional<QString> DeviceIniAddress(const QStringList& lines) {
  const TDeviceIniDocument ini(lines);
  const QString& network = NetworkSection();
  if (ini.ReadString(network, QStringLiteral("DHCP")) == QStringLiteral("1")) return QString();
  const std::optional<QString> address = ini.ReadString(network, QStringLiteral("IP"));
  quint32 value = 0;
  if (!address || !ParseIPv4(*address, value)) return std::nullopt;
  return *address;
}
