// The program's settings file: where it lies and the seven values it carries between runs.
#pragma once

#include <QString>
#include <cstdint>

struct TStoredSettings final {
  std::int32_t ANPRType = 0;
  QString NetworkIF;
  QString PuttyPath;
  QString UpdateFileV2;
  QString UpdateFileKIVO;
  QString UserName;
  QString Password;
  // How many cameras a batch update sends to at once; read only, so the file keeps the user's
  // own line (or none, for the default).
  int BatchUpdates = 4;
  // The password lives in the system's keyring where one answers, else in the file.
  bool UseKeyring = true;

  // Reads the seven keys in order. Absent keys give 0 for the family, empty user and password,
  // and keep the current value of the other texts. Throws std::runtime_error when the file
  // exists but cannot be read.
  void Load(const QString& path);
  // Writes the seven keys in order, leaving every other line of the file as it was. The
  // password goes to the keyring and its key is written empty; where no keyring takes it, it
  // is written in the file, which then gets mode 0600. Throws std::runtime_error when the
  // file cannot be written.
  void Save(const QString& path) const;
};

// The [options] language of the settings file: a language code such as de, fr, es or en, or
// empty when the file has none (or cannot be read). Read before the program shows anything, so
// apart from the other settings, which the core reads later.
QString StoredLanguage(const QString& path);

// The settings file beside the executable: its path with the extension ".ini". When the
// executable's folder cannot be written, or is an installed copy's (under /usr), the file of
// that name in the user's configuration folder instead.
QString SettingsFilePath(const QString& executablePath);

// Default folder of the SSH tools: the executable's folder when plink lies there, otherwise
// the folder where plink is found on PATH, otherwise the executable's folder again. Always
// ends with a path separator.
QString DefaultToolFolder(const QString& executableFolder);
