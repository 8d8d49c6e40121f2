// Shared by the program's window tests: one offscreen application object and a recorder that
// stands in for the window behind the logic-window seam.
#pragma once

#include "window/UDiscovery.h"
#include "RecordingUserInterface.h"

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

inline QApplication& TestApplication() {
  static int argc = 1;
  static char name[] = "vistello_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Update logs go to a scratch state folder of the test process, never the user's.
    static QTemporaryDir state;
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    return new QApplication(argc, argv);
  }();
  return *app;
}

// A main window over a settings file and an executable folder of its own.
struct TWindowFixture {
  TWindowFixture() { TestApplication(); }

  QString SettingsPath() const { return Folder.filePath(QStringLiteral("vistello.ini")); }
  void WriteSettings(const QByteArray& text) const {
    QFile file(SettingsPath());
    file.open(QIODevice::WriteOnly);
    file.write(text);
  }
  QByteArray ReadSettings() const {
    QFile file(SettingsPath());
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }
  TFormDiscovery& Open() {
    Core = std::make_unique<TDiscoveryCore>(UI, SettingsPath(), Folder.path());
    Window = std::make_unique<TFormDiscovery>(*Core);
    return *Window;
  }
  void Close() {
    Window->close();
    Window.reset();
    Core.reset();
  }

  QTemporaryDir Folder;
  TRecordingUserInterface UI;
  std::unique_ptr<TDiscoveryCore> Core;  // outlives the window, as in the program
  std::unique_ptr<TFormDiscovery> Window;
};
