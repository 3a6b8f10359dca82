#pragma once
// "Особые параметры поля": any well size within the allowed ranges.

#include <QDialog>

class QPushButton;
class QSpinBox;
class TDialogAttention;
class TJOVCursorTo;

namespace plitkon {

class TSpecialDlg : public QDialog {
  Q_OBJECT
 public:
  TSpecialDlg(int width, int height, QWidget* parent = nullptr);
  int FieldWidth() const;
  int FieldHeight() const;

  QSpinBox* SpinEdit1;
  QSpinBox* SpinEdit2;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  TJOVCursorTo* JOVCursorTo1;

 private:
  TDialogAttention* attention_ = nullptr;
};

}  // namespace plitkon
