#pragma once
// A well size the presets do not offer. The boxes take only sizes the game can lay out, so the
// caller can apply whatever comes back without checking it again.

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

  // Open to the tests, which drive the dialog through its own controls.
  QSpinBox* SpinEdit1;
  QSpinBox* SpinEdit2;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  TJOVCursorTo* JOVCursorTo1;

 private:
  TDialogAttention* attention_ = nullptr;
};

}  // namespace plitkon
