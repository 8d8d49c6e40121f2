/*
 * Main window: a toolbar with family and network lists, a filterable and sortable device table, a
 * tab panel with one camera's network settings and update files, menus and a status bar. The
 * window keeps little state: each user action goes to the TDiscoveryCore, and the window redraws
 * from the core's signals bound in BindCore. The table shows the core's model through a proxy that
 * sorts, filters and colours marked rows. While a command runs, row selections and panel fills
 * requested by the core are held back (FFollowPending, FPanelPending) and replayed when it ends; a
 * close request also waits for that end.
 */
#include "window/UDiscovery.h"


#include "UVersion.h"
#include "window/UAbout.h"
#include "core/UControlRules.h"
#include "window/UToolIcons.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStyle>
#include <QStatusBar>
#include <QTimer>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// How long the status bar says that the start took another interface.
constexpr int kInterfaceNoteMs = 15000;

// The font of a cell: 13 pixels high but in the family and description columns.
QFont CellFont(QFont font, int column) {
  // Used by both the delegate and FitColumns, so measured widths match the painted text; the
  // family and description columns keep the table's own font.
  if (column != colTYP && column != colDESCRIPTION) font.setPixelSize(13);
  return font;
}

// Cells of the device table: a 13-pixel font where the table asks for one, and as a hint the
// full text when the cell cannot show it whole and the reason a row is marked.
class TDeviceGridDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  // The cell font is set after the base class filled the option, so text is drawn and measured in
  // it.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->font = CellFont(option->font, index.column());
  }

  // Only tool-tip events are handled here; the tip joins the cell's full text, when it is cut, and
  // the reason the row is marked.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = index.data(Qt::ToolTipRole).toString();
    // The text counts as cut when it is wider than the cell less 8 pixels: in a 120-pixel cell a
    // 115-pixel text exceeds the room of 112 and shows in the tip.
    const int room = view->visualRect(index).width() - 8;
    QStringList lines;
    if (!text.isEmpty() && QFontMetrics(opt.font).horizontalAdvance(text) > room) lines << text;
    if (const QString mark = index.data(TDeviceTableModel::MarkTextRole).toString(); !mark.isEmpty()) lines << mark;
    // Camera texts are data: escaped, so a host name with markup shows its characters and
    // never makes the tool tip load anything.
    if (!lines.isEmpty())
      QToolTip::showText(event->globalPos(),
                         QStringLiteral("<p style='white-space:pre'>%1</p>").arg(lines.join(QLatin1Char('\n')).toHtmlEscaped()),
                         view);
    else
      QToolTip::hideText();
    // True also after hiding, so the base class never shows the plain tool tip on its own.
    return true;
  }
};

// The view's order and filter over the core's table; marked rows get their colour here,
// since the core names the reason and the window chooses how it looks.
class TDeviceTableProxy final : public QSortFilterProxyModel {
 public:
  // Column -1 makes the filter match text in any column; the dynamic sort filter re-sorts and
  // re-filters rows as the core adds or changes them.
  explicit TDeviceTableProxy(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortRole(TDeviceTableModel::SortRole);
    setFilterKeyColumn(-1);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    setDynamicSortFilter(true);
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::BackgroundRole) {
      // Unreachable is checked first, so a row marked both ways gets the red shade, not the amber
      // one.
      const int flags = QSortFilterProxyModel::data(index, TDeviceTableModel::MarkRole).toInt();
      if (flags & TRowMark::Unreachable) return QBrush(QColor(255, 190, 190));
      if (flags & TRowMark::DuplicateIP) return QBrush(QColor(255, 222, 150));
    }
    return QSortFilterProxyModel::data(index, role);
  }

 protected:
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
    // The order comes from the model's own comparison of the SortRole values, not from QVariant's
    // default order.
    return TDeviceTableModel::SortsBefore(left.data(sortRole()), right.data(sortRole()));
  }
};

QWidget* Panel(const char* name, QWidget* parent) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(QLatin1String(name));
  return panel;
}

}  // namespace

// Order matters: the row menu reuses the actions CreateMenu makes, the layout below places the
// filter and table CreateGrid makes, and FormCreate runs last because it binds the core's signals
// to these widgets and starts the core.
TFormDiscovery::TFormDiscovery(TDiscoveryCore& core, QWidget* parent) : QMainWindow(parent), FCore(core) {
  setObjectName(QStringLiteral("FormDiscovery"));
  resize(960, 640);
  CreateMenu();
  addToolBar(Qt::TopToolBarArea, qobject_cast<QToolBar*>(CreateTopBar()));
  CreateGrid();
  CreateRowMenu();

  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  PageControl->setStyleSheet(QStringLiteral("QTabBar::tab { width: 120px; height: 30px; }"));
  PageControl->addTab(CreateIPTab(), tr("IP"));
  PageControl->addTab(CreateUpdateTab(), tr("UPDATE"));
  PageControl->setCurrentWidget(tsIPADDR);
  PageControl->setMinimumWidth(260);

  auto* tablePane = new QWidget(this);
  auto* tableLayout = new QVBoxLayout(tablePane);
  tableLayout->setContentsMargins(0, 0, 0, 0);
  tableLayout->setSpacing(4);
  tableLayout->addWidget(EditFilter);
  tableLayout->addWidget(GridDevices);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setHandleWidth(10);
  splitter->addWidget(tablePane);
  splitter->addWidget(PageControl);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 0);
  splitter->setChildrenCollapsible(false);
  // 640 + 320 gives the starting window width of 960.
  splitter->setSizes({960 - 320, 320});  // the panel starts 320 pixels wide; the user may move it
  setCentralWidget(splitter);

  statusBar()->setSizeGripEnabled(false);
  // Every status panel starts 100 pixels wide and sunken; the first is reworked below.
  for (std::size_t i = 0; i < StatusPanels.size(); ++i) {
    StatusPanels[i] = new QLabel(this);
    StatusPanels[i]->setFrameShape(QFrame::Panel);
    StatusPanels[i]->setFrameShadow(QFrame::Sunken);
    StatusPanels[i]->setFixedWidth(100);
    statusBar()->addWidget(StatusPanels[i]);
  }
  // The first panel takes what the other two leave, and asks for no width of its own, so a
  // window once widened can be narrowed again.
  StatusPanels[0]->setMinimumWidth(0);
  StatusPanels[0]->setMaximumWidth(QWIDGETSIZE_MAX);
  StatusPanels[0]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // Re-inserted with stretch 1 so it takes the width left over; removeWidget hides it, hence the
  // show.
  statusBar()->removeWidget(StatusPanels[0]);
  statusBar()->insertWidget(0, StatusPanels[0], 1);
  StatusPanels[0]->show();
  // The counts show before any model signal has come.
  ShowCounts();

  FormCreate();
}

void TFormDiscovery::CreateMenu() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  // The action pointers are kept so UpdateControls can enable them and the row menu can share
  // them.
  mnuExport = file->addAction(tr("&Export table..."), this, &TFormDiscovery::mnuExportClick);
  file->addSeparator();
  mnuExit = file->addAction(tr("E&xit"), this, &TFormDiscovery::mnuExitClick);

  QMenu* device = menuBar()->addMenu(tr("&Device"));
  mnuDiscover = device->addAction(tr("&Search devices"), this, &TFormDiscovery::btnDiscoverClick);
  mnuDiscover->setShortcut(QKeySequence(Qt::Key_F5));
  mnuAddDevice = device->addAction(tr("&Add device manually"), this, &TFormDiscovery::btnAddDeviceClick);
  device->addSeparator();
  mnuWebConfig = device->addAction(tr("&Open in browser"), this, &TFormDiscovery::btnWebConfigClick);
  mnuReboot = device->addAction(tr("&Reboot"), this, &TFormDiscovery::mnuRebootClick);
  mnuUpdateSelected = device->addAction(tr("&Update selected cameras"), this,
                                        &TFormDiscovery::mnuUpdateSelectedClick);
  mnuUpdateSelected->setObjectName(QStringLiteral("mnuUpdateSelected"));
  mnuRetryUpdates = device->addAction(tr("Re&try failed updates"), this,
                                      &TFormDiscovery::mnuRetryUpdatesClick);
  mnuRetryUpdates->setObjectName(QStringLiteral("mnuRetryUpdates"));

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  mnuAbout = help->addAction(tr("&About ..."), this, &TFormDiscovery::mnuAboutClick);
}

QWidget* TFormDiscovery::CreateTopBar() {
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("ToolBar1"));
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setIconSize(QSize(64, 32));

  // Every toolbar button is a flat 71 by 38 button around a 64 by 32 icon, with the hint as its
  // tool tip.
  auto tool = [bar](const char* name, const QString& hint, const QIcon& icon) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setIconSize(QSize(64, 32));
    button->setFixedSize(71, 38);
    button->setAutoRaise(true);
    bar->addWidget(button);
    return button;
  };
  tbnDiscover = tool("tbnDiscover", tr("Search devices"), DiscoverIcon());
  tbnAdd = tool("tbnAdd", tr("Add device manually"), AddDeviceIcon());
  bar->addSeparator();
  tbnWebConfig = tool("tbnWebConfig", tr("Open in browser"), WebConfigIcon());
  bar->addSeparator();
  // The toolbar buttons run the same slots as the matching menu actions.
  connect(tbnDiscover, &QToolButton::clicked, this, &TFormDiscovery::btnDiscoverClick);
  connect(tbnAdd, &QToolButton::clicked, this, &TFormDiscovery::btnAddDeviceClick);
  connect(tbnWebConfig, &QToolButton::clicked, this, &TFormDiscovery::btnWebConfigClick);

  auto* lists = new QWidget(bar);
  auto* grid = new QGridLayout(lists);
  grid->setContentsMargins(8, 0, 8, 0);
  grid->setVerticalSpacing(1);
  grid->setHorizontalSpacing(12);
  EditANPRList = new QComboBox(lists);
  EditANPRList->setObjectName(QStringLiteral("EditANPRList"));
  EditANPRList->setFixedWidth(150);
  EditNICList = new QComboBox(lists);
  EditNICList->setObjectName(QStringLiteral("EditNICList"));
  EditNICList->setFixedWidth(150);
  grid->addWidget(new QLabel(tr("ANPR type:"), lists), 0, 0);
  grid->addWidget(EditANPRList, 1, 0);
  grid->addWidget(new QLabel(tr("Network:"), lists), 0, 1);
  grid->addWidget(EditNICList, 1, 1);
  bar->addWidget(lists);

  // activated fires only for the user's choice; the core sets the index through setCurrentIndex,
  // which does not fire it, so no change is sent back to the core.
  connect(EditANPRList, &QComboBox::activated, this, &TFormDiscovery::EditANPRListChange);
  connect(EditNICList, &QComboBox::activated, this, &TFormDiscovery::EditNICListChange);
  return bar;
}

void TFormDiscovery::CreateGrid() {
  EditFilter = new QLineEdit(this);
  EditFilter->setObjectName(QStringLiteral("EditFilter"));
  EditFilter->setPlaceholderText(tr("« filter: text of any column »"));
  EditFilter->setClearButtonEnabled(true);
  connect(EditFilter, &QLineEdit::textChanged, this, &TFormDiscovery::EditFilterChange);

  GridProxy = new TDeviceTableProxy(this);
  // The view sees the core's model only through the proxy, so any view index must pass through
  // TableRow before it reaches the core.
  GridProxy->setSourceModel(&FCore.DeviceTable());
  GridDevices = new QTableView(this);
  GridDevices->setObjectName(QStringLiteral("GridDevices"));
  GridDevices->setModel(GridProxy);
  GridDevices->setItemDelegate(new TDeviceGridDelegate(GridDevices));
  GridDevices->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Several rows may be selected for a batch update; the panel shows a camera only when one is.
  GridDevices->setSelectionMode(QAbstractItemView::ExtendedSelection);
  GridDevices->setEditTriggers(QAbstractItemView::NoEditTriggers);
  GridDevices->setShowGrid(false);
  GridDevices->setWordWrap(false);
  GridDevices->setStyleSheet(QStringLiteral(
      "QTableView { selection-background-color: rgba(0, 120, 215, 80); selection-color: black; }"));
  GridDevices->verticalHeader()->hide();
  GridDevices->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  GridDevices->verticalHeader()->setDefaultSectionSize(25);
  QHeaderView* header = GridDevices->horizontalHeader();
  header->setFixedHeight(25);
  header->setSectionsMovable(true);
  header->setHighlightSections(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (int c = 0; c < TableColumnCount; ++c) {
    const auto column = TDeviceColumn(c);
    // A default width of zero leaves the view's own width for that column.
    if (const int width = TDeviceTableModel::DefaultWidth(column)) GridDevices->setColumnWidth(c, width);
    GridDevices->setColumnHidden(c, !TDeviceTableModel::ShownAtStart(column));
  }
  // A batch's states beside the camera they belong to, not behind the long description.
  header->moveSection(header->visualIndex(colUPDATESTATUS), header->visualIndex(colMACADDR) + 1);
  // Runs after the default widths, so the address columns only grow from them.
  FitColumns();
  // Rows stay in answer order, without an arrow, until the user clicks a header; a third
  // click returns to answer order.
  header->setSortIndicator(-1, Qt::AscendingOrder);
  header->setSortIndicatorClearable(true);
  GridDevices->setSortingEnabled(true);
  connect(GridDevices->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TFormDiscovery::OnGridSelectionChanged);
  // actionTriggered comes from the user's use of the scroll bar, not from scrolling by the
  // program, so it marks that the user moved during a command.
  connect(GridDevices->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] {
    if (FCore.IsCommandRunning()) FUserMovedDuringCommand = true;
  });
  // Both models: the core's table changes the total, the proxy changes the number that match the
  // filter.
  for (QAbstractItemModel* model : {static_cast<QAbstractItemModel*>(&FCore.DeviceTable()),
                                    static_cast<QAbstractItemModel*>(GridProxy)}) {
    connect(model, &QAbstractItemModel::rowsInserted, this, &TFormDiscovery::ShowCounts);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TFormDiscovery::ShowCounts);
    connect(model, &QAbstractItemModel::modelReset, this, &TFormDiscovery::ShowCounts);
    connect(model, &QAbstractItemModel::layoutChanged, this, &TFormDiscovery::ShowCounts);
  }
}

void TFormDiscovery::FitColumns() {
  // An address and a MAC address are never cut: their columns fit the widest text they can
  // hold, in the cells' own font.
  auto widthFor = [this](int column, const QString& text) {
    QStyleOptionViewItem option;
    option.initFrom(GridDevices);
    option.widget = GridDevices;
    option.font = CellFont(GridDevices->font(), column);
    option.fontMetrics = QFontMetrics(option.font);
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = text;
    const QStyle* style = GridDevices->style();
    return style->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), GridDevices).width() +
           (GridDevices->showGrid() ? 1 : 0);
  };
  // Finds the character with the largest advance in the cell font; on a tie the earlier one stays.
  auto widest = [this](int column, const QString& characters) {
    const QFontMetrics metrics(CellFont(GridDevices->font(), column));
    QChar best = characters.front();
    for (QChar c : characters)
      if (metrics.horizontalAdvance(c) > metrics.horizontalAdvance(best)) best = c;
    return best;
  };
  for (int column : {int(colIPADDR), int(colNETMASK), int(colGATEWAY)}) {
    const QString part(3, widest(column, QStringLiteral("0123456789")));
    const QString address = QStringList{part, part, part, part}.join(QLatin1Char('.'));
    GridDevices->setColumnWidth(column, std::max(TDeviceTableModel::DefaultWidth(TDeviceColumn(column)),
                                                 widthFor(column, address)));
  }
  // Six pairs of the widest hex digit joined by colons, such as "00:00:00:00:00:00"; the column
  // keeps at least its default width.
  const QString pair(2, widest(colMACADDR, QStringLiteral("0123456789ABCDEFabcdef")));
  const QString mac = QStringList(6, pair).join(QLatin1Char(':'));
  GridDevices->setColumnWidth(colMACADDR, std::max(TDeviceTableModel::DefaultWidth(colMACADDR), widthFor(colMACADDR, mac)));
}

// The commands on one camera, offered on its row: the row under the pointer is selected first,
// so the menu acts on the camera the user pointed at.
void TFormDiscovery::CreateRowMenu() {
  mnuGridRow = new QMenu(GridDevices);
  mnuGridRow->setObjectName(QStringLiteral("mnuGridRow"));
  mnuGridRow->addAction(mnuWebConfig);
  mnuGridRow->addAction(mnuReboot);
  mnuGridRow->addAction(mnuUpdateSelected);
  mnuGridRow->addAction(mnuRetryUpdates);
  GridDevices->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(GridDevices, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const QModelIndex index = GridDevices->indexAt(at);
    // A click below the last row shows no menu.
    if (!index.isValid()) return;
    // A row of the selection keeps it, so the batch acts on every row chosen.
    if (!GridDevices->selectionModel()->isRowSelected(index.row(), index.parent())) GridDevices->selectRow(index.row());
    // The request's position is in viewport coordinates, as indexAt takes it, so it is mapped from
    // the viewport to the screen.
    mnuGridRow->popup(GridDevices->viewport()->mapToGlobal(at));
  });
}

QLineEdit* TFormDiscovery::CreateAddressField(QWidget* parent) {
  auto* field = new QLineEdit(QStringLiteral("0"), parent);
  // Typing is limited to three digits; a longer text set by the program stays visible, in red.
  field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), field));
  field->setAlignment(Qt::AlignCenter);
  field->setFixedWidth(40);
  connect(field, &QLineEdit::textChanged, this, [this, field] {
    // The red colour follows every text change, typed or filled; a fill from the core (FFilling)
    // is not reported back as an edit.
    SetFieldInvalid(field, !IsValidAddressPart(field->text()));
    if (!FFilling) OnPanelEdited();
  });
  // textEdited comes only from typing: after a third digit the focus moves on in AddressFields
  // order, from the fourth IP field to the first netmask one, and stops at the last gateway field.
  connect(field, &QLineEdit::textEdited, this, [this, field](const QString& text) {
    if (text.size() < 3) return;
    const QList<QLineEdit*> fields = AddressFields();
    const qsizetype at = fields.indexOf(field);
    if (at >= 0 && at + 1 < fields.size()) fields[at + 1]->setFocus();
  });
  return field;
}

QWidget* TFormDiscovery::CreateIPTab() {
  tsIPADDR = new QWidget(this);
  tsIPADDR->setObjectName(QStringLiteral("tsIPADDR"));
  auto* page = new QVBoxLayout(tsIPADDR);

  PanelIPADDRKIVO = Panel("PanelIPADDRKIVO", tsIPADDR);
  auto* kivo = new QVBoxLayout(PanelIPADDRKIVO);
  kivo->addWidget(new QLabel(tr("Setup IP-address:"), PanelIPADDRKIVO));
  lblWebConfigIP = CreateLinkLabel(PanelIPADDRKIVO);
  kivo->addWidget(lblWebConfigIP);
  page->addWidget(PanelIPADDRKIVO);

  PanelIPADDR = Panel("PanelIPADDR", tsIPADDR);
  auto* grid = new QGridLayout(PanelIPADDR);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(2);
  int row = 0;
  EditHostname = new QLineEdit(PanelIPADDR);
  EditHostname->setObjectName(QStringLiteral("EditHostname"));
  EditHostname->setPlaceholderText(tr("« hostname »"));
  grid->addWidget(new QLabel(tr("Hostname:"), PanelIPADDR), row, 0);
  // Columns 1 to 7 hold the four address fields and the three dots between them.
  grid->addWidget(EditHostname, row++, 1, 1, 7);
  connect(EditHostname, &QLineEdit::textChanged, this, [this] {
    if (!FFilling) OnPanelEdited();
  });

  EditMAC = new QLineEdit(PanelIPADDR);
  EditMAC->setObjectName(QStringLiteral("EditMAC"));
  EditMAC->setEnabled(false);
  EditMAC->setStyleSheet(QStringLiteral("QLineEdit { background: #d8d8d8; }"));
  grid->addWidget(new QLabel(tr("MAC address:"), PanelIPADDR), row, 0);
  grid->addWidget(EditMAC, row++, 1, 1, 7);

  chkDHCP = new QCheckBox(tr("Enable DHCP"), PanelIPADDR);
  chkDHCP->setObjectName(QStringLiteral("chkDHCP"));
  chkDHCP->setChecked(true);
  grid->addWidget(chkDHCP, row++, 1, 1, 7);
  // clicked, not toggled: setChecked in FillSettingsPanel does not emit clicked, so a fill is
  // never taken for an edit.
  connect(chkDHCP, &QCheckBox::clicked, this, &TFormDiscovery::OnPanelEdited);

  auto addressRow = [&](const char* caption, std::array<QLineEdit*, 4>& fields, const char* name) {
    grid->addWidget(new QLabel(tr(caption), PanelIPADDR), row, 0);
    for (int i = 0; i < 4; ++i) {
      // Dots go in the even columns 2, 4 and 6 and fields in the odd ones; i = 2 puts a dot in
      // column 4 and its field in column 5.
      if (i > 0) grid->addWidget(new QLabel(QStringLiteral("."), PanelIPADDR), row, 2 * i);
      fields[std::size_t(i)] = CreateAddressField(PanelIPADDR);
      fields[std::size_t(i)]->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(i + 1));
      grid->addWidget(fields[std::size_t(i)], row, 2 * i + 1);
    }
    ++row;
  };
  // QT_TR_NOOP only marks the captions; tr in the lambda translates them when the rows are made.
  addressRow(QT_TR_NOOP("IP address:"), EditIP, "EditIP");
  addressRow(QT_TR_NOOP("Netmask:"), EditNM, "EditNM");
  addressRow(QT_TR_NOOP("Gateway:"), EditGW, "EditGW");

  btnSetIP = new QPushButton(tr("Set IP"), PanelIPADDR);
  btnSetIP->setObjectName(QStringLiteral("btnSetIP"));
  btnCancelIP = new QPushButton(tr("Cancel"), PanelIPADDR);
  btnCancelIP->setObjectName(QStringLiteral("btnCancelIP"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnSetIP);
  buttons->addWidget(btnCancelIP);
  grid->addLayout(buttons, row++, 0, 1, 8);
  // Column 8 takes the extra width, so the address fields stay narrow.
  grid->setColumnStretch(8, 1);
  // Column 0 is at least as wide as the "MAC address:" label in row 1, plus 6 pixels.
  grid->setColumnMinimumWidth(0, grid->itemAtPosition(1, 0)->widget()->sizeHint().width() + 6);
  connect(btnSetIP, &QPushButton::clicked, this, &TFormDiscovery::btnSetIPClick);
  connect(btnCancelIP, &QPushButton::clicked, this, &TFormDiscovery::btnCancelIPClick);

  page->addWidget(PanelIPADDR);
  page->addStretch();
  return tsIPADDR;
}

QWidget* TFormDiscovery::CreateUpdateTab() {
  tsUPDATE = new QWidget(this);
  tsUPDATE->setObjectName(QStringLiteral("tsUPDATE"));
  auto* page = new QVBoxLayout(tsUPDATE);
  const QString noFile = tr("« no file selected »");

  PanelUpdateV1 = Panel("PanelUpdateV1", tsUPDATE);
  auto* v1 = new QVBoxLayout(PanelUpdateV1);
  v1->addWidget(new QLabel(tr("Update firmware / recognition library:"), PanelUpdateV1));
  lblWebConfigUpdate = CreateLinkLabel(PanelUpdateV1);
  v1->addWidget(lblWebConfigUpdate);
  page->addWidget(PanelUpdateV1);

  auto fileRow = [&](QWidget* panel, QGridLayout* grid, int row, const char* caption, QLabel*& label,
                     QLineEdit*& edit, const char* editName, QPushButton*& browse, const char* browseName) {
    label = new QLabel(tr(caption), panel);
    edit = new QLineEdit(panel);
    edit->setObjectName(QLatin1String(editName));
    edit->setReadOnly(true);
    edit->setPlaceholderText(noFile);
    // The fields are read-only; the window's event filter turns typing and clicks in them into
    // choosing a file.
    edit->installEventFilter(this);
    browse = new QPushButton(QStringLiteral("..."), panel);
    browse->setObjectName(QLatin1String(browseName));
    browse->setToolTip(tr("Click to select file"));
    browse->setFixedWidth(32);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(browse, row, 2);
  };

  PanelUpdateV2 = Panel("PanelUpdateV2", tsUPDATE);
  auto* v2 = new QGridLayout(PanelUpdateV2);
  fileRow(PanelUpdateV2, v2, 0, QT_TR_NOOP("File:"), lblFileV2, EditUpdateV2, "EditUpdateV2", btnBrowseV2, "btnBrowseV2");
  btnUpdateV2 = new QPushButton(tr("Update OS"), PanelUpdateV2);
  btnUpdateV2->setObjectName(QStringLiteral("btnUpdateV2"));
  v2->addWidget(btnUpdateV2, 1, 1, 1, 2, Qt::AlignRight);
  connect(btnBrowseV2, &QPushButton::clicked, this, &TFormDiscovery::btnBrowseV2Click);
  connect(btnUpdateV2, &QPushButton::clicked, this, &TFormDiscovery::btnUpdateV2Click);
  page->addWidget(PanelUpdateV2);

  PanelUpdateKIVO = Panel("PanelUpdateKIVO", tsUPDATE);
  auto* kivo = new QGridLayout(PanelUpdateKIVO);
  fileRow(PanelUpdateKIVO, kivo, 0, QT_TR_NOOP("Update file:"), lblFileKIVO, EditUpdateKIVO, "EditUpdateKIVO",
          btnBrowseKIVO, "btnBrowseKIVO");
  EditUser = new QLineEdit(PanelUpdateKIVO);
  EditUser->setObjectName(QStringLiteral("EditUser"));
  EditUser->setPlaceholderText(tr("« user »"));
  EditPassword = new QLineEdit(PanelUpdateKIVO);
  EditPassword->setObjectName(QStringLiteral("EditPassword"));
  EditPassword->setPlaceholderText(tr("« password »"));
  EditPassword->setEchoMode(QLineEdit::Password);
  EditPassword->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
  kivo->addWidget(new QLabel(tr("User:"), PanelUpdateKIVO), 1, 0);
  kivo->addWidget(EditUser, 1, 1, 1, 2);
  kivo->addWidget(new QLabel(tr("Password:"), PanelUpdateKIVO), 2, 0);
  kivo->addWidget(EditPassword, 2, 1, 1, 2);
  btnUpdateKIVO = new QPushButton(tr("Update KIVO"), PanelUpdateKIVO);
  btnUpdateKIVO->setObjectName(QStringLiteral("btnUpdateKIVO"));
  kivo->addWidget(btnUpdateKIVO, 3, 1, 1, 2, Qt::AlignRight);
  connect(btnBrowseKIVO, &QPushButton::clicked, this, &TFormDiscovery::btnBrowseKIVOClick);
  connect(btnUpdateKIVO, &QPushButton::clicked, this, &TFormDiscovery::btnUpdateKIVOClick);
  // textEdited, not textChanged: the setText made on LoginLoaded is not sent back to the core.
  connect(EditUser, &QLineEdit::textEdited, &FCore, &TDiscoveryCore::SetUser);
  connect(EditPassword, &QLineEdit::textEdited, &FCore, &TDiscoveryCore::SetPassword);
  page->addWidget(PanelUpdateKIVO);

  page->addStretch();
  return tsUPDATE;
}

// The order is IP 1 to 4, then netmask, then gateway; the focus jump after three digits relies on
// it.
QList<QLineEdit*> TFormDiscovery::AddressFields() const {
  QList<QLineEdit*> fields;
  for (const auto* group : {&EditIP, &EditNM, &EditGW})
    for (QLineEdit* f : *group) fields.append(f);
  return fields;
}

QLabel* TFormDiscovery::CreateLinkLabel(QWidget* parent) {
  // The link target is never followed: activating it opens the selected camera's page through
  // btnWebConfigClick.
  auto* label = new QLabel(tr("<a href=\"#\">Click here to open in browser</a>"), parent);
  label->setTextFormat(Qt::RichText);
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  connect(label, &QLabel::linkActivated, this, &TFormDiscovery::btnWebConfigClick);
  return label;
}

TSettingsPanel TFormDiscovery::EnteredPanel() const {
  TSettingsPanel panel;
  panel.HostName = EditHostname->text();
  panel.MACAddress = EditMAC->text();
  panel.DHCP = chkDHCP->isChecked();
  for (std::size_t i = 0; i < 4; ++i) {
    panel.IP[i] = EditIP[i]->text();
    panel.NM[i] = EditNM[i]->text();
    panel.GW[i] = EditGW[i]->text();
  }
  return panel;
}

// ---- Start-up and close -------------------------------------------------------------------

void TFormDiscovery::BindCore() {
  // The core sets the list rows; setCurrentIndex does not emit activated, so nothing returns to
  // the core.
  connect(&FCore, &TDiscoveryCore::FamilySelected, EditANPRList, &QComboBox::setCurrentIndex);
  connect(&FCore, &TDiscoveryCore::InterfacesListed, this, &TFormDiscovery::ShowInterfaces);
  connect(&FCore, &TDiscoveryCore::InterfaceSelected, EditNICList, &QComboBox::setCurrentIndex);
  // Over the panels for a while: the counts of the first search must not hide it at once.
  // Shown once the window is: the status bar hides only panels that are visible.
  connect(&FCore, &TDiscoveryCore::InterfaceReplaced, this, [this](const QString& text) {
    QTimer::singleShot(0, this, [this, text] { statusBar()->showMessage(text, kInterfaceNoteMs); });
  });
  connect(&FCore, &TDiscoveryCore::LoginLoaded, this, [this] {
    EditUser->setText(FCore.User());
    EditPassword->setText(FCore.Password());
  });
  connect(&FCore, &TDiscoveryCore::DeviceSelected, this, &TFormDiscovery::SelectDeviceRow);
  connect(&FCore, &TDiscoveryCore::SettingsPanelFilled, this, &TFormDiscovery::ShowSettingsPanel);
  connect(&FCore, &TDiscoveryCore::ControlsChanged, this, &TFormDiscovery::UpdateControls);
  connect(&FCore, &TDiscoveryCore::CommandRunningChanged, this, &TFormDiscovery::OnCommandRunningChanged);
  connect(&FCore, &TDiscoveryCore::FocusRequested, this, &TFormDiscovery::OnFocusRequested);
  // The first batch brings its states' column into view; later ones leave the view as it is.
  connect(&FCore, &TDiscoveryCore::UpdateStatusChanged, this, [this] {
    if (!GridDevices->isColumnHidden(colUPDATESTATUS)) return;
    GridDevices->setColumnHidden(colUPDATESTATUS, false);
    // Scrolls to the column in the row now at the top, so the view moves sideways without jumping
    // up or down.
    const QModelIndex top = GridDevices->indexAt(QPoint(0, 0));
    GridDevices->scrollTo(GridProxy->index(top.isValid() ? top.row() : 0, colUPDATESTATUS));
  });
}

void TFormDiscovery::FormCreate() {
  setWindowTitle(QLatin1String(ApplicationTitle) + QStringLiteral(" v") +
                 QLatin1String(VersionInfo::ProductVersion));
  FillANPRTypeList();
  // BindCore before the core starts, so signals the core emits while starting reach the widgets.
  BindCore();
  FCore.FormCreate();
}

void TFormDiscovery::closeEvent(QCloseEvent* event) {
  // A running command still uses the core's state and may have a worker thread: the window
  // closes once it has ended.
  if (FCore.IsCommandRunning()) {
    // A running SSH tool ends now (with its password file), and the update with it.
    FCore.StopForExit();
    // OnCommandRunningChanged closes the window again once the command has ended.
    FCloseRequested = true;
    event->ignore();
    return;
  }
  FCore.FormClose();
  event->accept();
}

void TFormDiscovery::OnCommandRunningChanged(bool running) {
  if (running) {
    // Each command starts with no move by the user recorded.
    FUserMovedDuringCommand = false;
  } else {
    // The view shows the command's last selection, and scrolls to it only when the user has
    // not picked a row or scrolled meanwhile.
    if (std::exchange(FFollowPending, false)) ShowSelectedRow(FCore.SelectedRow(), !FUserMovedDuringCommand);
    if (std::exchange(FPanelPending, false)) ShowSettingsPanel();
  }
  // Search and add stay off while any command runs.
  for (QAction* action : {mnuDiscover, mnuAddDevice}) action->setEnabled(!running);
  for (QToolButton* button : {tbnDiscover, tbnAdd}) button->setEnabled(!running);
  UpdateControls();
  // Queued, so the close comes after this slot returns and closeEvent then finds no command
  // running.
  if (!running && FCloseRequested) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TFormDiscovery::OnFocusRequested(TFocusField field) {
  switch (field) {
    case TFocusField::UpdateFileKIVO: EditUpdateKIVO->setFocus(); break;
    case TFocusField::User: EditUser->setFocus(); break;
    case TFocusField::Password: EditPassword->setFocus(); break;
  }
}

void TFormDiscovery::FillANPRTypeList() {
  EditANPRList->clear();
  EditANPRList->addItems(ANPRTypeTexts());
}

void TFormDiscovery::mnuExitClick() { close(); }

void TFormDiscovery::mnuExportClick() {
  const QString path = QFileDialog::getSaveFileName(this, tr("Export table"), QStringLiteral("cameras.csv"),
                                                    tr("CSV file (*.csv);;Any file (*)"));
  // An empty path means the user cancelled the dialog.
  if (!path.isEmpty()) FCore.ExportTable(path);
}

// A fixed string, not a pattern; the proxy matches it in any column, case aside.
void TFormDiscovery::EditFilterChange(const QString& text) { GridProxy->setFilterFixedString(text); }

void TFormDiscovery::ShowCounts() {
  const int listed = FCore.DeviceTable().rowCount();
  // Five cameras with the filter "gate" matching two give "5 cameras listed, 2 match"; the null
  // checks cover calls made before the filter field and the panels exist.
  QString text = listed == 1 ? tr("1 camera listed") : tr("%1 cameras listed").arg(listed);
  if (EditFilter != nullptr && !EditFilter->text().isEmpty())
    text += tr(", %1 match").arg(GridProxy->rowCount());
  if (StatusPanels[0] != nullptr) StatusPanels[0]->setText(text);
}

void TFormDiscovery::mnuAboutClick() {
  // Modal to the user, but not a loop of its own: a running command's waits go on beneath it.
  if (FAboutForm != nullptr) FAboutForm->open();
}

void TFormDiscovery::ShowInterfaces() {
  EditNICList->clear();
  EditNICList->addItems(FCore.NICRows());
}

// ---- Controls -----------------------------------------------------------------------------

bool TFormDiscovery::IsFieldInvalid(const QLineEdit* field) const {
  // The state is a dynamic property, so SetFieldInvalid touches the palette only when it changes.
  return field->property("invalid").toBool();
}

void TFormDiscovery::SetFieldInvalid(QLineEdit* field, bool invalid) {
  if (IsFieldInvalid(field) == invalid) return;
  field->setProperty("invalid", invalid);
  if (invalid) {
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::red);
    palette.setColor(QPalette::Text, Qt::white);
    field->setPalette(palette);
  } else {
    // An empty palette makes the field take its colours from its parent again.
    field->setPalette(QPalette());  // back to what the window gives it
  }
}

void TFormDiscovery::UpdateControls() {
  const TControlStates s = FCore.ControlStates();
  // Commands that start work on a camera also need no command to be running.
  const bool idle = !FCore.IsCommandRunning();
  tbnWebConfig->setEnabled(s.WebConfigEnabled);
  mnuWebConfig->setEnabled(s.WebConfigEnabled);
  mnuReboot->setEnabled(s.RebootEnabled && idle);
  const QList<TNetWorkInfo> chosen = SelectedCameras();
  // chosen.first() is reached only after oneFamily, which holds only for a non-empty list, so it
  // never reads an empty list.
  const bool oneFamily = !chosen.isEmpty() && std::all_of(chosen.begin(), chosen.end(), [&](const TNetWorkInfo& c) {
    return c.ANPRType == chosen.first().ANPRType;
  });
  mnuUpdateSelected->setEnabled(idle && oneFamily && CapabilitiesOf(chosen.first().ANPRType).Update &&
                                !FCore.UpdateFile(chosen.first().ANPRType).isEmpty());
  // Retry needs no selection, only failed updates recorded by the core.
  mnuRetryUpdates->setEnabled(idle && !FCore.FailedUpdates().isEmpty());
  PanelIPADDR->setVisible(s.PanelIPADDRVisible);
  PanelIPADDRKIVO->setVisible(s.PanelIPADDRKIVOVisible);
  chkDHCP->setEnabled(s.DHCPEnabled);
  EditHostname->setEnabled(s.HostnameEnabled);
  EditMAC->setEnabled(s.MACEnabled);
  for (QLineEdit* field : AddressFields()) field->setEnabled(s.AddressFieldsEnabled);
  btnSetIP->setEnabled(s.SetIPEnabled && idle);
  btnCancelIP->setEnabled(s.CancelIPEnabled);
  PanelUpdateV1->setVisible(s.PanelUpdateV1Visible);
  PanelUpdateV2->setVisible(s.PanelUpdateV2Visible);
  btnUpdateV2->setEnabled(s.UpdateV2Enabled && idle);
  PanelUpdateKIVO->setVisible(s.PanelUpdateKIVOVisible);
  btnUpdateKIVO->setEnabled(s.UpdateKIVOEnabled && idle);
  for (QPushButton* button : {btnBrowseV2, btnBrowseKIVO}) button->setEnabled(idle);
  // Visibility changes can change the fields' widths, so the paths are shortened again.
  ShowUpdateFiles();
}

void TFormDiscovery::ShowUpdateFiles() {
  // Each path is shortened to the field's width less 6 pixels, measured in the label's font.
  EditUpdateV2->setText(ShortenPath(FCore.UpdateFile(ANPR_KORDEX_V2), lblFileV2->font(), EditUpdateV2->width() - 6));
  EditUpdateKIVO->setText(ShortenPath(FCore.UpdateFile(ANPR_KIVO), lblFileKIVO->font(), EditUpdateKIVO->width() - 6));
}

namespace {

// A key that types a character: no control character, no Ctrl, Alt or Meta short-cut.
bool TypesText(const QKeyEvent& key) {
  if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString text = key.text();
  // Shift alone, arrow keys and Tab give empty or control text and so type nothing.
  return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

}  // namespace

bool TFormDiscovery::eventFilter(QObject* watched, QEvent* event) {
  // The fields get their real width only once their panel is laid out.
  if (event->type() == QEvent::Resize && (watched == EditUpdateV2 || watched == EditUpdateKIVO))
    ShowUpdateFiles();
  // Any key typed in a file field chooses a file; a click does so only in the KORDEX V2 one.
  // Tab, Alt and Ctrl keys type nothing and keep their meaning, so the focus can leave.
  const bool typed = event->type() == QEvent::KeyPress && TypesText(*static_cast<QKeyEvent*>(event));
  if (typed && watched == EditUpdateV2) {
    btnBrowseV2Click();
    return true;
  }
  if (typed && watched == EditUpdateKIVO) {
    btnBrowseKIVOClick();
    return true;
  }
  // A click in the KIVO field does not browse; its button and typing do. The click is not
  // consumed.
  if (event->type() == QEvent::MouseButtonRelease && watched == EditUpdateV2) btnBrowseV2Click();
  return QMainWindow::eventFilter(watched, event);
}

QString TFormDiscovery::ShortenPath(const QString& path, const QFont& font, int maximum) {
  const QFontMetrics metrics(font);
  // Gives the shared shortening routine a width measure in the given font.
  return ::ShortenPath(path, [&metrics](const QString& text) { return metrics.horizontalAdvance(text); },
                       maximum);
}

// ---- Device table and settings panel ------------------------------------------------------

void TFormDiscovery::SelectDeviceRow(int row) {
  if (FCore.IsCommandRunning()) {
    // Only a flag is kept: when the command ends, the core's selected row at that moment is shown,
    // not this row.
    FFollowPending = true;
    return;
  }
  ShowSelectedRow(row, true);
}

void TFormDiscovery::ShowSelectedRow(int row, bool scroll) {
  // The source row is mapped into the proxy through its serial-number cell; row -1 gives an
  // invalid index, which clears the selection.
  const QModelIndex at = row >= 0 ? GridProxy->mapFromSource(FCore.DeviceTable().index(row, colSN)) : QModelIndex();
  // Rows added by a command are laid out later; the scroll needs their places now.
  if (scroll && at.isValid()) GridDevices->doItemsLayout();
  const bool autoScroll = GridDevices->hasAutoScroll();
  // With auto-scroll off, setCurrentIndex selects the row without scrolling to it; the old setting
  // comes back afterwards.
  GridDevices->setAutoScroll(scroll);
  // Marks the change as the program's own, so OnGridSelectionChanged does not send it back to the
  // core.
  FSelecting = true;
  GridDevices->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  FSelecting = false;
  GridDevices->setAutoScroll(autoScroll);
}

int TFormDiscovery::TableRow(const QModelIndex& viewIndex) const {
  const QModelIndex source = GridProxy->mapToSource(viewIndex);
  // -1 when the view index maps to no row of the core's table.
  return source.isValid() ? source.row() : -1;
}

void TFormDiscovery::OnGridSelectionChanged() {
  if (FSelecting) return;
  // A selection made by the user during a command keeps the view where the user put it when the
  // command ends.
  if (FCore.IsCommandRunning()) FUserMovedDuringCommand = true;
  const QModelIndexList rows = GridDevices->selectionModel()->selectedRows();
  // Exactly one row selects that camera; none or several send -1, so the core has no single
  // camera.
  if (rows.size() == 1)
    GridDevicesSelectCell(GridDevices->currentIndex().column(), TableRow(rows.first()));
  else
    GridDevicesSelectCell(-1, -1);
  // The row the user picked is the camera the panel shows at once, also while a command runs:
  // an edit of the panel must never carry another camera's values to it.
  if (FCore.IsCommandRunning() && std::exchange(FPanelPending, false)) FillSettingsPanel();
}

void TFormDiscovery::ShowSettingsPanel() {
  // A command's own selections (a search's arriving cameras) do not drag the panel along.
  if (FCore.IsCommandRunning()) {
    // Filled when the command ends or when the user picks a row meanwhile.
    FPanelPending = true;
    return;
  }
  FillSettingsPanel();
}

void TFormDiscovery::FillSettingsPanel() {
  const TSettingsPanel& panel = FCore.Panel();
  // FFilling keeps the text changes below from being reported back to the core as edits.
  FFilling = true;
  chkDHCP->setChecked(panel.DHCP);
  EditHostname->setText(panel.HostName);
  EditMAC->setText(panel.MACAddress);
  for (std::size_t i = 0; i < 4; ++i) {
    EditIP[i]->setText(panel.IP[i]);
    EditNM[i]->setText(panel.NM[i]);
    EditGW[i]->setText(panel.GW[i]);
  }
  FFilling = false;
}

// Every change sends the whole panel as the fields show it.
void TFormDiscovery::OnPanelEdited() { FCore.EditPanel(EnteredPanel()); }

// ---- The user's actions -------------------------------------------------------------------

void TFormDiscovery::btnDiscoverClick() { FCore.Search(); }

void TFormDiscovery::btnAddDeviceClick() { FCore.AddDevice(); }

void TFormDiscovery::btnWebConfigClick() {
  // Nothing opens unless exactly one camera is selected.
  if (FCore.IsOneSelected()) FCore.OpenWebPage(FCore.Device());
}

void TFormDiscovery::btnSetIPClick() {
  // Sends the settings only when the core reports the panel changed, read from the fields as they
  // stand.
  if (FCore.IsModified()) FCore.ApplyNetworkSettings(FCore.Device(), EnteredPanel().Settings());
}

void TFormDiscovery::btnCancelIPClick() { FCore.CancelPanelEdit(); }

void TFormDiscovery::btnBrowseV2Click() { FCore.ChooseUpdateFile(ANPR_KORDEX_V2); }

void TFormDiscovery::btnBrowseKIVOClick() { FCore.ChooseUpdateFile(ANPR_KIVO); }

void TFormDiscovery::btnUpdateV2Click() { FCore.UpdateFirmware(FCore.Device(), FCore.UpdateFile(ANPR_KORDEX_V2)); }

void TFormDiscovery::btnUpdateKIVOClick() { FCore.UpdateFirmware(FCore.Device(), FCore.UpdateFile(ANPR_KIVO)); }

void TFormDiscovery::mnuRebootClick() {
  if (FCore.IsOneSelected()) FCore.Reboot(FCore.Device());
}

void TFormDiscovery::mnuUpdateSelectedClick() {
  const QList<TNetWorkInfo> cameras = SelectedCameras();
  // The file is that of the first camera's family; UpdateControls enables this only when every
  // chosen camera shares it.
  if (!cameras.isEmpty()) FCore.UpdateBatch(cameras, FCore.UpdateFile(cameras.first().ANPRType));
}

void TFormDiscovery::mnuRetryUpdatesClick() { FCore.RetryFailedUpdates(); }

QList<TNetWorkInfo> TFormDiscovery::SelectedCameras() const {
  QList<TNetWorkInfo> cameras;
  // Covers calls made before CreateGrid has made the table.
  if (GridDevices == nullptr) return cameras;
  for (const QModelIndex& index : GridDevices->selectionModel()->selectedRows())
    cameras << FCore.DeviceTable().ReadDevice(TableRow(index));
  return cameras;
}

// Only the row reaches the core; the column is ignored.
void TFormDiscovery::GridDevicesSelectCell(int /*column*/, int row) { FCore.SelectDevice(row); }

// The list row is passed on as it stands.
void TFormDiscovery::EditANPRListChange(int row) { FCore.SelectFamily(row); }

void TFormDiscovery::EditNICListChange(int row) { FCore.SelectInterface(row); }
