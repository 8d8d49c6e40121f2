/*
 * Builds the dialog for adding a camera by hand: a family list that cannot be changed, an IP
 * address field, an optional description, and OK and Cancel. Execute resets the caller's record
 * and the text fields, runs the dialog modally and, only on OK, copies Entered into the record.
 * The list leaves out the first family text, so Entered turns a list row back into a family by
 * adding one.
 */
#include "window/UAddDevice.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormAddDevice::TFormAddDevice(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormAddDevice"));
  setWindowTitle(tr("Add device"));
  setFixedSize(320, 260);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(5, 5, 5, 5);

  EditANPRType = new QComboBox(this);
  EditANPRType->setObjectName(QStringLiteral("EditANPRType"));
  EditANPRType->setFixedWidth(200);
  // Families 1 to 3; the list cannot be changed, so every camera added by hand is a KIVO one.
  EditANPRType->addItems(ANPRTypeTexts().mid(1));
  // Row 2 of the shortened list is family 3, as Entered computes it (2 + 1).
  EditANPRType->setCurrentIndex(2);
  EditANPRType->setEnabled(false);
  EditIPAddr = new QLineEdit(this);
  EditIPAddr->setObjectName(QStringLiteral("EditIPAddr"));
  EditDescription = new QLineEdit(this);
  EditDescription->setObjectName(QStringLiteral("EditDescription"));

  layout->addWidget(new QLabel(tr("ANPR type"), this));
  layout->addWidget(EditANPRType);
  layout->addWidget(new QLabel(tr("IP address"), this));
  layout->addWidget(EditIPAddr);
  layout->addWidget(new QLabel(tr("Description (optional)"), this));
  layout->addWidget(EditDescription);
  layout->addStretch();

  btnOK = new QPushButton(tr("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  // Enter in a text field presses OK.
  btnOK->setDefault(true);
  btnCancel = new QPushButton(tr("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormAddDevice::ClearFields() {
  EditIPAddr->clear();
  EditDescription->clear();
}

TNetWorkInfo TFormAddDevice::Entered() const {
  TNetWorkInfo info;
  // The list dropped entry 0 of ANPRTypeTexts, so row 0 is family 1; the fixed row 2 gives family
  // 3.
  info.ANPRType = TANPRType(EditANPRType->currentIndex() + 1);
  info.IPAddress = EditIPAddr->text();
  info.Description = EditDescription->text();
  return info;
}

bool TFormAddDevice::Execute(TNetWorkInfo& info) {
  // Reset first, so a cancelled dialog leaves none of the record's earlier values behind.
  info.Reset();
  // The dialog may be shown again; without this the text typed last time would reappear.
  ClearFields();
  if (exec() != QDialog::Accepted) return false;
  info = Entered();
  return true;
}
