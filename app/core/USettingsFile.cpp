#include "core/USettingsFile.h"

#include "core/UKeyring.h"
#include "base/UProfileFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <exception>

namespace {

std::string Bytes(const QString& s) { return s.toStdString(); }
QString Text(const std::string& s) { return QString::fromStdString(s); }

QString WithSeparator(const QString& folder) {
  return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// A copy installed from a package lies under /usr, which belongs to the package system and
// is read-only for programs even where root could write it.
bool InstalledFolder(const QString& folder) {
#ifdef Q_OS_WIN
  Q_UNUSED(folder);
  return false;
#else
  return folder == QLatin1String("/usr") || folder.startsWith(QLatin1String("/usr/"));
#endif
}

}  // namespace

// Whether the file or the keyring holds the password: the keyring where one answers, and a
// password the file still holds (as older versions wrote it) is read and moves there with the
// next save.
void TStoredSettings::Load(const QString& path) {
  const TProfileFile ini = TProfileFile::Load(Bytes(path));
  ANPRType = ini.ReadInteger("options", "anpr_type", 0);
  NetworkIF = Text(ini.ReadString("options", "network_if", Bytes(NetworkIF)));
  PuttyPath = Text(ini.ReadString("options", "puttypath", Bytes(PuttyPath)));
  UpdateFileV2 = Text(ini.ReadString("update_v2", "filename", Bytes(UpdateFileV2)));
  UpdateFileKIVO = Text(ini.ReadString("update_kivo", "filename", Bytes(UpdateFileKIVO)));
  UserName = Text(ini.ReadString("update_kivo", "username", ""));
  Password = Text(ini.ReadString("update_kivo", "password", ""));
  // A value out of reason falls back to the default rather than stalling or flooding the link.
  const int batch = ini.ReadInteger("options", "batch_updates", 4);
  BatchUpdates = batch >= 1 && batch <= 64 ? batch : 4;
  if (UseKeyring) {
    const std::optional<QString> kept = ReadKeyringPassword(UserName);
    if (kept && !kept->isEmpty()) Password = *kept;
  }
}

void TStoredSettings::Save(const QString& path) const {
  TProfileFile ini = TProfileFile::Load(Bytes(path));
  ini.WriteInteger("options", "anpr_type", ANPRType);
  ini.WriteString("options", "network_if", Bytes(NetworkIF));
  ini.WriteString("options", "puttypath", Bytes(PuttyPath));
  ini.WriteString("update_v2", "filename", Bytes(UpdateFileV2));
  ini.WriteString("update_kivo", "filename", Bytes(UpdateFileKIVO));
  ini.WriteString("update_kivo", "username", Bytes(UserName));
  // Where no keyring takes it, the password stays in the file, which only the user may read.
  const bool inKeyring = UseKeyring && WriteKeyringPassword(UserName, Password);
  ini.WriteString("update_kivo", "password", inKeyring ? std::string() : Bytes(Password));
  QDir().mkpath(QFileInfo(path).absolutePath());
  ini.Save(Bytes(path), !inKeyring && !Password.isEmpty());
}

QString StoredLanguage(const QString& path) {
  try {
    return Text(TProfileFile::Load(Bytes(path)).ReadString("options", "language", "")).trimmed();
  } catch (const std::exception&) {
    return {};  // the core reports the unreadable file once the window or the tool is up
  }
}

QString SettingsFilePath(const QString& executablePath) {
  const QFileInfo exe(executablePath);
  const QString name = exe.completeBaseName() + QStringLiteral(".ini");
  const QString beside = exe.absoluteDir().filePath(name);
  // A save makes a new file beside the old one and renames it, so what counts is whether the
  // folder can be written, not the file.
  if (!InstalledFolder(exe.absolutePath()) && QFileInfo(exe.absolutePath()).isWritable()) return beside;
  const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  return QDir(config.isEmpty() ? QDir::homePath() : config).filePath(name);
}

QString DefaultToolFolder(const QString& executableFolder) {
  const QString own = WithSeparator(executableFolder);
  if (QFileInfo(own + QStringLiteral("plink")).isExecutable()) return own;
  const QString onPath = QStandardPaths::findExecutable(QStringLiteral("plink"));
  if (!onPath.isEmpty()) return WithSeparator(QFileInfo(onPath).absolutePath());
  return own;
}
