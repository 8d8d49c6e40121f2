// The window in the user's language: the settings' choice over the system's, English for an
// unknown one, and the texts of the main window, the busy window and a message box translated.
#include "AppTestSupport.h"
#include "core/ULanguage.h"
#include "core/USettingsFile.h"
#include "core/UTableExport.h"
#include "window/UBusy.h"
#include "window/UQtUserInterface.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class LanguageTest : public ::testing::Test, public TWindowFixture {
 protected:
  // Every other test reads the English texts.
  ~LanguageTest() override { UseLanguage(QStringLiteral("en")); }

  QString Choose(const char* language) {
    WriteSettings(QByteArray("[options]\nlanguage=") + language + "\n");
    return UseLanguage(StoredLanguage(SettingsPath()));
  }
};

TEST_F(LanguageTest, TheSettingsChooseTheCatalogueAndAnUnknownOneGivesEnglish) {
  const struct {
    const char* Setting;
    const char* Taken;
    const char* SetIP;
  } cases[] = {
      {"de", "de", "IP setzen"},  {"fr", "fr", "Appliquer l'IP"}, {"es", "es", "Aplicar IP"},
      {"de_AT", "de", "IP setzen"}, {"en", "en", "Set IP"},       {"tlh", "en", "Set IP"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Choose(c.Setting), c.Taken) << c.Setting;
    TFormDiscovery& window = Open();
    EXPECT_EQ(window.btnSetIP->text(), QString::fromUtf8(c.SetIP)) << c.Setting;
    Close();
  }
}

TEST_F(LanguageTest, MainWindowInGermanExportsEnglishTitles) {
  ASSERT_EQ(Choose("de"), "de");
  TFormDiscovery& window = Open();
  EXPECT_EQ(window.menuBar()->actions().first()->text(), "&Datei");
  EXPECT_EQ(window.chkDHCP->text(), "DHCP aktivieren");
  EXPECT_EQ(window.btnUpdateV2->text(), "OS updaten");
  const QAbstractItemModel* grid = window.GridDevices->model();
  EXPECT_EQ(grid->headerData(colMACADDR, Qt::Horizontal).toString(), "MAC-Adresse");
  EXPECT_EQ(grid->headerData(colNETMASK, Qt::Horizontal).toString(), "Subnetzmaske");
  // The exported table is read by scripts: its titles stay English.
  EXPECT_EQ(DeviceTableRows(Core->DeviceTable()).Titles.value(colMACADDR), "MAC address");
  Close();
}

TEST_F(LanguageTest, BusyWindowAndMessageBoxInGerman) {
  ASSERT_EQ(Choose("de"), "de");
  TFormBusy busy;
  EXPECT_EQ(busy.windowTitle(), "Bitte warten . . .");

  // The core's prompt as the busy window shows it.
  Open();
  Core->Search();
  ASSERT_FALSE(UI.BusyPrompts.isEmpty());
  EXPECT_EQ(UI.BusyPrompts.first(), "Kameras werden gesucht . . .");
  Close();

  // A question box: its text and Qt's own buttons, in German.
  TQtUserInterface ui;
  QString text;
  QStringList buttons;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    text = box->text();
    for (QAbstractButton* button : box->buttons()) buttons << button->text().remove('&');
    box->reject();
  });
  ui.Confirm(QCoreApplication::translate("TDiscoveryCore", "Reboot now?"));
  EXPECT_EQ(text, "Jetzt neu starten?");
  buttons.sort();
  EXPECT_EQ(buttons.join(','), "Ja,Nein");
}

}  // namespace
