#pragma once
// The dialog behind "Особое" in the well-size menu: the user picks a width and a height of their
// own, each held by its box to the sizes a well can have.

#include <QDialog>

class QPushButton;
class QSpinBox;
class TDialogAttention;
class TJOVCursorTo;

namespace plitkon {

class TSpecialDlg : public QDialog {
  Q_OBJECT
 public:
  // Opens on the well's current width and height.
  TSpecialDlg(int width, int height, QWidget* parent = nullptr);
  // What the boxes hold; the caller applies them when the dialog was accepted.
  int FieldWidth() const;
  int FieldHeight() const;

  QSpinBox* SpinEdit1;  // width
  QSpinBox* SpinEdit2;  // height
  QPushButton* OKBtn;      // "Применить": accepts
  QPushButton* CancelBtn;  // "Закрыть": rejects, as Esc does
  // Glides the pointer onto "Закрыть" when the dialog opens.
  TJOVCursorTo* JOVCursorTo1;

 private:
  TDialogAttention* attention_ = nullptr;
};

}  // namespace plitkon
