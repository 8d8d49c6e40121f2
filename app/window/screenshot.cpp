// Renders the real main window, off screen, for the README: after a real search over the
// demo lab's simulated cameras, during a KORDEX V2 firmware update with its busy window, and
// (with a third path) during a batch update of every KORDEX V2 camera, with the rows' states.
// Run by scripts/screenshot inside the demo (scripts/demo), whose program folder holds the
// settings: the lab's interface and an update file.
//
//   vistello_screenshot SEARCH.png UPDATE.png [BATCH.png]
#include "window/UBusy.h"
#include "window/UDiscovery.h"
#include "window/UToolIcons.h"
#include "core/ULanguage.h"
#include "base/UUserInterface.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QPainter>
#include <QTableView>
#include <QTimer>
#include <cstdio>

namespace {

// The window's seam without modal boxes: every question is answered Yes, every message is
// printed, so nothing waits for a click.
class TScreenshotUserInterface final : public TUserInterface {
 public:
  explicit TScreenshotUserInterface(TFormBusy& busy) : FBusy(busy) {}
  void ShowError(const QString& text) override { Print("error", text); }
  void ShowInformation(const QString& text) override { Print("information", text); }
  void ShowMessage(const QString& text) override { Print("message", text); }
  bool Confirm(const QString& text) override {
    Print("question (yes)", text);
    return true;
  }
  void ShowBusy(const QString& prompt) override { FBusy.ShowBusy(prompt); }
  void HideBusy() override { FBusy.HideBusy(); }
  void AppendProgress(const QString& text) override { FBusy.AppendProgress(text); }
  void ShowProgress(const TProgressReading& reading) override { FBusy.ShowProgress(reading); }
  QString ChooseFile(const QString&, const QString&, const QString&) override { return {}; }
  void OpenWebPage(const QString&) override {}
  bool AskNewDevice(TNetWorkInfo&) override { return false; }

 private:
  static void Print(const char* kind, const QString& text) {
    std::fprintf(stderr, "%s: %s\n", kind, qPrintable(text));
  }
  TFormBusy& FBusy;
};

bool Save(const QPixmap& picture, const char* path) {
  const QString out = QString::fromLocal8Bit(path);
  QDir().mkpath(QFileInfo(out).absolutePath());
  if (picture.save(out, "PNG")) return true;
  std::fprintf(stderr, "cannot write %s\n", path);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s SEARCH.png UPDATE.png [BATCH.png] (inside scripts/demo)\n", argv[0]);
    return 2;
  }
  const QString demo = qEnvironmentVariable("VISTELLO_DEMO_DIR");
  if (demo.isEmpty()) {
    std::fprintf(stderr, "run it inside the demo lab: scripts/screenshot\n");
    return 2;
  }
  QApplication::setWindowIcon(WindowIcon());
  // In the system's language, as the program would show it (LANG=de_DE.UTF-8 scripts/screenshot).
  UseLanguage(QString());
  TNolmakLibrary library;
  QString error;
  if (!library.Load(error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }

  TFormBusy busy;
  TScreenshotUserInterface ui(busy);
  TDiscoveryCore core(ui, QDir(demo).filePath(QStringLiteral("vistello.ini")), demo);
  core.UseNolmakLibrary(library);
  TFormDiscovery window(core);
  window.resize(960, 640);
  window.show();
  core.Search();
  // A KORDEX V2 camera, as a user would click it, so its update tab is the one shown.
  for (int row = 0; row < core.DeviceTable().rowCount(); ++row) {
    if (core.DeviceTable().Cell(row, colTYP) == QLatin1String("KORDEX V2")) {
      window.GridDevices->selectRow(row);
      break;
    }
  }
  // The selection fills the settings panel through queued events: wait for them, not spin.
  ui.WaitForEvents(100);
  if (!Save(window.grab(), argv[1])) return 1;

  // The update in progress: the busy window over the main window, once the camera has reported
  // its first stages (the library hands readings over every half second).
  window.PageControl->setCurrentWidget(window.tsUPDATE);
  bool saved = false;
  QTimer::singleShot(1600, &window, [&] {
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    const QPixmap front = busy.grab();
    painter.drawPixmap((picture.width() - front.width()) / 2, (picture.height() - front.height()) / 2, front);
    painter.end();
    saved = Save(picture, argv[2]);
  });
  window.btnUpdateV2Click();
  if (!saved || argc == 3) return saved ? 0 : 1;

  // The batch: every KORDEX V2 row chosen, as a user would with Ctrl+click, then the menu's
  // "Update selected cameras"; the picture once the rows show their states.
  window.GridDevices->clearSelection();
  for (int row = 0; row < core.DeviceTable().rowCount(); ++row)
    if (core.DeviceTable().Cell(row, colTYP) == QLatin1String("KORDEX V2"))
      window.GridDevices->selectionModel()->select(window.GridDevices->model()->index(row, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
  ui.WaitForEvents(100);
  saved = false;
  QTimer::singleShot(2500, &window, [&] { saved = Save(window.grab(), argv[3]); });
  window.mnuUpdateSelectedClick();
  return saved ? 0 : 1;
}
