/*
 * Keeps one TRow per camera in a vector and renders each cell from that row's stored record on
 * demand, so display, tooltip, export text and most sort keys all pass through Render. Rows are
 * found either by MAC identity through RowsOfMAC or through RowsByIP, an IP index built lazily and
 * dropped whenever rows are inserted, moved, removed, reset or re-addressed. StoreDevice and
 * MoveDevice are the write paths: they overwrite rows, record which IP addresses answered as a MAC
 * address, and repaint every row whose conflict text or mark may have changed. Sorting permutes
 * the rows stably and remaps persistent indexes so the selection stays on its camera.
 */
#include "core/UDeviceTable.h"

#include "base/UText.h"

#include <QCoreApplication>
#include <algorithm>
#include <numeric>

namespace {

// Kept untranslated so TitleRole can return the English title while DisplayRole translates at call
// time; indexed by TDeviceColumn, so its order must match the enum up to DeviceColumnCount.
const char* const kHeaders[DeviceColumnCount] = {
    QT_TRANSLATE_NOOP("TDeviceTableModel", "SN"),          QT_TRANSLATE_NOOP("TDeviceTableModel", "ANPR type"),
    QT_TRANSLATE_NOOP("TDeviceTableModel", "Hostname"),    QT_TRANSLATE_NOOP("TDeviceTableModel", "DHCP"),
    QT_TRANSLATE_NOOP("TDeviceTableModel", "IP address"),  QT_TRANSLATE_NOOP("TDeviceTableModel", "Netmask"),
    QT_TRANSLATE_NOOP("TDeviceTableModel", "Gateway"),     QT_TRANSLATE_NOOP("TDeviceTableModel", "MAC address"),
    QT_TRANSLATE_NOOP("TDeviceTableModel", "Description"), QT_TRANSLATE_NOOP("TDeviceTableModel", "Network"),
    QT_TRANSLATE_NOOP("TDeviceTableModel", "Firmware")};

// Lists every address but the last, then the last after "and"; with exactly two the count is a
// word. For {A, B, C}: "3 devices answer as MAC m: A, B and C". Conflict calls it only with more
// than one address.
QString ConflictText(const QString& mac, const QStringList& addresses) {
  const QString who = addresses.size() == 2 ? QCoreApplication::translate("TDeviceTableModel", "two") : QString::number(addresses.size());
  return QCoreApplication::translate("TDeviceTableModel", "%1 devices answer as MAC %2: %3 and %4")
      .arg(who, SafeText(mac), SafeText(addresses.mid(0, addresses.size() - 1).join(QStringLiteral(", "))),
           SafeText(addresses.last()));
}

bool IsAddressColumn(int column) {
  return column == colIPADDR || column == colNETMASK || column == colGATEWAY;
}

// After every address: a text that is no address still sorts, behind them.
constexpr qulonglong kNoAddress = qulonglong(1) << 32;

}  // namespace

// Row insertion is not connected here; StoreDevice drops the index itself when it appends a row.
TDeviceTableModel::TDeviceTableModel(QObject* parent) : QAbstractTableModel(parent) {
  // Rows found by address are rows by number: whatever moves or replaces rows drops them.
  const auto drop = [this] { FRowsByIPValid = false; };
  connect(this, &QAbstractItemModel::layoutChanged, this, drop);
  connect(this, &QAbstractItemModel::modelReset, this, drop);
  connect(this, &QAbstractItemModel::rowsMoved, this, drop);
  connect(this, &QAbstractItemModel::rowsRemoved, this, drop);
}

int TDeviceTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(FRows.size());
}

int TDeviceTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : TableColumnCount;
}

QVariant TDeviceTableModel::data(const QModelIndex& index, int role) const {
  // An index from a model of another size returns nothing rather than reading past FRows.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TRow& row = FRows[std::size_t(index.row())];
  // The custom roles are answered before any column test, so every cell of a row carries its mark
  // and sort key.
  if (role == MarkRole) return Mark(index.row()).Flags;
  if (role == MarkTextRole) return Mark(index.row()).Text;
  if (role == SortRole) return SortKey(index.row(), index.column());
  // The DHCP column shows only its check box and has no display text.
  if (index.column() == colDHCP) {
    if (role == Qt::CheckStateRole) return row.device.DHCP ? Qt::Checked : Qt::Unchecked;
    return {};
  }
  // What the window shows: a camera's texts as one line in their own order, as every output shows them.
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return SafeText(Render(index.row(), TDeviceColumn(index.column())));
  return {};
}

QVariant TDeviceTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only the device columns have titles in kHeaders; the update status column answers DisplayRole
  // alone, so its TitleRole falls through to the base class.
  if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == TitleRole) && section >= 0 &&
      section < DeviceColumnCount)
    return role == TitleRole ? QString::fromLatin1(kHeaders[section]) : tr(kHeaders[section]);
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == colUPDATESTATUS)
    return tr("Update status");
  return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TDeviceTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void TDeviceTableModel::sort(int column, Qt::SortOrder order) {
  // Keys are computed once per row before sorting, because a key may render a conflict that scans
  // every row; keys are indexed by the old row numbers that StableOrder compares.
  if (column < 0 || column >= columnCount()) return;
  std::vector<QVariant> keys(FRows.size());
  for (std::size_t r = 0; r < keys.size(); ++r) keys[r] = SortKey(int(r), column);
  StableOrder([&](int a, int b) {
    // Descending order swaps the arguments instead of reversing the result, so rows with equal
    // keys keep their order in both directions.
    return order == Qt::AscendingOrder ? SortsBefore(keys[std::size_t(a)], keys[std::size_t(b)])
                                       : SortsBefore(keys[std::size_t(b)], keys[std::size_t(a)]);
  });
}

void TDeviceTableModel::OrderByFamily(const std::vector<TANPRType>& order) {
  // A family's rank is its position in the list; a family not listed gets order.size() and so
  // sorts after all listed ones. For {KORDEX, KIVO}: KIVO ranks 1, any other family 2.
  const auto rank = [&order](const TRow& row) {
    return std::size_t(std::find(order.begin(), order.end(), row.device.ANPRType) - order.begin());
  };
  StableOrder([&](int a, int b) { return rank(FRows[std::size_t(a)]) < rank(FRows[std::size_t(b)]); });
}

void TDeviceTableModel::StableOrder(const std::function<bool(int, int)>& less) {
  // perm[i] is the old row that goes to position i; newRowOf below is its inverse, used to move
  // persistent indexes.
  std::vector<int> perm(FRows.size());
  std::iota(perm.begin(), perm.end(), 0);
  std::stable_sort(perm.begin(), perm.end(), less);
  // Announced before FRows changes and finished with layoutChanged only after the persistent
  // indexes are remapped, the order Qt's layout protocol requires.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  std::vector<TRow> sorted;
  sorted.reserve(FRows.size());
  std::vector<int> newRowOf(FRows.size());
  for (std::size_t i = 0; i < perm.size(); ++i) {
    sorted.push_back(FRows[std::size_t(perm[i])]);
    newRowOf[std::size_t(perm[i])] = int(i);
  }
  FRows = std::move(sorted);
  // Row numbers changed, so the IP index would point at the wrong rows.
  FRowsByIPValid = false;
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& idx : before)
    after.append(index(newRowOf[std::size_t(idx.row())], idx.column()));
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QVariant TDeviceTableModel::SortKey(int row, int column) const {
  const TNetWorkInfo& d = FRows.at(std::size_t(row)).device;
  // The serial number sorts as a number, so 9 comes before 10.
  if (column == colSN) return qlonglong(d.SerialNumber);
  if (column == colDHCP) return int(d.DHCP);
  const QString text = Render(row, TDeviceColumn(column));
  if (IsAddressColumn(column)) {
    quint32 address = 0;
    return ParseIPv4(text, address) ? qulonglong(address) : kNoAddress;
  }
  return text;
}

bool TDeviceTableModel::SortsBefore(const QVariant& a, const QVariant& b) {
  // Two strings compare without case; numbers and mixed types go through QVariant::compare, where
  // an unordered pair never counts as before.
  if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive) < 0;
  return QVariant::compare(a, b) == QPartialOrdering::Less;
}

void TDeviceTableModel::SetInterfaces(const TNetworkInterfaceList& interfaces) {
  FNetMaskOf.clear();
  for (const TNetworkInterface& nic : interfaces)
    if (!nic.IPAddress.isEmpty() && !FNetMaskOf.contains(nic.IPAddress)) FNetMaskOf.insert(nic.IPAddress, nic.NetMask);
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

const QHash<QString, QList<int>>& TDeviceTableModel::RowsByIP() const {
  if (!FRowsByIPValid) {
    FRowsByIP.clear();
    for (int r = 0; r < rowCount(); ++r)
      if (const QString& ip = FRows[std::size_t(r)].device.IPAddress; !ip.isEmpty()) FRowsByIP[ip].append(r);
    FRowsByIPValid = true;
  }
  return FRowsByIP;
}

void TDeviceTableModel::RowsOfIPChanged(const QStringList& addresses) {
  // Dropped first, since the caller has just changed an address; passing both the old and the new
  // address repaints the rows that leave a shared address as well as those that join one.
  FRowsByIPValid = false;
  for (const QString& ip : addresses)
    for (int r : RowsByIP().value(ip)) emit dataChanged(index(r, 0), index(r, columnCount() - 1));
}

TRowMark TDeviceTableModel::Mark(int row) const {
  TRowMark mark;
  const TNetWorkInfo& d = FRows.at(std::size_t(row)).device;
  QStringList lines;
  const QList<int> same = d.IPAddress.isEmpty() ? QList<int>() : RowsByIP().value(d.IPAddress);
  // Shared only when another row holds exactly the same address text.
  if (same.size() > 1) {
    QStringList others;
    for (int r : same)
      if (r != row) {
        const QString& mac = FRows[std::size_t(r)].device.MACAddress;
        others << (mac.isEmpty() ? QCoreApplication::translate("TDeviceTableModel", "a camera without MAC address") : mac);
      }
    mark.Flags |= TRowMark::DuplicateIP;
    lines << QCoreApplication::translate("TDeviceTableModel", "IP address %1 is also used by %2")
                 .arg(SafeText(d.IPAddress), SafeText(others.join(QStringLiteral(", "))));
  }
  quint32 camera = 0, local = 0, mask = 0;
  const auto netmask = FNetMaskOf.constFind(d.Network);
  if (!d.Network.isEmpty() && netmask != FNetMaskOf.constEnd() && ParseIPv4(d.IPAddress, camera) &&
      ParseIPv4(d.Network, local) && ParseIPv4(*netmask, mask) && (camera & mask) != (local & mask)) {
    mark.Flags |= TRowMark::Unreachable;
    lines << QCoreApplication::translate("TDeviceTableModel", "IP address %1 is outside the subnet of network %2 (netmask %3): the camera "
                            "cannot be reached until its settings change")
                 .arg(d.IPAddress, d.Network, *netmask);
  }
  mark.Text = lines.join(QLatin1Char('\n'));
  return mark;
}

QString TDeviceTableModel::NormalisedMAC(const QString& mac) {
  QString normal = mac;
  // Only dashes become colons; letter case is kept, so the same address in two cases stays two
  // texts.
  return normal.replace(QLatin1Char('-'), QLatin1Char(':'));
}

int TDeviceTableModel::FindLastRow(TDeviceColumn column, const QString& text) const {
  // Searches from the end so the last matching row wins, comparing rendered text exactly.
  for (int row = rowCount() - 1; row >= 0; --row)
    if (Render(row, column) == text) return row;
  return -1;
}

int TDeviceTableModel::StoreDevice(const TNetWorkInfo& info) {
  const QString mac = NormalisedMAC(info.MACAddress);
  int row;
  if (!mac.isEmpty())
    row = FindLastRow(colMACADDR, mac);
  else if (!info.IPAddress.isEmpty())
    row = FindLastRow(colIPADDR, info.IPAddress);
  else
    return -1;

  // The conflict rule applies only to a found row with both a MAC and an IP address.
  if (row >= 0 && !mac.isEmpty() && !info.IPAddress.isEmpty()) {
    TRow& claimed = FRows[std::size_t(row)];
    const bool another = !claimed.claims.isEmpty() && !(claimed.claims == QStringList{info.IPAddress});
    if (another) {
      // Which of them is the camera cannot be told; neither may replace the other.
      if (!claimed.claims.contains(info.IPAddress)) claimed.claims << info.IPAddress;
      RowsOfMACChanged(mac);
      return row;
    }
  }
  if (row < 0) {
    row = rowCount();
    beginInsertRows({}, row, row);
    // Appended empty and filled below, so every cell comes from the record.
    FRows.emplace_back();
    FRowsByIPValid = false;
    endInsertRows();
  }
  TRow& r = FRows[std::size_t(row)];
  const QString before = r.device.IPAddress;
  // The claims restart at this one address; a record missing either address keeps no claim.
  r.claims = mac.isEmpty() || info.IPAddress.isEmpty() ? QStringList() : QStringList{info.IPAddress};
  const QString network = r.device.Network;
  r.device = info;
  r.device.MACAddress = mac;
  r.identity = MACIdentity(mac);
  // The row keeps the network it was first found on; only an empty one takes the record's.
  if (!network.isEmpty()) r.device.Network = network;
  emit dataChanged(index(row, 0), index(row, DeviceColumnCount - 1));
  RowsOfMACChanged(mac);  // another spelling's row may now be in conflict
  RowsOfIPChanged({before, info.IPAddress});
  return row;
}

int TDeviceTableModel::MoveDevice(const TNetWorkInfo& info) {
  const QString mac = NormalisedMAC(info.MACAddress);
  // Found by identity, not exact text, so any spelling matches; unlike StoreDevice, the record's
  // network replaces the row's.
  const QList<int> rows = RowsOfMAC(mac);
  if (rows.isEmpty()) return -1;
  const int row = rows.last();
  TRow& r = FRows[std::size_t(row)];
  const QString before = r.device.IPAddress;
  r.claims = info.IPAddress.isEmpty() ? QStringList() : QStringList{info.IPAddress};
  r.device = info;
  r.device.MACAddress = mac;
  r.identity = MACIdentity(mac);
  RowsOfMACChanged(mac);
  RowsOfIPChanged({before, info.IPAddress});  // a moved camera may leave or join a shared address
  return row;
}

void TDeviceTableModel::SetUpdateStatus(const QString& mac, const QString& status) {
  const QList<int> rows = RowsOfMAC(mac);
  if (rows.isEmpty()) return;
  // Only the last row of the address shows the status.
  FRows[std::size_t(rows.last())].updateStatus = status;
  emit dataChanged(index(rows.last(), colUPDATESTATUS), index(rows.last(), colUPDATESTATUS));
}

QString TDeviceTableModel::ConflictOfMAC(const QString& mac) const {
  const QList<int> rows = RowsOfMAC(mac);
  return rows.isEmpty() ? QString() : Conflict(rows.last());
}

TNetWorkInfo TDeviceTableModel::ReadDevice(int row) const {
  TNetWorkInfo info = FRows.at(std::size_t(row)).device;
  // The serial number and description are cleared in the copy only; the row keeps them.
  info.SerialNumber = 0;
  info.Description.clear();
  return info;
}

QString TDeviceTableModel::Conflict(int row) const {
  const TRow& r = FRows.at(std::size_t(row));
  // A row without an identity has no conflict.
  if (r.identity.isEmpty()) return {};
  // Rows keep their MAC address as it was written, but two spellings of one address from two
  // addresses are two devices claiming one camera all the same.
  QStringList claims;
  // Gathers the claims of every row with the same identity, without duplicates, so spellings found
  // on different rows count together.
  for (const TRow& other : FRows)
    if (other.identity == r.identity)
      for (const QString& address : other.claims)
        if (!claims.contains(address)) claims << address;
  return claims.size() > 1 ? ConflictText(r.device.MACAddress, claims) : QString();
}

QList<int> TDeviceTableModel::RowsOfMAC(const QString& mac) const {
  const QString identity = MACIdentity(mac);
  QList<int> rows;
  // An empty identity matches no row, so a record without a MAC address is never found here.
  if (identity.isEmpty()) return rows;
  for (int row = 0; row < rowCount(); ++row)
    if (FRows[std::size_t(row)].identity == identity) rows << row;
  return rows;
}

void TDeviceTableModel::RowsOfMACChanged(const QString& mac) {
  for (const int row : RowsOfMAC(mac)) emit dataChanged(index(row, 0), index(row, DeviceColumnCount - 1));
}

QString TDeviceTableModel::Render(int rowNumber, TDeviceColumn column) const {
  const TRow& row = FRows.at(std::size_t(rowNumber));
  const TNetWorkInfo& d = row.device;
  switch (column) {
    case colSN: return QString::number(d.SerialNumber);
    // A family with no text renders empty.
    case colTYP: return ANPRTypeTexts().value(d.ANPRType);
    case colHOSTNAME: return d.HostName;
    case colIPADDR: return d.IPAddress;
    case colNETMASK: return d.NetMask;
    case colGATEWAY: return d.Gateway;
    case colMACADDR: return d.MACAddress;
    // A claimed MAC address names its claimants instead of any one camera's description.
    case colDESCRIPTION: {
      const QString conflict = Conflict(rowNumber);
      return conflict.isEmpty() ? d.Description : conflict;
    }
    case colNETWORK: return d.Network;
    case colFIRMWARE: return d.Firmware;
    case colUPDATESTATUS: return row.updateStatus;
    default: return {};
  }
}

QString TDeviceTableModel::Cell(int row, TDeviceColumn column) const {
  return Render(row, column);
}

void TDeviceTableModel::SetCell(int row, TDeviceColumn column, const QString& text) {
  // Only the stored record changes: claims are untouched, a MAC address edit recomputes the
  // identity, and an IP edit repaints the rows sharing the old and new address.
  TNetWorkInfo& d = FRows.at(std::size_t(row)).device;
  switch (column) {
    // Text that is no number stores 0.
    case colSN: d.SerialNumber = text.toInt(); break;
    // A negative result from the text lookup is stored as family 0.
    case colTYP: d.ANPRType = TANPRType(std::max(0, ANPRTypeFromText(text))); break;
    case colHOSTNAME: d.HostName = text; break;
    // The DHCP state is not set through text; the cell still repaints.
    case colDHCP: break;
    case colIPADDR: {
      const QString before = d.IPAddress;
      d.IPAddress = text;
      RowsOfIPChanged({before, text});
      break;
    }
    case colNETMASK: d.NetMask = text; break;
    case colGATEWAY: d.Gateway = text; break;
    case colMACADDR:
      d.MACAddress = text;
      FRows.at(std::size_t(row)).identity = MACIdentity(text);
      break;
    case colDESCRIPTION: d.Description = text; break;
    case colNETWORK: d.Network = text; break;
    case colFIRMWARE: d.Firmware = text; break;
    // The update status and other columns are not stored here and emit no change.
    default: return;
  }
  emit dataChanged(index(row, column), index(row, column));
}

bool TDeviceTableModel::DHCPCell(int row) const { return FRows.at(std::size_t(row)).device.DHCP; }

void TDeviceTableModel::Clear() {
  beginResetModel();
  FRows.clear();
  FRowsByIPValid = false;
  endResetModel();
}

int TDeviceTableModel::DefaultWidth(TDeviceColumn column) {
  switch (column) {
    case colSN: return 90;
    case colHOSTNAME: return 150;
    case colDHCP: return 50;
    case colIPADDR:
    case colNETMASK:
    case colGATEWAY: return 90;
    case colMACADDR: return 140;
    case colNETWORK: return 110;
    case colDESCRIPTION: return 300;
    case colFIRMWARE: return 110;
    case colUPDATESTATUS: return 230;
    // The type column is among those left at 0.
    default: return 0;
  }
}

bool TDeviceTableModel::ShownAtStart(TDeviceColumn column) {
  // A batch's states show from the first batch on.
  return column != colDHCP && column != colNETMASK && column != colGATEWAY && column != colUPDATESTATUS;
}
