// The device table: one row per camera and the program's only store of cameras.
#pragma once

#include "base/UTypes.h"
#include "core/UNIC.h"

#include <QAbstractTableModel>
#include <QHash>
#include <functional>
#include <vector>

// Columns by their identity; the user may drag them into another display order, so cells
// are always addressed by these and never by display position.
enum TDeviceColumn : int {
  colSN = 0,
  colTYP,
  colHOSTNAME,
  colDHCP,
  colIPADDR,
  colNETMASK,
  colGATEWAY,
  colMACADDR,
  colDESCRIPTION,
  colNETWORK,  // the local interface the camera answered on
  colFIRMWARE,
  DeviceColumnCount,  // the cameras' own columns, as they are exported
  // The state of the row's camera in a batch update: a view of the running work, not of the
  // camera, so it is shown but never exported.
  colUPDATESTATUS = DeviceColumnCount,
  TableColumnCount
};

// What a row is marked for: the window colours it and shows the text as its hint.
struct TRowMark final {
  enum TFlag { None = 0, DuplicateIP = 1, Unreachable = 2 };
  int Flags = None;
  QString Text;  // one line per reason
};

class TDeviceTableModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TDeviceTableModel(QObject* parent = nullptr);

  // Roles beyond Qt's own: the row's TRowMark flags (int) and text, and the value a column
  // sorts by (numbers and addresses as numbers, the rest as its text).
  enum TRole { MarkRole = Qt::UserRole + 1, MarkTextRole, SortRole, TitleRole };
  // TitleRole: a column's title as files and scripts read it, in English whatever the language
  // of the window's header.

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // SN and the addresses sort by number, DHCP by state, the others alphabetically; equal rows
  // keep their order.
  void sort(int column, Qt::SortOrder order) override;
  // Rows grouped by family in the order given (rows of any other family last), each group in
  // the order its rows were added: the order of a search of one family after the other.
  void OrderByFamily(const std::vector<TANPRType>& order);
  // The value the column sorts by; an address that is none sorts after every address.
  QVariant SortKey(int row, int column) const;
  // Orders two sort keys as the table sorts them.
  static bool SortsBefore(const QVariant& a, const QVariant& b);

  // The PC's interfaces, whose netmasks tell whether a camera can be reached from the
  // interface it answered on.
  void SetInterfaces(const TNetworkInterfaceList& interfaces);
  // A row whose IP address another row has too, or whose address lies outside the subnet of
  // the interface it was found on.
  TRowMark Mark(int row) const;

  // Stores a camera: the row whose MAC address equals the record's (or, for a record without
  // one, whose IP address does), the one nearest the end when several match, else a new row at
  // the end. Every cell is overwritten. Gives the row, or -1 for a record with neither
  // address, which changes nothing.
  // A MAC address answered from a second IP address is a conflict, never a takeover: the row
  // keeps the first answer's cells, and its description names every address that claimed it.
  // A row keeps the network it was first found on: a camera seen on two interfaces is one row.
  int StoreDevice(const TNetWorkInfo& info);
  // Stores a camera that was told to move (new settings, a reboot) and has been seen again by
  // its MAC address: its row takes every cell of the new answer, the address included, and
  // the earlier claims are forgotten. Gives the row, or -1 when no row has the MAC address.
  int MoveDevice(const TNetWorkInfo& info);
  // The conflict of a row whose MAC address several devices claim, from the rows of that
  // address in any spelling; empty when there is none.
  QString Conflict(int row) const;
  // The rows whose MAC address is this one in any spelling, in table order.
  QList<int> RowsOfMAC(const QString& mac) const;
  // The conflict of the row that holds this MAC address, in any spelling; empty for none.
  QString ConflictOfMAC(const QString& mac) const;
  // The row of the MAC address shows the state of its batch update; none has no such row.
  void SetUpdateStatus(const QString& mac, const QString& status);
  // The camera of a row as the selection reads it back: no serial number, no description.
  TNetWorkInfo ReadDevice(int row) const;

  // The text a cell shows, rendered from the row's camera.
  QString Cell(int row, TDeviceColumn column) const;
  // Replaces one value of the row's camera by the text of its cell.
  void SetCell(int row, TDeviceColumn column, const QString& text);
  bool DHCPCell(int row) const;
  void Clear();

  static QString NormalisedMAC(const QString& mac);
  static int DefaultWidth(TDeviceColumn column);  // 0: the table's default
  static bool ShownAtStart(TDeviceColumn column);

 private:
  struct TRow {
    TNetWorkInfo device;  // its MAC address normalised
    QStringList claims;   // the IP addresses that answered as this row's MAC address
    QString identity;     // its MAC address as the one rule for a camera's identity spells it
    QString updateStatus;
  };
  QString Render(int row, TDeviceColumn column) const;
  // Repaints every row of the MAC address in any spelling: a conflict shows on all of them.
  void RowsOfMACChanged(const QString& mac);
  // Sorts the rows by a comparison of row numbers, equal ones keeping their order; persistent
  // indexes (the selection) follow their rows.
  void StableOrder(const std::function<bool(int, int)>& less);
  int FindLastRow(TDeviceColumn column, const QString& text) const;
  // Repaints every row whose IP address is one of these: their marks may have changed.
  void RowsOfIPChanged(const QStringList& addresses);
  const QHash<QString, QList<int>>& RowsByIP() const;

  std::vector<TRow> FRows;
  QHash<QString, QString> FNetMaskOf;  // interface address -> its netmask
  mutable QHash<QString, QList<int>> FRowsByIP;  // built on demand, dropped on every change
  mutable bool FRowsByIPValid = false;
};
