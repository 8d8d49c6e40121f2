#include "kivo/UHostKeys.h"

#include "base/UProfileFile.h"
#include "base/UTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace {

const char* const Section = "hostkeys";

std::string FileName(const QString& path) { return QFile::encodeName(path).toStdString(); }

// One camera has one entry however its MAC address was spelt.
std::string KeyOf(const QString& camera) { return MACIdentity(camera).toStdString(); }
// The key files written before that rule: the text in upper case, its separators as given.
std::string EarlierKeyOf(const QString& camera) { return camera.trimmed().toUpper().toStdString(); }

// The jobs of a batch update read and record keys at once; a record reads the whole file and
// writes it again, so two at once would lose one camera's key.
std::mutex& FileLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

QString THostKeys::Find(const QString& camera) const {
  if (camera.trimmed().isEmpty()) return {};
  const std::lock_guard lock(FileLock());
  const TProfileFile file = TProfileFile::Load(FileName(FPath));
  // A key recorded under the earlier spelling still holds the camera to it.
  std::string key = file.ReadString(Section, KeyOf(camera), "");
  if (key.empty()) key = file.ReadString(Section, EarlierKeyOf(camera), "");
  return QString::fromStdString(key);
}

void THostKeys::Record(const QString& camera, const QString& fingerprint) const {
  if (camera.trimmed().isEmpty()) return;
  const std::lock_guard lock(FileLock());
  TProfileFile file = TProfileFile::Load(FileName(FPath));
  file.WriteString(Section, KeyOf(camera), fingerprint.toStdString());
  QDir().mkpath(QFileInfo(FPath).absolutePath());
  file.Save(FileName(FPath), true);
}

QString HostKeyFilePath(const QString& settingsPath) {
  const QFileInfo settings(settingsPath);
  return settings.absoluteDir().filePath(settings.completeBaseName() + QStringLiteral("-hostkeys.ini"));
}
