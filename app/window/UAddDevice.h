// The dialog by which the user adds a camera by hand.
#pragma once

#include "base/UTypes.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class TFormAddDevice final : public QDialog {
  Q_OBJECT
 public:
  explicit TFormAddDevice(QWidget* parent = nullptr);

  // Shows the dialog modally with empty fields; true with the record filled when the user
  // pressed OK, else false with the record reset.
  bool Execute(TNetWorkInfo& info);
  // The record the dialog's fields stand for, as OK takes it.
  TNetWorkInfo Entered() const;
  // Empties the two text fields; the family row stays.
  void ClearFields();

  QComboBox* EditANPRType = nullptr;
  QLineEdit* EditIPAddr = nullptr;
  QLineEdit* EditDescription = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
};
