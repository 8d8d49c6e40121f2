// Vistello: finds TOVRA ANPR cameras on the attached network and manages them.
#include "window/UAbout.h"
#include "window/UAddDevice.h"
#include "window/UBusy.h"
#include "window/UDiscovery.h"
#include "window/UQtUserInterface.h"
#include "core/ULanguage.h"
#include "core/USettingsFile.h"
#include "window/UToolIcons.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The name decides the user's configuration folder, where the settings file goes when the
  // executable's folder cannot be written.
  QApplication::setApplicationName(QStringLiteral("Vistello"));
  QApplication::setWindowIcon(WindowIcon());
  // The SSH tools' password folder of a run that was killed goes now.
  TDiscoveryCore::CleanUpAfterKilledRuns();
  // The language is chosen before the first text is made: the settings' choice, else the system's.
  const QString settingsPath = SettingsFilePath(QApplication::applicationFilePath());
  UseLanguage(StoredLanguage(settingsPath));

  // The KORDEX V2 family works through the camera library; without it the program does not start.
  TNolmakLibrary library;
  QString error;
  if (!library.Load(error)) {
    QMessageBox box(QMessageBox::Critical, QLatin1String(ApplicationTitle), error, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return 1;
  }

  // The core comes first: it holds the state, the device table and the never-shown KORDEX and
  // KIVO objects, and outlives every window that shows it. Then the windows, the main window
  // first, whose creation reads the settings.
  TQtUserInterface ui;
  TDiscoveryCore core(ui, settingsPath, QApplication::applicationDirPath());
  core.UseNolmakLibrary(library);
  TFormDiscovery formDiscovery(core);
  ui.SetParentWindow(&formDiscovery);
  TFormAbout formAbout(ui);  // centred on the screen, so without a parent
  TFormBusy formBusy(&formDiscovery);  // centred on the main window
  TFormAddDevice formAddDevice(&formDiscovery);
  ui.SetBusyForm(&formBusy);
  ui.SetAddDeviceForm(&formAddDevice);
  formDiscovery.SetAboutForm(&formAbout);

  formDiscovery.show();
  return QApplication::exec();
}
