// The built vistello-cli as a technician runs it: a copy in a folder of its own with the camera
// library beside it, as the program is shipped, a settings file there when the test writes one,
// and a home and a folder for temporary files of its own, so that no real settings are read or
// touched.
#pragma once

#include "CliFolder.h"
#include "test_path.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>
#include <string>

struct TCliResult {
  int Status = -1;
  QString Out, Err;
};

class TCliProgram : public TCliFolder {
 public:
  TCliProgram() {
    EXPECT_TRUE(QFile::copy(VISTELLO_CLI, Program()));
#ifdef NOLMAK_LIBRARY
    EXPECT_TRUE(QFile::copy(NOLMAK_LIBRARY, Folder.filePath(NOLMAK_SONAME)));
#endif
    QDir(Folder.path()).mkdir("home");
  }

  QString Program() const { return Folder.filePath("vistello-cli"); }

  QString Locale = QStringLiteral("C.UTF-8");

  // Starts the program with the arguments, with the test's home and folder for temporary files.
  void Start(QProcess& process, const QStringList& arguments) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", Path("home"));
    env.insert("XDG_CONFIG_HOME", Path("home/.config"));
    env.insert("TMPDIR", Temporary.path());
    // The messages in the language the test names (English unless it names one), whatever
    // the locale of the machine that runs it.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) env.remove(name);
    env.insert("LANG", Locale);
    process.setProcessEnvironment(env);
    process.start(Program(), arguments);
    EXPECT_TRUE(process.waitForStarted());
  }

  // Runs the program with the arguments and the text on its standard input, to its end.
  TCliResult Cli(const QStringList& arguments, const QByteArray& input = {}) const {
    QProcess process;
    Start(process, arguments);
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(120000)) << arguments.join(' ').toStdString();
    TCliResult r;
    r.Status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.Out = QString::fromUtf8(process.readAllStandardOutput());
    r.Err = QString::fromUtf8(process.readAllStandardError());
    return r;
  }

  // The program's folder for temporary files, apart from its own folder and home.
  QTemporaryDir Temporary;
};
