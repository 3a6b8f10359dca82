#pragma once
// The dialog behind "Особое": any width and height of the well between the smallest and the
// largest the game can lay out, not only the nine sizes of the menu. The boxes refuse anything
// else, so whoever opens the dialog applies what comes back as it is.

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

  // The two boxes and the two buttons, reachable so that a test presses them as a user would.
  QSpinBox* SpinEdit1;
  QSpinBox* SpinEdit2;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  TJOVCursorTo* JOVCursorTo1;

 private:
  TDialogAttention* attention_ = nullptr;
};

}  // namespace plitkon
