#pragma once
// TInputForm: a one-line input dialog (a caption, a label above an editable combo box and the
// buttons "Применить" and "Закрыть"). "Применить" is enabled while the text, without leading
// and trailing blanks, has at least Min characters; it stores that trimmed text in R and
// accepts. "Закрыть" and Esc reject and leave R as it was. Enter in the combo box presses
// "Применить" when it is enabled and does nothing otherwise.
//
// The caller creates it, runs it modally (exec) inside the program's modal bracket and reads R
// on QDialog::Accepted. A click on a window the dialog blocks glides the pointer onto
// "Закрыть" (TDialogAttention).
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class TDialogAttention;
class TJOVCursorTo;

// Which control is focused when the dialog opens (field A).
enum : quint8 { kInputActiveOK = 1, kInputActiveCancel = 2, kInputActiveText = 3 };

class TInputForm : public QDialog {
  Q_OBJECT

public:
  // CreateInput: AC caption, AL label, AR text (and initial result), AMin the least length of
  // the trimmed text, AA the control focused at opening (see above; anything else leaves the
  // choice to Qt).
  TInputForm(QWidget* AOwner, const QString& AC, const QString& AL, const QString& AR,
             quint8 AMin, quint8 AA);
  ~TInputForm() override;

  // The text: on acceptance the trimmed text of the combo box.
  QString R;

  bool SetHook() const;
  bool FlashStart() const;

  QLabel* Label1;
  QComboBox* CB1;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  TJOVCursorTo* JOVCursorTo1;

private:
  void UpdateOKState();
  bool HandleKey(int key, QObject* receiver);

  quint8 Min;
  quint8 A;
  QString C;
  QString L;
  TDialogAttention* Attention;
};

// The text without the blanks and control characters at either end.
QString TrimBlanks(const QString& text);
