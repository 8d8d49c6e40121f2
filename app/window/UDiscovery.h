// The main window: the device table, the settings panel, the update tab and the state that
// every command shares.
#pragma once

#include "core/UDiscoveryCore.h"

#include <QMainWindow>
#include <QList>
#include <array>
#include <cstdint>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;
class QToolButton;
class QWidget;
class TFormAbout;

class TFormDiscovery final : public QMainWindow {
  Q_OBJECT
 public:
  // Builds the window over the core and runs the core's start-up, which fills the two lists,
  // reads the settings and recomputes the controls. The core outlives the window.
  explicit TFormDiscovery(TDiscoveryCore& core, QWidget* parent = nullptr);

  // The about box, created after the main window.
  void SetAboutForm(TFormAbout* about) { FAboutForm = about; }
  TDiscoveryCore& Core() const { return FCore; }

  void FillANPRTypeList();
  void UpdateControls();
  // The cameras of the selected rows, in the table's order of selection.
  QList<TNetWorkInfo> SelectedCameras() const;
  static QString ShortenPath(const QString& path, const QFont& font, int maximum);
  void mnuExitClick();
  // Asks for a file and writes the device table into it as CSV.
  void mnuExportClick();
  // The filter above the table: rows with the text in any column, in any letter case.
  void EditFilterChange(const QString& text);
  void mnuAboutClick();

  // The user's actions: each reads the widgets it needs and hands the values to the core.
  void btnDiscoverClick();
  void btnAddDeviceClick();
  void btnWebConfigClick();
  void btnSetIPClick();
  void btnCancelIPClick();
  void btnBrowseV2Click();
  void btnBrowseKIVOClick();
  void btnUpdateV2Click();
  void btnUpdateKIVOClick();
  void mnuRebootClick();
  void mnuUpdateSelectedClick();
  void mnuRetryUpdatesClick();
  void GridDevicesSelectCell(int column, int row);
  void EditANPRListChange(int row);
  void EditNICListChange(int row);

  // Controls, named as the commands address them.
  QAction* mnuExport = nullptr;
  QAction* mnuExit = nullptr;
  QAction* mnuDiscover = nullptr;
  QAction* mnuAddDevice = nullptr;
  QAction* mnuWebConfig = nullptr;
  QAction* mnuReboot = nullptr;
  QAction* mnuUpdateSelected = nullptr;  // every selected row of one family, from its file
  QAction* mnuRetryUpdates = nullptr;    // the rows whose batch update failed
  QMenu* mnuGridRow = nullptr;  // a row's context menu
  QAction* mnuAbout = nullptr;
  QToolButton* tbnDiscover = nullptr;
  QToolButton* tbnAdd = nullptr;
  QToolButton* tbnWebConfig = nullptr;
  QComboBox* EditANPRList = nullptr;
  QComboBox* EditNICList = nullptr;
  QLineEdit* EditFilter = nullptr;
  QTableView* GridDevices = nullptr;
  // Between the view and the core's table: filters and sorts for the view only, so the core's
  // rows keep their order and numbers.
  QSortFilterProxyModel* GridProxy = nullptr;
  QTabWidget* PageControl = nullptr;
  QWidget* tsIPADDR = nullptr;
  QWidget* tsUPDATE = nullptr;
  QWidget* PanelIPADDRKIVO = nullptr;
  QLabel* lblWebConfigIP = nullptr;  // "Click here to open in browser" of a KIVO camera
  QWidget* PanelIPADDR = nullptr;
  QLineEdit* EditHostname = nullptr;
  QLineEdit* EditMAC = nullptr;
  QCheckBox* chkDHCP = nullptr;
  std::array<QLineEdit*, 4> EditIP{};
  std::array<QLineEdit*, 4> EditNM{};
  std::array<QLineEdit*, 4> EditGW{};
  QPushButton* btnSetIP = nullptr;
  QPushButton* btnCancelIP = nullptr;
  QWidget* PanelUpdateV1 = nullptr;
  QLabel* lblWebConfigUpdate = nullptr;  // "Click here to open in browser" of a KORDEX camera
  QWidget* PanelUpdateV2 = nullptr;
  QLabel* lblFileV2 = nullptr;
  QLineEdit* EditUpdateV2 = nullptr;
  QPushButton* btnBrowseV2 = nullptr;
  QPushButton* btnUpdateV2 = nullptr;
  QWidget* PanelUpdateKIVO = nullptr;
  QLabel* lblFileKIVO = nullptr;
  QLineEdit* EditUpdateKIVO = nullptr;
  QPushButton* btnBrowseKIVO = nullptr;
  QLineEdit* EditUser = nullptr;
  QLineEdit* EditPassword = nullptr;
  QPushButton* btnUpdateKIVO = nullptr;
  std::array<QLabel*, 3> StatusPanels{};

  // The twelve address fields in tab order: IP, netmask, gateway.
  QList<QLineEdit*> AddressFields() const;
  bool IsFieldInvalid(const QLineEdit* field) const;
  // The settings panel as the user's fields now hold it.
  TSettingsPanel EnteredPanel() const;

 protected:
  void closeEvent(QCloseEvent* event) override;    // FormClose
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateMenu();
  QWidget* CreateTopBar();
  void CreateGrid();
  void CreateRowMenu();
  QWidget* CreateIPTab();
  QWidget* CreateUpdateTab();
  QLineEdit* CreateAddressField(QWidget* parent);
  QLabel* CreateLinkLabel(QWidget* parent);
  void BindCore();
  void SetFieldInvalid(QLineEdit* field, bool invalid);
  void ShowUpdateFiles();
  void ShowSettingsPanel();
  void FillSettingsPanel();
  void ShowInterfaces();
  void SelectDeviceRow(int row);
  // Shows the table row selected in the view; scrolls to it only when asked.
  void ShowSelectedRow(int row, bool scroll);
  // The table row of a view row, and back; -1 for none.
  int TableRow(const QModelIndex& viewIndex) const;
  void ShowCounts();
  void FitColumns();
  void OnGridSelectionChanged();
  void OnPanelEdited();
  void OnCommandRunningChanged(bool running);
  void OnFocusRequested(TFocusField field);
  void FormCreate();

  TDiscoveryCore& FCore;
  TFormAbout* FAboutForm = nullptr;
  bool FFilling = false;         // the panel is being filled, not edited
  bool FSelecting = false;       // a row is being selected by the program
  bool FCloseRequested = false;  // closing waits for the running command's end
  // While a command runs (a search adds camera after camera), the view and the settings panel
  // wait for its end instead of following every camera; what the user did meanwhile is kept.
  bool FFollowPending = false;
  bool FPanelPending = false;
  bool FUserMovedDuringCommand = false;
};
