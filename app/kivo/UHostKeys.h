// The SSH host keys of the KIVO cameras, as first seen, one per camera by its MAC address, in
// a file of the program's own beside its settings (mode 0600). Safe to use from several threads.
#pragma once

#include <QString>

class THostKeys final {
 public:
  explicit THostKeys(QString path) : FPath(std::move(path)) {}
  // The recorded key fingerprint of the camera, or empty. A file that cannot be read throws
  // std::runtime_error.
  QString Find(const QString& camera) const;
  // Records the camera's key (replacing one recorded before); throws std::runtime_error when
  // the file cannot be written.
  void Record(const QString& camera, const QString& fingerprint) const;
  const QString& Path() const { return FPath; }

 private:
  QString FPath;
};

// The host-key file beside the settings file: the same name with "-hostkeys.ini".
QString HostKeyFilePath(const QString& settingsPath);
